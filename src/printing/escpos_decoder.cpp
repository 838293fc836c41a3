/*
 * Walks the bytes once with a single position, `at`, that passes a command only when all of it has
 * arrived. Running out of bytes returns the result as it stands, its status still incomplete; a
 * byte that fits no command returns malformed; ESC d n alone completes a job. Nothing is kept
 * between calls, so a caller that receives more bytes decodes again from the job's start.
 */
#include "printing/escpos_decoder.h"

#include <cstdio>

namespace dz::printing {
namespace {

using Status = EscPosDecodeResult::Status;

// Builds a fresh result, so bands read before the error are dropped. Within the command loop,
// `offset` is where the failing command starts, even when a later byte of it is wrong.
EscPosDecodeResult malformed(std::size_t offset, const char* what) {
  EscPosDecodeResult result;
  result.status = Status::malformed;
  char text[96];
  std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
  result.error = text;
  return result;
}

}  // namespace

EscPosDecodeResult decodeEscPosJob(std::span<const std::uint8_t> bytes) {
  EscPosDecodeResult result;
  const std::size_t size = bytes.size();
  // Subtracting keeps a large count from overflowing a sum, but needs at <= size; `at` moves only
  // over bytes already checked, which keeps that true.
  const auto available = [&](std::size_t at, std::size_t count) { return size - at >= count; };

  if (!available(0, 2)) {
    if (size == 1 && bytes[0] != 0x1B) return malformed(0, "job does not begin with ESC @");
    return result;
  }
  if (bytes[0] != 0x1B || bytes[1] != 0x40) return malformed(0, "job does not begin with ESC @");

  std::size_t at = 2;
  while (true) {
    if (!available(at, 1)) return result;
    const std::uint8_t command = bytes[at];
    if (command == 0x1B) {
      if (!available(at, 2)) return result;
      const std::uint8_t name = bytes[at + 1];
      if (name == 0x40) {  // ESC @ again: the printer starts over
        result.bitmap = {};
        result.justification = 0;
        result.bandCount = 0;
        at += 2;
        continue;
      }
      if (name != 0x61 && name != 0x64) return malformed(at, "unknown ESC command");
      if (!available(at, 3)) return result;
      const std::uint8_t n = bytes[at + 2];
      at += 3;
      if (name == 0x61) {
        if (n > 2 && !(n >= 0x30 && n <= 0x32)) return malformed(at - 3, "bad justification");
        // Both forms of n give the same value: 1 and 0x31 each store 1.
        result.justification = n >= 0x30 ? n - 0x30 : n;
        continue;
      }
      result.feedLines = n;
      result.consumed = at;
      result.status = Status::complete;
      return result;
    }
    if (command == 0x1D) {
      if (!available(at, 8)) {
        // Check what has arrived of the header so garbage is not taken for a partial band.
        if (available(at, 2) && bytes[at + 1] != 0x76) return malformed(at, "unknown GS command");
        if (available(at, 3) && bytes[at + 2] != 0x30) return malformed(at, "unknown GS v command");
        if (available(at, 4) && bytes[at + 3] != 0x00) return malformed(at, "unsupported raster mode");
        return result;
      }
      if (bytes[at + 1] != 0x76) return malformed(at, "unknown GS command");
      if (bytes[at + 2] != 0x30) return malformed(at, "unknown GS v command");
      if (bytes[at + 3] != 0x00) return malformed(at, "unsupported raster mode");
      // Low byte first: 0x2C 0x01 is 0x2C + 256 = 300 bytes per row.
      const std::size_t bytesPerRow = bytes[at + 4] | (std::size_t{bytes[at + 5]} << 8);
      const std::size_t rows = bytes[at + 6] | (std::size_t{bytes[at + 7]} << 8);
      if (bytesPerRow == 0 || rows == 0) return malformed(at, "empty raster band");
      // All bands are joined into one bitmap with one row length, so a different width would
      // misplace every later row.
      if (result.bandCount > 0 && bytesPerRow != static_cast<std::size_t>(result.bitmap.bytesPerRow)) {
        return malformed(at, "raster band width differs from the previous band");
      }
      const std::size_t payload = bytesPerRow * rows;
      if (!available(at + 8, payload)) return result;
      const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
      result.bitmap.data.insert(result.bitmap.data.end(), first,
                                first + static_cast<std::ptrdiff_t>(payload));
      result.bitmap.bytesPerRow = static_cast<int>(bytesPerRow);
      result.bitmap.width = static_cast<int>(bytesPerRow * 8);
      result.bitmap.height += static_cast<int>(rows);
      ++result.bandCount;
      at += 8 + payload;
      continue;
    }
    return malformed(at, "unexpected byte");
  }
}

}  // namespace dz::printing
