#pragma once
// The byte job a thermal printer receives for one receipt, in the ESC/POS command set:
//   1B 40            ESC @    initialise the printer
//   1B 61 00         ESC a 0  left justification
//   band …           GS v 0   the image as raster bands of at most 128 rows each:
//                    1D 76 30 00 xL xH yL yH, then yL + 256·yH rows of xL + 256·xH bytes
//   1B 64 n          ESC d n  print and feed n lines
// and nothing else, so a job is 8 + 8·bands + rows·bytesPerRow bytes. The functions are pure
// and safe from any thread; they know nothing of the transport or of the receipt.
//
// Preconditions (a violation is a programming error and stops the program; the encoder never
// reads outside the bitmap): the bitmap holds at least rows × bytesPerRow bytes, bytesPerRow and
// maxBandRows fit the two-byte fields of a band header (at most 65535), and maxBandRows is at
// least 1.
#include <cstdint>
#include <span>
#include <vector>

namespace dz::printing {

using ByteBuffer = std::vector<std::uint8_t>;

// Rows per GS v 0 band in a job.
inline constexpr std::int64_t kEscPosMaxBandRows = 128;

// The whole job: reset, left justification, the bands of the bitmap (none when rows < 1 or
// bytesPerRow < 1) and a feed of feedLines clamped to 0…255. `bitmap` holds rows of
// bytesPerRow bytes in printing order, the most significant bit the leftmost dot.
ByteBuffer buildEscPosJob(std::int64_t rows, std::int64_t bytesPerRow,
                          std::span<const std::uint8_t> bitmap, int feedLines);

// Only the bands: every band but the last has maxBandRows rows, the last the remainder, each
// band's rows copied unchanged. Empty when rows < 1 or bytesPerRow < 1.
ByteBuffer encodeEscPosRaster(std::int64_t rows, std::int64_t bytesPerRow,
                              std::span<const std::uint8_t> bitmap, std::int64_t maxBandRows);

}  // namespace dz::printing
