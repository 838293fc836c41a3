#pragma once
// Test support: frames holding barcodes drawn with ZXing's writer, for tests and benchmarks
// that need a camera frame with a known code in it. Header only.
#include <algorithm>
#include <cstdint>
#include <string>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "platform/barcode/barcode_reader.h"
#include "platform/barcode/zxing_format.h"

namespace dz::platform::testing {

// A white luminance frame of width x height with nothing on it.
inline Frame blankFrame(int width, int height) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.rowStride = width;
  frame.layout = PixelLayout::lum;
  frame.bytes.assign(static_cast<std::size_t>(width) * height, 0xff);
  return frame;
}

// Draws `text` as `symbology` centred on the frame, about half its width (square codes: half
// its height). `frame` must be a lum frame. Throws what ZXing's writer throws for bad content.
inline void drawBarcode(Frame& frame, BarcodeSymbology symbology, const std::string& text) {
  const bool square = symbology == BarcodeSymbology::qr || symbology == BarcodeSymbology::dataMatrix;
  const int width = square ? frame.height / 2 : frame.width / 2;
  const int height = frame.height / 2;
  const ZXing::BitMatrix matrix =
      ZXing::MultiFormatWriter(zxingFormat(symbology)).setMargin(0).encode(text, width, height);
  const int left = (frame.width - matrix.width()) / 2;
  const int top = (frame.height - matrix.height()) / 2;
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      const int px = left + x;
      const int py = top + y;
      if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) continue;
      frame.bytes[static_cast<std::size_t>(py) * frame.rowStride + px] = matrix.get(x, y) ? 0 : 0xff;
    }
  }
}

// A width x height lum frame holding one code.
inline Frame barcodeFrame(BarcodeSymbology symbology, const std::string& text, int width = 640,
                          int height = 480) {
  Frame frame = blankFrame(width, height);
  drawBarcode(frame, symbology, text);
  return frame;
}

// The same frame as 32-bit pixels in `layout` (grey: every colour channel the luminance).
inline Frame toColour(const Frame& grey, PixelLayout layout) {
  Frame frame;
  frame.width = grey.width;
  frame.height = grey.height;
  frame.rowStride = grey.width * 4;
  frame.layout = layout;
  frame.bytes.resize(static_cast<std::size_t>(frame.rowStride) * frame.height);
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      const std::uint8_t lum = grey.bytes[static_cast<std::size_t>(y) * grey.rowStride + x];
      std::fill_n(frame.bytes.begin() + static_cast<std::ptrdiff_t>(y) * frame.rowStride + x * 4, 4,
                  lum);
    }
  }
  return frame;
}

}  // namespace dz::platform::testing
