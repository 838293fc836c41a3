/*
 * Converts between Qt video frames and the decoder's own pixel buffers. Reading maps the frame and
 * copies its first plane, or picks out the luminance bytes of packed YUV. When mapping fails or
 * the format has no direct route, the frame goes through a grey QImage instead. The opposite
 * direction writes an image into a new frame, so fed images take the same reading path as camera
 * frames.
 */
#include "platform/qt/camera/video_frame_conversion.h"

#include <cstring>

namespace dz::platform::qtcam {

namespace {

// Copies every `stride`-th byte from `offset` of each row: the Y of packed YUV.
Frame packedLuminance(const QVideoFrame& frame, int offset) {
  Frame out;
  out.width = frame.width();
  out.height = frame.height();
  out.rowStride = out.width;
  out.layout = PixelLayout::lum;
  out.bytes.resize(static_cast<std::size_t>(out.width) * out.height);
  const uchar* bits = frame.bits(0);
  const int bytesPerLine = frame.bytesPerLine(0);
  for (int y = 0; y < out.height; ++y) {
    // Steps by bytesPerLine, since rows may be padded, while the output is packed at one byte per
    // pixel.
    const uchar* row = bits + static_cast<std::ptrdiff_t>(bytesPerLine) * y + offset;
    std::uint8_t* target = out.bytes.data() + static_cast<std::ptrdiff_t>(out.width) * y;
    // Two bytes per pixel, every other one a Y: YUYV (offset 0) reads bytes 0, 2, 4 and UYVY
    // (offset 1) reads 1, 3, 5.
    for (int x = 0; x < out.width; ++x) target[x] = row[x * 2];
  }
  return out;
}

Frame planeAs(const QVideoFrame& frame, PixelLayout layout) {
  return Frame::copyOf(
      {frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), layout, 0});
}

// The frame must be mapped for reading; an empty result means that its format has no direct route.
std::optional<Frame> mappedFrame(const QVideoFrame& frame) {
  using F = QVideoFrameFormat::PixelFormat;
  switch (frame.pixelFormat()) {
    case F::Format_Y8:
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YUV422P:
    case F::Format_YV12:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
      // Plane 0 of these formats is full-resolution luminance, so the chroma that follows is left
      // out whatever its arrangement.
      return planeAs(frame, PixelLayout::lum);
    case F::Format_YUYV: return packedLuminance(frame, 0);
    case F::Format_UYVY: return packedLuminance(frame, 1);
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888:
      // Formats with alpha share the layout of those with a padding byte: the fourth byte is not
      // used as colour.
      return planeAs(frame, PixelLayout::xrgb);
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
      return planeAs(frame, PixelLayout::bgrx);
    case F::Format_ABGR8888:
    case F::Format_XBGR8888:
      return planeAs(frame, PixelLayout::xbgr);
    case F::Format_RGBA8888:
    case F::Format_RGBX8888:
      return planeAs(frame, PixelLayout::rgbx);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Frame> frameFromVideo(const QVideoFrame& videoFrame) {
  if (!videoFrame.isValid()) return std::nullopt;
  // Mapping is not const, so it is done on a second handle, which shares the pixel buffer.
  QVideoFrame frame(videoFrame);
  if (frame.map(QVideoFrame::ReadOnly)) {
    std::optional<Frame> out = mappedFrame(frame);
    // The result owns its bytes, so the mapping can end before it is returned.
    frame.unmap();
    if (out) return out;
  }
  const QImage grey = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
  // A failed toImage gives a null image, which stays null through the conversion.
  if (grey.isNull()) return std::nullopt;
  // The image's own row length is passed because QImage aligns rows to 4 bytes: a width of 641
  // takes 644.
  return Frame::copyOf({grey.constBits(), grey.width(), grey.height(),
                        static_cast<int>(grey.bytesPerLine()), PixelLayout::lum, 0});
}

QVideoFrame videoFrameFromImage(const QImage& image) {
  // On little-endian machines RGB32 lies in memory as B, G, R, X, which is the frame's format.
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  QVideoFrame frame(QVideoFrameFormat(pixels.size(), QVideoFrameFormat::Format_BGRX8888));
  // Returns an invalid frame, which frameFromVideo answers with nothing.
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  const auto rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
  for (int y = 0; y < pixels.height(); ++y) {
    std::memcpy(frame.bits(0) + static_cast<std::ptrdiff_t>(frame.bytesPerLine(0)) * y,
                pixels.constScanLine(y), rowBytes);
  }
  frame.unmap();
  return frame;
}

}  // namespace dz::platform::qtcam
