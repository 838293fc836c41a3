#include "platform/barcode/barcode_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/barcode/frame_decoder.h"
#include "platform/barcode/new_barcode_tracker.h"
#include "platform/barcode/testing/barcode_images.h"

namespace dz::platform {
namespace {

using testing::barcodeFrame;
using testing::blankFrame;

struct Sample {
  BarcodeSymbology symbology;
  std::string text;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> kSamples = {
      {BarcodeSymbology::ean8, "96385074"},
      {BarcodeSymbology::ean13, "4006381333931"},
      {BarcodeSymbology::upcE, "01234565"},
      {BarcodeSymbology::code39, "ABC-1234"},
      {BarcodeSymbology::code93, "CODE93"},
      {BarcodeSymbology::code128, "6290000000001"},
      {BarcodeSymbology::itf14, "00012345678905"},
      {BarcodeSymbology::qr, "prd-0001|6290000000001"},
      {BarcodeSymbology::dataMatrix, "DM-0001"},
  };
  return kSamples;
}

TEST(BarcodeReader, ReadsEveryRecognisedSymbologyFromAGeneratedImage) {
  const BarcodeReader reader;
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(std::string(toString(sample.symbology)));
    const Frame frame = barcodeFrame(sample.symbology, sample.text);
    const auto codes = reader.read(frame.view());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], (DecodedBarcode{sample.symbology, sample.text}));
  }
}

TEST(BarcodeReader, ReadsColourLayoutsAndStridedRowsLikeLuminance) {
  const BarcodeReader reader;
  const Frame grey = barcodeFrame(BarcodeSymbology::ean13, "4006381333931", 1280, 720);
  for (PixelLayout layout :
       {PixelLayout::rgbx, PixelLayout::bgrx, PixelLayout::xrgb, PixelLayout::xbgr}) {
    const Frame colour = testing::toColour(grey, layout);
    const auto codes = reader.read(colour.view());
    ASSERT_EQ(codes.size(), 1u) << static_cast<int>(layout);
    EXPECT_EQ(codes[0].text, "4006381333931");
  }
  // A view whose rows are wider than the image (padding at each row's end), copied for the
  // worker: only the image's own bytes are kept.
  Frame padded = blankFrame(1300, 720);
  for (int y = 0; y < 720; ++y) {
    std::copy_n(grey.bytes.begin() + y * 1280, 1280, padded.bytes.begin() + y * 1300);
  }
  FrameView view = padded.view();
  view.width = 1280;
  const Frame copied = Frame::copyOf(view);
  EXPECT_EQ(copied.rowStride, 1280);
  EXPECT_EQ(copied.bytes, grey.bytes);
  ASSERT_EQ(reader.read(view).size(), 1u);
}

TEST(BarcodeReader, FindsNothingWhereThereIsNoRecognisedCode) {
  const BarcodeReader reader;
  EXPECT_TRUE(reader.read(blankFrame(640, 480).view()).empty());
  EXPECT_TRUE(reader.read(FrameView{}).empty());
  // Interleaved 2 of 5 counts only as ITF-14.
  EXPECT_TRUE(reader.read(barcodeFrame(BarcodeSymbology::itf14, "123456").view()).empty());
}

TEST(BarcodeReader, TrackerReportsACodeOncePerAppearance) {
  NewBarcodeTracker tracker(2, 1);
  const DecodedBarcode a{BarcodeSymbology::ean13, "4006381333931"};
  const DecodedBarcode b{BarcodeSymbology::qr, "B"};
  const auto texts = [](const std::vector<RecognizedItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.payload.value_or("<none>"));
    return out;
  };
  EXPECT_EQ(texts(tracker.frame({a})), (std::vector<std::string>{"4006381333931"}));
  EXPECT_TRUE(tracker.frame({a}).empty()) << "held steadily";
  EXPECT_TRUE(tracker.frame({}).empty());
  EXPECT_EQ(texts(tracker.frame({a, b})), (std::vector<std::string>{"B"}))
      << "one frame without it does not make it appear again";
  EXPECT_TRUE(tracker.frame({}).empty());
  EXPECT_TRUE(tracker.frame({}).empty());
  EXPECT_EQ(texts(tracker.frame({b, a})), (std::vector<std::string>{"B", "4006381333931"}))
      << "lost after two frames, new again";
  tracker.reset();
  EXPECT_EQ(texts(tracker.frame({a, a})), (std::vector<std::string>{"4006381333931"}));
}

// A code counts once it has been read in two frames of one appearance: a single wrong read of a
// blurred label reports nothing, a clean label is reported from its second frame.
TEST(BarcodeReader, TrackerConfirmsACodeReadInTwoFrames) {
  NewBarcodeTracker tracker;
  const DecodedBarcode right{BarcodeSymbology::ean13, "4006381333931"};
  const DecodedBarcode wrong{BarcodeSymbology::ean13, "4006381333948"};
  const auto texts = [](const std::vector<RecognizedItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.payload.value_or("<none>"));
    return out;
  };
  EXPECT_TRUE(tracker.frame({wrong}).empty()) << "one frame is not enough";
  EXPECT_TRUE(tracker.frame({right}).empty());
  EXPECT_EQ(texts(tracker.frame({right})), (std::vector<std::string>{"4006381333931"}));
  EXPECT_TRUE(tracker.frame({right}).empty()) << "held steadily";
  EXPECT_TRUE(tracker.frame({right, right}).empty());
  // The wrong read was never confirmed, and it is lost after three frames without it.
  EXPECT_TRUE(tracker.frame({}).empty());
  EXPECT_TRUE(tracker.frame({wrong}).empty());
  // A frame holding the code twice is one sighting.
  tracker.reset();
  EXPECT_TRUE(tracker.frame({right, right}).empty());
  EXPECT_EQ(texts(tracker.frame({right})), (std::vector<std::string>{"4006381333931"}));
}

TEST(BarcodeReader, DecoderReportsNewCodesFromItsWorkerPerSession) {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::string>> added;
  FrameDecoder decoder(BarcodeReader(), [&](std::uint64_t session, std::vector<RecognizedItem> items) {
    std::lock_guard lock(mutex);
    for (auto& item : items) added.emplace_back(session, item.payload.value_or(""));
  });
  const Frame code = barcodeFrame(BarcodeSymbology::code128, "6290000000001");
  for (int i = 0; i < 3; ++i) {
    decoder.submit(1, code);
    decoder.waitIdle();
  }
  for (int i = 0; i < 2; ++i) {
    decoder.submit(2, code);  // a new session sees the code afresh
    decoder.waitIdle();
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(added, (std::vector<std::pair<std::uint64_t, std::string>>{{1, "6290000000001"},
                                                                         {2, "6290000000001"}}));
}

TEST(BarcodeReader, DecoderDropsWaitingFramesAndStopsCleanlyWithWorkQueued) {
  std::atomic<int> batches = 0;
  {
    FrameDecoder decoder(BarcodeReader(), [&](std::uint64_t, std::vector<RecognizedItem>) {
      ++batches;
    });
    // Alternating sessions make every decoded frame a new sighting; the newest frame wins, so
    // at most as many batches as frames arrive, at least the last session's, whose code is
    // confirmed by a second frame.
    for (std::uint64_t session = 1; session <= 20; ++session) {
      decoder.submit(session, barcodeFrame(BarcodeSymbology::qr, "Q", 320, 240));
    }
    decoder.waitIdle();
    decoder.submit(20, barcodeFrame(BarcodeSymbology::qr, "Q", 320, 240));
    decoder.waitIdle();
    EXPECT_GE(batches.load(), 1);
    EXPECT_LE(batches.load(), 20);
    decoder.submit(99, barcodeFrame(BarcodeSymbology::qr, "Q", 320, 240));
    // Destroyed with a frame possibly still waiting: it joins without running onAdded later.
  }
  const int after = batches.load();
  EXPECT_LE(after, 21);
}

}  // namespace
}  // namespace dz::platform
