/*
 * Pins down the raster layout byte by byte, then checks that turning a raster back gives the image
 * it came from. Small solid images with hand-computed bytes fix the bit order, the padding and the
 * 180 degree turn. One-pixel images probe the grey threshold and the blending over white. Random
 * black-and-white images go through rasterize1Bit and then uprightImage, so the inverse is tested
 * on top of a layout the byte tables have already fixed.
 */
#include "printing/raster.h"

#include <random>

#include <gtest/gtest.h>

namespace dz::printing {
namespace {

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  image.fill(colour);
  return image;
}

// Ten black pixels need (10 + 7) / 8 = 2 bytes: dots 0 to 7 fill 0xFF, dots 8 and 9 set 0x80 and
// 0x40, giving 0xC0 with six padding bits left 0. Padding matters because MonoBitmap equality
// compares whole bytes.
TEST(Raster, BitOrderPaddingAndTurn) {
  struct Case {
    const char* name;
    QImage image;
    MonoBitmap expected;
  };
  // Pixels 0 to 7 of a 16 wide row land on dots 15 down to 8, so the black half fills the second
  // byte.
  QImage leftHalfBlack = filled(16, 2, Qt::white);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) leftHalfBlack.setPixel(x, y, qRgb(0, 0, 0));
  QImage topRowBlack = filled(8, 3, Qt::white);
  for (int x = 0; x < 8; ++x) topRowBlack.setPixel(x, 0, qRgb(0, 0, 0));
  QImage rightmostDot = filled(9, 1, Qt::white);
  rightmostDot.setPixel(8, 0, qRgb(0, 0, 0));

  const Case cases[] = {
      {"1x1 black", filled(1, 1, Qt::black), {1, 1, 1, {0x80}}},
      {"10 wide black", filled(10, 1, Qt::black), {10, 1, 2, {0xFF, 0xC0}}},
      {"left half black is mirrored", leftHalfBlack, {16, 2, 2, {0x00, 0xFF, 0x00, 0xFF}}},
      {"top row comes last", topRowBlack, {8, 3, 1, {0x00, 0x00, 0xFF}}},
      {"rightmost pixel is the first bit", rightmostDot, {9, 1, 2, {0x80, 0x00}}},
      {"white gives no bits", filled(12, 2, Qt::white), {12, 2, 2, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rasterize1Bit(c.image, kPrintThreshold), c.expected) << c.name;
  }
}

// The comparison is strict: 172 stays white, 171 prints. RGB888 is in the list because
// rasterize1Bit has no direct reader for it and converts it to ARGB32 first.
TEST(Raster, ThresholdBoundaryInEveryPixelFormat) {
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                    QImage::Format_ARGB32_Premultiplied,
                                    QImage::Format_Grayscale8, QImage::Format_RGB888};
  for (QImage::Format format : formats) {
    EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(172, 172, 172), format), kPrintThreshold).data,
              std::vector<std::uint8_t>{0x00})
        << "format " << format;
    EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(171, 171, 171), format), kPrintThreshold).data,
              std::vector<std::uint8_t>{0x80})
        << "format " << format;
  }
  // The threshold is the caller's: 150 makes 150 white and 149 black.
  EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(150, 150, 150)), 150).data[0], 0x00);
  EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(149, 149, 149)), 150).data[0], 0x80);
}

// Both alpha layouts must agree. For black at alpha 64 the straight formula gives (0 × 64 + 255 ×
// 191 + 127) / 255 = 191, and the premultiplied one 0 + (255 − 64) = 191.
TEST(Raster, TransparencyCountsAsWhite) {
  EXPECT_EQ(rasterize1Bit(filled(3, 1, Qt::transparent, QImage::Format_ARGB32), kPrintThreshold)
                .data,
            std::vector<std::uint8_t>{0x00});
  EXPECT_EQ(rasterize1Bit(filled(3, 1, Qt::transparent, QImage::Format_ARGB32_Premultiplied),
                          kPrintThreshold)
                .data,
            std::vector<std::uint8_t>{0x00});
  // Black at a quarter opacity over white is light grey (191), which stays white; at three
  // quarters it is dark (64) and prints.
  for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(0, 0, 0, 64), format), kPrintThreshold).data[0],
              0x00);
    EXPECT_EQ(rasterize1Bit(filled(1, 1, QColor(0, 0, 0, 191), format), kPrintThreshold).data[0],
              0x80);
  }
}

TEST(Raster, ImageWithoutPixelsGivesEmptyRaster) {
  EXPECT_EQ(rasterize1Bit(QImage(), kPrintThreshold), MonoBitmap{});
  EXPECT_EQ(rasterize1Bit(QImage(0, 5, QImage::Format_RGB32), kPrintThreshold), MonoBitmap{});
  EXPECT_EQ(rasterize1Bit(QImage(5, 0, QImage::Format_RGB32), kPrintThreshold), MonoBitmap{});
}

// Pixels are just 0 or 255, which the threshold keeps apart, so the round trip can be exact. The
// fixed seed repeats the same sizes on each run.
TEST(Raster, UprightImageUndoesTheTurn) {
  std::mt19937 random(23);
  for (int round = 0; round < 20; ++round) {
    const int width = 1 + static_cast<int>(random() % 70);
    const int height = 1 + static_cast<int>(random() % 40);
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.scanLine(y)[x] = (random() & 1) ? 0 : 255;

    const MonoBitmap raster = rasterize1Bit(image, kPrintThreshold);
    ASSERT_EQ(raster.bytesPerRow, (width + 7) / 8);
    EXPECT_EQ(uprightImage(raster), image) << width << "x" << height;
  }
  EXPECT_TRUE(uprightImage(MonoBitmap{}).isNull());
  EXPECT_TRUE(uprightImage(MonoBitmap{9, 1, 1, {0}}).isNull());  // row too short for 9 dots
  EXPECT_TRUE(uprightImage(MonoBitmap{8, 2, 1, {0}}).isNull());  // data shorter than 2 rows
}

}  // namespace
}  // namespace dz::printing
