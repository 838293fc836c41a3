#pragma once
// The 1-bit raster a thermal printer prints: one bit a dot, a set bit black. The raster is the
// rendered image turned by 180 degrees, so its rows come in the order the paper leaves the
// printer: row 0 is the image's bottom row, and the most significant bit of a row's first byte
// is the image's rightmost pixel in that row. Pure functions over their own buffers; safe from
// any thread.
#include <cstdint>
#include <vector>

#include <QImage>

namespace dz::printing {

struct MonoBitmap {
  int width = 0;        // pixels, one printer dot each
  int height = 0;       // pixels (rows)
  int bytesPerRow = 0;  // (width + 7) / 8
  // height × bytesPerRow bytes, row after row; within a byte the most significant bit comes
  // first. The low bits of a row's last byte that no pixel covers are 0.
  std::vector<std::uint8_t> data;

  friend bool operator==(const MonoBitmap&, const MonoBitmap&) = default;
};

// Grey values below this print black when a receipt is rasterised for the printer.
inline constexpr std::uint8_t kPrintThreshold = 172;

// The image turned by 180 degrees and reduced to one bit a pixel: a pixel is black when its
// grey value (transparent parts composited over white first) is below `threshold`. An image
// without pixels gives {0, 0, 0, no bytes}. Never fails.
MonoBitmap rasterize1Bit(const QImage& image, std::uint8_t threshold);

// The raster turned back upright as a black-and-white image of width × height pixels, for
// looking at what was (or would be) printed. A raster whose data is shorter than height ×
// bytesPerRow, or whose bytesPerRow cannot hold its width, gives a null image.
QImage uprightImage(const MonoBitmap& bitmap);

}  // namespace dz::printing
