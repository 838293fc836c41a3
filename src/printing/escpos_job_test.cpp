/*
 * Checks the encoder against bytes written out by hand, then uses it to produce input for the
 * decoder. The hand-written cases fix the exact headers, band splits and feed byte; the round
 * trips then cover many sizes with random content. The decoder also gets cut, joined and foreign
 * input, so that incomplete, complete and malformed are each told apart.
 */
#include "printing/escpos_job.h"

#include <random>

#include <gtest/gtest.h>

#include "printing/escpos_decoder.h"

namespace dz::printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The range must lie inside `bytes`, since the iterators are not checked.
Bytes slice(const Bytes& bytes, std::size_t at, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// Covers zero rows, zero bytes per row and negative rows. The encoder returns before it compares
// the bitmap's size, so both a filled and an empty bitmap are accepted.
TEST(EscPosJob, WithoutImageTheJobIsResetAlignAndFeed) {
  const Bytes expected{0x1B, 0x40, 0x1B, 0x61, 0x00, 0x1B, 0x64, 0x04};
  const Bytes bitmap(16, 0xAA);
  EXPECT_EQ(buildEscPosJob(0, 8, bitmap, 4), expected);
  EXPECT_EQ(buildEscPosJob(2, 0, bitmap, 4), expected);
  EXPECT_EQ(buildEscPosJob(-3, 8, {}, 4), expected);
  EXPECT_TRUE(encodeEscPosRaster(0, 72, {}, 128).empty());
}

// The row counts sit on and just past the band limit: 128 rows fill one band, 129 need a second of
// 1 row, and 300 give 128 + 128 + 44 (0x2C). The last case has 300 bytes per row, 0x2C 0x01, so
// that the high byte of a field is used too.
TEST(EscPosJob, BandsSplitAt128RowsWithExactHeaders) {
  struct Case {
    std::int64_t rows;
    std::int64_t bytesPerRow;
    std::vector<Bytes> headers;
  };
  const Case cases[] = {
      {1, 72, {{0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x01, 0x00}}},
      {128, 72, {{0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x80, 0x00}}},
      {129, 72,
       {{0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x80, 0x00},
        {0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x01, 0x00}}},
      {300, 72,
       {{0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x80, 0x00},
        {0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x80, 0x00},
        {0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0x2C, 0x00}}},
      {3, 300, {{0x1D, 0x76, 0x30, 0x00, 0x2C, 0x01, 0x03, 0x00}}},
  };
  for (const Case& c : cases) {
    Bytes bitmap(static_cast<std::size_t>(c.rows * c.bytesPerRow));
    // Steps of 7 pass through all 256 byte values before repeating, so neighbouring rows differ
    // and a copy shifted by a few bytes shows up.
    for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<std::uint8_t>(i * 7);

    const Bytes job = buildEscPosJob(c.rows, c.bytesPerRow, bitmap, 4);
    const std::size_t bands = c.headers.size();
    // The fixed 8 are the 5 opening bytes and the 3 of the closing feed. A wrong size ends the
    // test here, before the slices below could reach past the end of the job.
    ASSERT_EQ(job.size(), 8 + 8 * bands + bitmap.size()) << c.rows << " rows";
    EXPECT_EQ(slice(job, 0, 5), (Bytes{0x1B, 0x40, 0x1B, 0x61, 0x00}));
    EXPECT_EQ(slice(job, job.size() - 3, 3), (Bytes{0x1B, 0x64, 0x04}));

    // Each band: its header, then its rows copied in order.
    std::size_t at = 5;
    std::size_t row = 0;
    for (const Bytes& header : c.headers) {
      EXPECT_EQ(slice(job, at, 8), header) << c.rows << " rows, band at " << at;
      // Taken from the expected header and not from the job, so a wrong header in the job cannot
      // steer the walk.
      const std::size_t bandRows = header[6] | (std::size_t{header[7]} << 8);
      const std::size_t payload = bandRows * static_cast<std::size_t>(c.bytesPerRow);
      EXPECT_EQ(slice(job, at + 8, payload),
                slice(bitmap, row * static_cast<std::size_t>(c.bytesPerRow), payload));
      at += 8 + payload;
      row += bandRows;
    }
    // The walk must end exactly where the closing feed begins, with no bytes between.
    EXPECT_EQ(at, job.size() - 3);
    EXPECT_EQ(encodeEscPosRaster(c.rows, c.bytesPerRow, bitmap, kEscPosMaxBandRows),
              slice(job, 5, job.size() - 8));
  }
  // A 576-dot receipt of 300 rows is 21,632 bytes.
  EXPECT_EQ(buildEscPosJob(300, 72, Bytes(300 * 72), 4).size(), 21632u);
}

// A plain cast to a byte would turn 256 into 0 and -1 into 255; clamping gives 255 and 0.
TEST(EscPosJob, FeedLinesAreClampedToOneByte) {
  const std::pair<int, std::uint8_t> cases[] = {
      {4, 0x04}, {0, 0x00}, {-1, 0x00}, {255, 0xFF}, {256, 0xFF}, {300, 0xFF}, {-100000, 0x00}};
  for (const auto& [feed, byte] : cases) {
    const Bytes job = buildEscPosJob(1, 1, Bytes{0x80}, feed);
    EXPECT_EQ(slice(job, job.size() - 3, 3), (Bytes{0x1B, 0x64, byte})) << feed;
  }
}

TEST(EscPosJob, OtherBandHeightsSplitTheSameWay) {
  const Bytes bitmap(10 * 2, 0x55);
  const Bytes bands = encodeEscPosRaster(10, 2, bitmap, 4);  // 4 + 4 + 2 rows
  ASSERT_EQ(bands.size(), 3 * 8 + bitmap.size());
  // Byte 6 of a header is the low byte of its row count. A full band here takes 8 header bytes and
  // 4 × 2 image bytes, so the headers start at 0, 16 and 32.
  EXPECT_EQ(bands[6], 4);
  EXPECT_EQ(bands[8 + 8 + 6], 4);
  EXPECT_EQ(bands[2 * (8 + 8) + 6], 2);
}

using EscPosJobDeathTest = ::testing::Test;

// EXPECT_DEATH runs each call in a child process, so the abort does not end the test program, and
// matches the text against what the child wrote to stderr. In the first case 5 bytes hold only two
// whole rows of 2, one fewer than the 3 asked for.
TEST_F(EscPosJobDeathTest, ViolatedPreconditionsStopTheProgram) {
  EXPECT_DEATH(buildEscPosJob(3, 2, Bytes(5), 4), "bitmap shorter");
  EXPECT_DEATH(encodeEscPosRaster(1, 70000, Bytes(70000), 128), "bytes per row");
  EXPECT_DEATH(encodeEscPosRaster(1, 1, Bytes(1), 0), "band height");
}

TEST(EscPosDecoder, RandomBitmapsRoundTrip) {
  // The fixed seed makes every run use the same bitmaps, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    const int rows = 1 + static_cast<int>(random() % 400);
    const int bytesPerRow = 1 + static_cast<int>(random() % 80);
    // Runs from -20 to 279, past both ends of the range the encoder clamps to.
    const int feed = static_cast<int>(random() % 300) - 20;
    Bytes bitmap(static_cast<std::size_t>(rows * bytesPerRow));
    for (auto& byte : bitmap) byte = static_cast<std::uint8_t>(random());

    const Bytes job = buildEscPosJob(rows, bytesPerRow, bitmap, feed);
    const EscPosDecodeResult decoded = decodeEscPosJob(job);
    ASSERT_EQ(decoded.status, EscPosDecodeResult::Status::complete) << decoded.error;
    EXPECT_EQ(decoded.consumed, job.size());
    EXPECT_EQ(decoded.bitmap.height, rows);
    EXPECT_EQ(decoded.bitmap.bytesPerRow, bytesPerRow);
    EXPECT_EQ(decoded.bitmap.width, bytesPerRow * 8);
    EXPECT_EQ(decoded.bitmap.data, bitmap);
    // Division rounded up: 128 rows make 1 band, 129 make 2 and 400 make 4.
    EXPECT_EQ(decoded.bandCount, static_cast<std::size_t>((rows + 127) / 128));
    EXPECT_EQ(decoded.feedLines, std::clamp(feed, 0, 255));
    EXPECT_EQ(decoded.justification, 0);
  }
}

TEST(EscPosDecoder, PrefixesAreIncompleteAndAStreamGoesOnAfterAJob) {
  const Bytes bitmap{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  const Bytes job = buildEscPosJob(3, 2, bitmap, 4);
  // The job has 8 + 8 + 6 = 22 bytes, so the cuts run from 0 to 21 and fall inside the reset, the
  // alignment, the band header, the image and the feed.
  for (std::size_t length = 0; length < job.size(); ++length) {
    const EscPosDecodeResult partial =
        decodeEscPosJob(std::span<const std::uint8_t>(job.data(), length));
    EXPECT_EQ(partial.status, EscPosDecodeResult::Status::incomplete) << length << " bytes";
  }

  Bytes stream = job;
  // A job without bands and with another feed, so that anything carried over from the first job
  // would be noticed.
  const Bytes empty = buildEscPosJob(0, 0, {}, 9);
  stream.insert(stream.end(), empty.begin(), empty.end());
  const EscPosDecodeResult first = decodeEscPosJob(stream);
  ASSERT_EQ(first.status, EscPosDecodeResult::Status::complete);
  EXPECT_EQ(first.bitmap.data, bitmap);
  const EscPosDecodeResult second =
      decodeEscPosJob(std::span<const std::uint8_t>(stream).subspan(first.consumed));
  ASSERT_EQ(second.status, EscPosDecodeResult::Status::complete);
  EXPECT_EQ(second.bitmap, MonoBitmap{});
  EXPECT_EQ(second.bandCount, 0u);
  EXPECT_EQ(second.feedLines, 9);
}

// Each case fails a different check in the decoder. "cut command" is shorter than a band header,
// so it is malformed only because the decoder also checks the part of a header that has arrived;
// otherwise it would count as incomplete.
TEST(EscPosDecoder, ForeignBytesAreMalformed) {
  const std::pair<const char*, Bytes> cases[] = {
      {"no reset first", {0x1B, 0x61, 0x00, 0x1B, 0x64, 0x04}},
      {"text byte", {0x1B, 0x40, 0x41}},
      {"cut command", {0x1B, 0x40, 0x1D, 0x56, 0x00}},
      {"unknown ESC", {0x1B, 0x40, 0x1B, 0x21, 0x00}},
      {"raster mode 1", {0x1B, 0x40, 0x1D, 0x76, 0x30, 0x01, 0x01, 0x00, 0x01, 0x00, 0xFF}},
      {"band without rows", {0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00}},
      {"bands of two widths",
       {0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x1D, 0x76, 0x30,
        0x00, 0x02, 0x00, 0x01, 0x00, 0xFF, 0xFF}},
  };
  for (const auto& [name, bytes] : cases) {
    const EscPosDecodeResult result = decodeEscPosJob(bytes);
    EXPECT_EQ(result.status, EscPosDecodeResult::Status::malformed) << name;
    EXPECT_FALSE(result.error.empty()) << name;
  }
}

}  // namespace
}  // namespace dz::printing
