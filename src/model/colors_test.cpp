/*
 * Checks the conversion of an OKLCH lightness, chroma and hue to a DisplayColor, and then the
 * palette constants that rest on it. The first tests pin the edges of oklchColor: both ends of the
 * lightness scale, clamping, NaN and hue wrap. The palette test walks a table and holds each
 * constant against written sRGB values and against a fresh conversion of its triple, so a slip in
 * the constant, the triple or the conversion shows up.
 */
#include "model/colors.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(Oklch, AchromaticEndsAreExactWhiteAndBlack) {
  const DisplayColor white = oklchColor(1, 0, 0);
  EXPECT_DOUBLE_EQ(white.red, 1);
  EXPECT_DOUBLE_EQ(white.green, 1);
  EXPECT_DOUBLE_EQ(white.blue, 1);
  // Black is compared as a whole struct without tolerance, which also pins the opacity of a call
  // with three arguments: 1.
  EXPECT_EQ(oklchColor(0, 0, 0), (DisplayColor{0, 0, 0, 1}));
}

TEST(Oklch, OutOfGamutChannelsAreClamped) {
  // A channel clamped to 1 goes through the transfer function, which gives 1 to the last bit.
  EXPECT_DOUBLE_EQ(oklchColor(0.96, 0.05, 85).red, 1);  // amber tint: red above 1
  EXPECT_EQ(oklchColor(0.22, 0.05, 75).blue, 0);         // dark amber: blue below 0
  // A NaN channel reads as 1, as if it had overflowed the gamut.
  const DisplayColor nan = oklchColor(std::numeric_limits<double>::quiet_NaN(), 0, 0);
  // NaN is unequal to everything, so these checks would also fail if the NaN passed through the
  // clamp.
  EXPECT_DOUBLE_EQ(nan.red, 1);
  EXPECT_DOUBLE_EQ(nan.green, 1);
  EXPECT_DOUBLE_EQ(nan.blue, 1);
}

TEST(Oklch, HueWrapsAndOpacityPassesThrough) {
  const DisplayColor at0 = oklchColor(0.6, 0.1, 0, 0.25);
  const DisplayColor at360 = oklchColor(0.6, 0.1, 360, 0.25);
  // 0 and 360 degrees are the same angle, but their computed sines and cosines can differ in the
  // last bits, hence a tolerance.
  EXPECT_NEAR(at0.red, at360.red, 1e-12);
  EXPECT_NEAR(at0.green, at360.green, 1e-12);
  EXPECT_NEAR(at0.blue, at360.blue, 1e-12);
  EXPECT_EQ(at0.opacity, 0.25);
}

TEST(Oklch, NewCategoryDefaultIsAMidBlue) {
  const DisplayColor color = oklchColor(0.55, 0.12, 250);
  EXPECT_GT(color.blue, color.red);
  EXPECT_GT(color.blue, color.green);
  EXPECT_GT(color.blue, 0.5);
  EXPECT_LT(color.blue, 0.9);
}

TEST(Palette, AllColoursMatchTheirSrgbValues) {
  struct Entry {
    const char* name;
    const DisplayColor& (*color)();
    double l, c, h, red, green, blue;
  };
  const Entry entries[] = {
      {"neutral100", palette::neutral100, 1, 0, 0, 1.0000, 1.0000, 1.0000},
      {"neutral99", palette::neutral99, 0.99, 0.003, 80, 0.9912, 0.9863, 0.9784},
      {"neutral985", palette::neutral985, 0.985, 0.005, 80, 0.9876, 0.9794, 0.9661},
      {"neutral96", palette::neutral96, 0.96, 0.006, 80, 0.9563, 0.9465, 0.9307},
      {"neutral96b", palette::neutral96b, 0.96, 0.007, 80, 0.9577, 0.9463, 0.9279},
      {"neutral93", palette::neutral93, 0.93, 0.008, 80, 0.9201, 0.9071, 0.8862},
      {"neutral91", palette::neutral91, 0.91, 0.008, 80, 0.8942, 0.8813, 0.8605},
      {"neutral88", palette::neutral88, 0.88, 0.01, 80, 0.8584, 0.8424, 0.8167},
      {"neutral78", palette::neutral78, 0.78, 0.012, 80, 0.7349, 0.7163, 0.6862},
      {"neutral72", palette::neutral72, 0.72, 0.01, 80, 0.6582, 0.6430, 0.6185},
      {"neutral62", palette::neutral62, 0.62, 0.012, 80, 0.5410, 0.5234, 0.4950},
      {"neutral50", palette::neutral50, 0.5, 0.013, 80, 0.4045, 0.3865, 0.3572},
      {"neutral28", palette::neutral28, 0.28, 0.01, 80, 0.1705, 0.1584, 0.1389},
      {"neutral18", palette::neutral18, 0.18, 0.008, 80, 0.0763, 0.0676, 0.0535},
      {"green50", palette::green50, 0.5, 0.1, 145, 0.2306, 0.4469, 0.2422},
      {"green95", palette::green95, 0.95, 0.04, 145, 0.8731, 0.9653, 0.8723},
      {"amber72", palette::amber72, 0.72, 0.13, 75, 0.8301, 0.5942, 0.2200},
      {"amber96", palette::amber96, 0.96, 0.05, 85, 1.0000, 0.9411, 0.8014},
      {"amber22", palette::amber22, 0.22, 0.05, 75, 0.1561, 0.0879, 0.0000},
      {"red55", palette::red55, 0.55, 0.15, 30, 0.7247, 0.2796, 0.2220},
      {"red95", palette::red95, 0.95, 0.04, 30, 1.0000, 0.8990, 0.8739},
      {"blue55", palette::blue55, 0.55, 0.08, 235, 0.2424, 0.4743, 0.6025},
      {"blue95", palette::blue95, 0.95, 0.025, 235, 0.8754, 0.9478, 0.9930},
  };
  // The count guards the table against a lost row; adding a palette colour means adding its row
  // and raising this number.
  ASSERT_EQ(std::size(entries), 23u);
  // Dividing a whole number by 10000 gives the double nearest to that decimal, the same one the
  // literal in the table has: 8301 / 10000 is 0.8301. That is why the rounded channels can be
  // compared with plain equality.
  const auto fourDecimals = [](double x) { return std::round(x * 10000) / 10000; };
  for (const auto& e : entries) {
    const DisplayColor& color = e.color();
    EXPECT_EQ(fourDecimals(color.red), e.red) << e.name;
    EXPECT_EQ(fourDecimals(color.green), e.green) << e.name;
    EXPECT_EQ(fourDecimals(color.blue), e.blue) << e.name;
    EXPECT_EQ(color.opacity, 1) << e.name;
    // The constant is exactly what the conversion gives for its OKLCH triple.
    EXPECT_EQ(color, oklchColor(e.l, e.c, e.h)) << e.name;
  }
}

}  // namespace
}  // namespace dz::model
