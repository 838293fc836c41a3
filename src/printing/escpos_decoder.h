#pragma once
// Reads an ESC/POS raster job back into the image it prints, the way a thermal printer would:
// the simulated printer decodes what it receives with it, and tests check encoded jobs against
// it. It understands exactly the commands a job is made of (ESC @, ESC a n, GS v 0 in mode 0,
// ESC d n); any other byte is malformed input. Pure and safe from any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "printing/raster.h"

namespace dz::printing {

struct EscPosDecodeResult {
  enum class Status {
    complete,    // a whole job, up to and including its ESC d n, was read
    incomplete,  // the bytes end before the job does (more may still arrive)
    malformed,   // the bytes are not a job; `error` says why and where
  };
  Status status = Status::incomplete;
  // The printed image, rows in the order they were received. Its width is bytesPerRow × 8,
  // since a job does not say how many dots of a row's last byte are covered. Empty when the
  // job has no band. Meaningful only for a complete job.
  MonoBitmap bitmap;
  int justification = 0;      // n of the last ESC a n (0 left, 1 centre, 2 right)
  int feedLines = 0;          // n of the closing ESC d n
  std::size_t bandCount = 0;  // GS v 0 bands read
  std::size_t consumed = 0;   // bytes of the complete job, so a stream can go on after it
  std::string error;          // for a malformed job
};

// Reads one job from the start of `bytes`: ESC @ first, then any ESC a n and GS v 0 bands,
// ended by ESC d n. Bands must all have the same bytes per row; a band of 0 rows or 0 bytes per
// row is malformed. Bytes after the closing ESC d n are left unread.
EscPosDecodeResult decodeEscPosJob(std::span<const std::uint8_t> bytes);

}  // namespace dz::printing
