#include "printing/escpos_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dz::printing {
namespace {

[[noreturn]] void preconditionFailed(const char* what) {
  std::fprintf(stderr, "ESC/POS encoder: %s\n", what);
  std::abort();
}

void appendLowHigh(ByteBuffer& out, std::int64_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Appends the bands of the bitmap to `out`; nothing when rows < 1 or bytesPerRow < 1.
void appendBands(ByteBuffer& out, std::int64_t rows, std::int64_t bytesPerRow,
                 std::span<const std::uint8_t> bitmap, std::int64_t maxBandRows) {
  if (rows < 1 || bytesPerRow < 1) return;
  // A header field that cannot hold its value would make the printer read a different image
  // length than the one sent, and every later byte would be taken for image data.
  if (bytesPerRow > 0xFFFF) preconditionFailed("bytes per row do not fit a band header");
  if (maxBandRows < 1 || maxBandRows > 0xFFFF) preconditionFailed("band height out of range");
  if (static_cast<std::uint64_t>(rows) >
      bitmap.size() / static_cast<std::uint64_t>(bytesPerRow)) {
    preconditionFailed("bitmap shorter than rows x bytes per row");
  }

  const std::int64_t bands = (rows + maxBandRows - 1) / maxBandRows;
  out.reserve(out.size() + static_cast<std::size_t>(bands * 8 + rows * bytesPerRow));
  for (std::int64_t start = 0; start < rows;) {
    const std::int64_t band = std::min(rows - start, maxBandRows);
    out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00});
    appendLowHigh(out, bytesPerRow);
    appendLowHigh(out, band);
    const auto first = bitmap.begin() + static_cast<std::ptrdiff_t>(start * bytesPerRow);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(band * bytesPerRow));
    start += band;
  }
}

}  // namespace

ByteBuffer encodeEscPosRaster(std::int64_t rows, std::int64_t bytesPerRow,
                              std::span<const std::uint8_t> bitmap, std::int64_t maxBandRows) {
  ByteBuffer out;
  appendBands(out, rows, bytesPerRow, bitmap, maxBandRows);
  return out;
}

ByteBuffer buildEscPosJob(std::int64_t rows, std::int64_t bytesPerRow,
                          std::span<const std::uint8_t> bitmap, int feedLines) {
  ByteBuffer job{0x1B, 0x40, 0x1B, 0x61, 0x00};
  appendBands(job, rows, bytesPerRow, bitmap, kEscPosMaxBandRows);
  job.insert(job.end(), {0x1B, 0x64, static_cast<std::uint8_t>(std::clamp(feedLines, 0, 255))});
  return job;
}

}  // namespace dz::printing
