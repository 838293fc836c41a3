#include "services/media/jpeg_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/qt/qt_image_codec.h"

namespace dz::services {
namespace {

// The real codec, with every encoding it is asked for written down.
struct RecordingCodec : platform::ImageCodec {
  struct Call {
    int width;
    int height;
    double quality;
    std::size_t bytes;
  };
  platform::QtImageCodec real;
  mutable std::vector<Call> calls;

  std::shared_ptr<const platform::Image> decode(std::string_view bytes, int max) const override {
    return real.decode(bytes, max);
  }
  std::optional<std::string> encodeJpeg(const platform::Image& image, int width, int height,
                                        double quality) const override {
    auto out = real.encodeJpeg(image, width, height, quality);
    calls.push_back({width, height, quality, out ? out->size() : 0});
    return out;
  }
};

std::shared_ptr<const platform::Image> solid(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF8899AA);
  return platform::QtImageCodec::fromArgb(width, height, pixels.data());
}

std::shared_ptr<const platform::Image> noise(int width, int height) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (auto& p : pixels) p = 0xFF000000 | (random() & 0xFFFFFF);
  return platform::QtImageCodec::fromArgb(width, height, pixels.data());
}

TEST(JpegEncode, ScalesToTheLongestSideWithoutEverEnlarging) {
  RecordingCodec codec;
  auto bytes = encodeProductImageForUpload(codec, *solid(4000, 3000));
  ASSERT_TRUE(bytes);
  EXPECT_LE(bytes->size(), kProductPhotoByteLimit);
  ASSERT_EQ(codec.calls.size(), 1u);
  EXPECT_EQ(codec.calls[0].width, 1600);
  EXPECT_EQ(codec.calls[0].height, 1200);
  EXPECT_DOUBLE_EQ(codec.calls[0].quality, 0.75);
  auto decoded = codec.real.decode(*bytes, 4096);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->width(), 1600);

  codec.calls.clear();
  ASSERT_TRUE(jpegData(codec, *solid(1000, 500), 1600, 0.7));
  EXPECT_EQ(codec.calls[0].width, 1000);
  EXPECT_EQ(codec.calls[0].height, 500);

  // A target side below one pixel gives nothing, without an encoding.
  codec.calls.clear();
  EXPECT_FALSE(jpegData(codec, *solid(4000, 1), 1600, 0.7));
  EXPECT_TRUE(codec.calls.empty());
  EXPECT_TRUE(encodeChequePhoto(codec, *solid(3200, 100)));
  EXPECT_EQ(codec.calls.back().width, 1600);
  EXPECT_DOUBLE_EQ(codec.calls.back().quality, 0.7);
}

TEST(JpegEncode, QualityStepsDownByATenthToAQuarterUnderALimit) {
  RecordingCodec codec;
  auto image = noise(400, 300);
  auto bytes = jpegData(codec, *image, 1600, 0.75, 1);  // a limit nothing meets
  ASSERT_TRUE(bytes);
  std::vector<double> qualities;
  for (const auto& call : codec.calls) qualities.push_back(call.quality);
  const std::vector<double> expected = {0.75, 0.65, 0.55, 0.45, 0.35, 0.25};
  ASSERT_EQ(qualities.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(qualities[i], expected[i], 1e-9);
  EXPECT_EQ(bytes->size(), codec.calls.back().bytes);  // the last, still too large, is returned
}

// A camera-grade encoder: Qt's JPEG of noise at 1600 px stays near 1.2 MB even at quality 0.75,
// so the encodings are made five times larger to play a photo that does not fit at first.
struct InflatingCodec : RecordingCodec {
  std::optional<std::string> encodeJpeg(const platform::Image& image, int width, int height,
                                        double quality) const override {
    auto out = real.encodeJpeg(image, width, height, quality);
    if (out) {
      std::string inflated;
      for (int i = 0; i < 5; ++i) inflated += *out;
      out = std::move(inflated);
    }
    calls.push_back({width, height, quality, out ? out->size() : 0});
    return out;
  }
};

TEST(JpegEncode, NoisePhotoStepsQualityThenSizeUntilUnderTheUploadLimit) {
  InflatingCodec codec;
  auto bytes = encodeProductImageForUpload(codec, *noise(1600, 1200));
  ASSERT_TRUE(bytes);
  EXPECT_LE(bytes->size(), kProductPhotoByteLimit);
  ASSERT_GT(codec.calls.size(), 6u);  // all six qualities at 1600, then a smaller side
  EXPECT_EQ(codec.calls[6].width, 1280);
  EXPECT_EQ(codec.calls[6].height, 960);
  EXPECT_EQ(codec.calls[0].width, 1600);
  EXPECT_GT(codec.calls[0].bytes, kProductPhotoByteLimit);
  // Within one side the quality falls by tenths; a smaller side starts again at 0.75, and only
  // after 0.25 at the side before it still did not fit.
  for (std::size_t i = 1; i < codec.calls.size(); ++i) {
    const auto& before = codec.calls[i - 1];
    const auto& call = codec.calls[i];
    if (call.width == before.width) {
      EXPECT_NEAR(call.quality, before.quality - 0.1, 1e-9);
    } else {
      EXPECT_LT(call.width, before.width);
      EXPECT_NEAR(before.quality, 0.25, 1e-9);
      EXPECT_NEAR(call.quality, 0.75, 1e-9);
    }
  }
}

TEST(JpegEncode, EmptyImageGivesNothing) {
  RecordingCodec codec;
  struct Empty : platform::Image {
    int width() const override { return 0; }
    int height() const override { return 0; }
    std::size_t byteCount() const override { return 0; }
  } empty;
  EXPECT_FALSE(encodeProductImageForUpload(codec, empty));
  EXPECT_TRUE(codec.calls.empty());
}

}  // namespace
}  // namespace dz::services
