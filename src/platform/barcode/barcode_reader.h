#pragma once
// BarcodeReader: finds the barcodes of the nine recognised symbologies in one still image
// (ZXing). Stateless after construction; one reader may be used from one thread at a time,
// and separate readers from separate threads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/barcode/barcode_types.h"

namespace dz::platform {

// How a frame's pixels lie in memory, byte by byte.
enum class PixelLayout { lum, rgbx, bgrx, xrgb, xbgr };

// A view of one frame's pixels; the caller keeps the bytes alive while it is read.
// `pixelStride` 0 means the layout's own size (1 for lum, 4 for the others); a packed
// luminance plane inside YUYV is lum with pixelStride 2.
struct FrameView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int rowStride = 0;
  PixelLayout layout = PixelLayout::lum;
  int pixelStride = 0;
};

// One frame's pixels, owned: what crosses to the decoding thread.
struct Frame {
  std::vector<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
  int rowStride = 0;
  PixelLayout layout = PixelLayout::lum;
  int pixelStride = 0;

  // Copies the rows of `view` (only the bytes the view covers).
  static Frame copyOf(const FrameView& view);
  FrameView view() const;
};

struct DecodedBarcode {
  BarcodeSymbology symbology = BarcodeSymbology::qr;
  // The code as UTF-8 text; absent when its content is binary rather than text.
  std::optional<std::string> text;
  friend bool operator==(const DecodedBarcode&, const DecodedBarcode&) = default;
};

class BarcodeReader {
 public:
  // The code found in the frame: at most one (the camera reader recognises one item at a
  // time); none when there is no valid code or the view is empty. An ITF code counts only with
  // the 14 digits of ITF-14.
  std::vector<DecodedBarcode> read(const FrameView& frame) const;
};

}  // namespace dz::platform
