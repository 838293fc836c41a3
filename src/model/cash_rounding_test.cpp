#include "model/cash_rounding.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RoundingCase {
  RoundingMode mode;
  double value;
  double increment;
  double expected;
};

TEST(CashRounding, RoundsToTheStepInEachDirection) {
  const RoundingCase cases[] = {
      {RoundingMode::nearest, 12.25, 0.5, 12.5},
      {RoundingMode::nearest, -12.25, 0.5, -12.5},
      {RoundingMode::nearest, 2.5, 1, 3},
      {RoundingMode::nearest, -2.5, 1, -3},
      {RoundingMode::unknown, 12.2, 0.5, 12},  // unknown rounds down when passed through
      {RoundingMode::up, 10.01, 0.25, 10.25},
      {RoundingMode::up, 12, 0.5, 12},
      {RoundingMode::down, 10.24, 0.25, 10},
      {RoundingMode::up, -3.2, 1, -3},
      {RoundingMode::down, -3.2, 1, -4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundToIncrement(c.mode, c.value, c.increment), c.expected)
        << "mode " << static_cast<int>(c.mode) << " value " << c.value << " step " << c.increment;
  }
}

TEST(CashRounding, ValuesOnAStepWithinTheToleranceStayPut) {
  EXPECT_EQ(roundToIncrement(RoundingMode::up, 10.000000005, 1), 10);
  EXPECT_EQ(roundToIncrement(RoundingMode::down, 9.999999995, 1), 10);
  // 2.3 / 0.1 is 22.999999999999996 in binary: neither direction may move it.
  EXPECT_EQ(roundToIncrement(RoundingMode::up, 2.3, 0.1), 2.3);
  EXPECT_EQ(roundToIncrement(RoundingMode::down, 2.3, 0.1), 2.3);
  // The final cut to six decimals removes the noise of 0.1 × 3.
  EXPECT_EQ(roundToIncrement(RoundingMode::nearest, 0.31, 0.1), 0.3);
}

TEST(CashRounding, MeaninglessInputsComeBackUnchanged) {
  for (RoundingMode mode : {RoundingMode::nearest, RoundingMode::up, RoundingMode::down}) {
    for (double increment : {0.0, -0.5, kNaN, kInf}) {
      EXPECT_EQ(roundToIncrement(mode, 7.3, increment), 7.3) << increment;
    }
    EXPECT_EQ(roundToIncrement(mode, kInf, 0.5), kInf);
    EXPECT_EQ(roundToIncrement(mode, -kInf, 0.5), -kInf);
    EXPECT_TRUE(std::isnan(roundToIncrement(mode, kNaN, 0.5)));
  }
}

TEST(CashRounding, HugeAmountsDoNotOverflowTheFinalCut) {
  EXPECT_EQ(roundToIncrement(RoundingMode::nearest, 1e303, 1), 1e303);
  EXPECT_EQ(roundToIncrement(RoundingMode::nearest, -1e303, 0.5), -1e303);
}

TEST(CashRounding, ParsesOnlyTheExactLowerCaseNames) {
  EXPECT_EQ(parseRoundingMode("nearest"), RoundingMode::nearest);
  EXPECT_EQ(parseRoundingMode("up"), RoundingMode::up);
  EXPECT_EQ(parseRoundingMode("down"), RoundingMode::down);
  for (const char* text : {"UP", "Down", " up", "up ", "", "ceiling"}) {
    EXPECT_EQ(parseRoundingMode(text), RoundingMode::unknown) << '"' << text << '"';
  }
}

TEST(CashRounding, TenantSettingIsTrimmedLowerCasedAndDefaultsToNearest) {
  EXPECT_EQ(roundingModeSetting(" UP\n"), RoundingMode::up);
  EXPECT_EQ(roundingModeSetting("Down"), RoundingMode::down);
  for (const char* text : {"nearest", "", "ceiling", "u p"}) {
    EXPECT_EQ(roundingModeSetting(text), RoundingMode::nearest) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace dz::model
