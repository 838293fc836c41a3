#pragma once
// Turns a video frame into the pixels the barcode decoder reads, copying as little as the
// format allows: the luminance plane of planar and semi-planar YUV, the Y bytes of packed
// YUV, 32-bit RGB as it lies; anything else through QVideoFrame::toImage as grey.
// Any thread that owns the frame.
#include <QImage>
#include <QVideoFrame>

#include <optional>

#include "platform/barcode/barcode_reader.h"

namespace dz::platform::qtcam {

// The frame's pixels, owned; nothing when the frame is invalid or cannot be mapped.
std::optional<Frame> frameFromVideo(const QVideoFrame& videoFrame);

// A video frame showing the image (BGRA/BGRX pixels), as a camera would deliver it.
QVideoFrame videoFrameFromImage(const QImage& image);

}  // namespace dz::platform::qtcam
