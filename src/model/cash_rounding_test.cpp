#include "model/cash_rounding.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "model/testing/exact_decimal.h"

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
  // A step so fine that the count of steps overflows a double leaves the amount as it is
  // (the count would have been infinite, and so would the result).
  for (RoundingMode mode : {RoundingMode::nearest, RoundingMode::up, RoundingMode::down}) {
    EXPECT_EQ(roundToIncrement(mode, 1e300, 1e-10), 1e300);
    EXPECT_EQ(roundToIncrement(mode, -1e300, 1e-10), -1e300);
  }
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


TEST(CashRoundedTotal, NeverAboveTheNetRoundedDownNorBelowZero) {
  EXPECT_DOUBLE_EQ(cashRoundedTotal(60, 5, 0, RoundingMode::nearest), 55);
  EXPECT_DOUBLE_EQ(cashRoundedTotal(60, 5.3, 0.5, RoundingMode::nearest), 54.5);
  for (RoundingMode mode : {RoundingMode::nearest, RoundingMode::up, RoundingMode::down}) {
    EXPECT_DOUBLE_EQ(cashRoundedTotal(10.7, 0, 0.5, mode), 10.5);
    EXPECT_DOUBLE_EQ(cashRoundedTotal(1.1 + 1.13, 0, 0.05, mode), 2.2);
    EXPECT_DOUBLE_EQ(cashRoundedTotal(10, 25, 0.5, mode), 0);
  }
}

// The total is the exact decimal the rule gives, with a step and without one, where the net less
// the discount sits on a half of the last shown decimal (5.025 less 0.3 is 4.725, not the binary
// difference just above it, which shows as 4.73).
TEST(CashRoundedTotal, TheTotalIsTheExactDecimalOfTheNetLessTheDiscount) {
  EXPECT_EQ(cashRoundedTotal(test::decimal("5.025"), 0.3, 0, RoundingMode::nearest),
            test::decimal("4.725"));
  for (const char* step : {"0", "0.05", "0.005", "0.25"}) {
    const std::int64_t stepMicros = test::microsOf(step);
    for (const RoundingMode mode : test::kRoundingModes) {
      for (const char* discount : {"0", "0.1", "0.3", "1.005", "2.35", "7.0005"}) {
        const std::int64_t discountMicros = test::microsOf(discount);
        for (std::int64_t net = 5000; net < 60000000; net += 10000 * 37) {
          EXPECT_EQ(cashRoundedTotal(test::fromMicros(net), test::fromMicros(discountMicros),
                                     test::fromMicros(stepMicros), mode),
                    test::fromMicros(
                        test::cashRoundedTotalMicros(net, discountMicros, stepMicros, mode)))
              << test::microsText(net) << " less " << discount << ", step " << step << ", "
              << test::modeName(mode);
        }
      }
    }
  }
}

// Whatever the rep typed, the discount recovered from the stored amounts alone charges the
// stored total again, and is never more than the rep gave; the recorded discount is kept.
TEST(RepDiscountOf, ChargesTheStoredTotalAgainAndNeverMoreThanGiven) {
  const double nets[] = {1.1 + 1.13, 2.125 + 1.002, 10.004, 10.7, 60, 0.03, 12.345 + 3.005,
                         1234567.891, 2850000.37 + 17520000.37, 3730000.891 + 1234567.891};
  const double increments[] = {0, 0.05, 0.005, 0.25, 1, 0.01, 0.001};
  for (RoundingMode mode : {RoundingMode::nearest, RoundingMode::up, RoundingMode::down}) {
    for (double increment : increments) {
      for (double net : nets) {
        for (int steps : {0, 1, 2, 3, 7, 40}) {
          const double typed = increment > 0 ? roundToIncrement(RoundingMode::nearest,
                                                                steps * increment, increment)
                                             : steps * 0.013;
          const double total = cashRoundedTotal(net, typed, increment, mode);
          const double stored = net - total;  // what the order keeps as its discount
          const double recovered = repDiscountOf(net, net - stored, increment, mode);
          SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " step "
                                            << increment << " net " << net << " typed " << typed);
          EXPECT_NEAR(cashRoundedTotal(net, recovered, increment, mode), total, 1e-9);
          EXPECT_LE(recovered, typed + 1e-9);
          EXPECT_GE(recovered, 0);
          EXPECT_EQ(repDiscountOf(net, net - stored, increment, mode, typed), typed);
        }
      }
    }
  }
}

TEST(RepDiscountOf, TheRemainderIsNeverTakenForADiscount) {
  // 1.1 + 1.13 = 2.23 is charged 2.20 in 0.05 steps: its stored 0.03 is all remainder.
  const double net = 1.1 + 1.13;
  EXPECT_EQ(repDiscountOf(net, 2.2, 0.05, RoundingMode::nearest), 0);
  // None and 0.05 both charge 2.20; the stored amounts credit the smaller.
  EXPECT_EQ(repDiscountOf(net, 2.2, 0.05, RoundingMode::nearest, 0.05), 0.05);
  EXPECT_EQ(repDiscountOf(net, 2.15, 0.05, RoundingMode::nearest), 0.1);
  // Without rounding the stored discount is all the rep's, however small.
  EXPECT_NEAR(repDiscountOf(10, 9.996, 0, RoundingMode::nearest), 0.004, 1e-12);
  EXPECT_EQ(repDiscountOf(10, 10 - 1.7e-15, 0, RoundingMode::nearest), 0);
}

TEST(RepDiscountOf, ARecordTheAmountsContradictIsNotTrusted) {
  // Recorded 0.5, but the order was edited elsewhere to a total of 9: recovered from 10 → 9.
  EXPECT_EQ(repDiscountOf(10, 9, 0.5, RoundingMode::nearest, 0.5), 1);
  EXPECT_EQ(repDiscountOf(10, 9, 0, RoundingMode::nearest, 0.5), 1);
  // A discount above the net is kept as given when it still charges 0.
  EXPECT_EQ(repDiscountOf(10, 0, 0.5, RoundingMode::nearest, 25), 25);
  EXPECT_EQ(repDiscountOf(10, 0, 0.5, RoundingMode::nearest), 10);
  // Meaningless records and amounts.
  EXPECT_EQ(repDiscountOf(10, 9, 0.5, RoundingMode::nearest, kNaN), 1);
  EXPECT_EQ(repDiscountOf(10, 9, 0.5, RoundingMode::nearest, -1), 1);
  EXPECT_EQ(repDiscountOf(0, 0, 0.5, RoundingMode::nearest, 3), 0);
  EXPECT_EQ(repDiscountOf(kNaN, 0, 0.5, RoundingMode::nearest), 0);
  EXPECT_EQ(repDiscountOf(10, kInf, 0.5, RoundingMode::nearest), 0);
}

// A write-off lowers the total by exactly what was forgiven, which a new order with the rep's
// discount need not charge: its record is taken while the order holds the amounts it left.
TEST(RepDiscountOf, AWriteOffsRecordIsTrustedWhileTheOrderHoldsItsAmounts) {
  // 28.502 + 122.805 is charged 151.305 rounding up to 0.005; 3.3 forgiven leaves 148.005, where
  // a new order less 3.3 would charge 148.01.
  const double net = 28.502 + 122.805;
  const OrderAmounts left{net, 148.005};
  ASSERT_EQ(cashRoundedTotal(net, 3.3, 0.005, RoundingMode::up), 148.01);
  EXPECT_EQ(repDiscountOf(net, 148.005, 0.005, RoundingMode::up, 3.3, left), 3.3);
  // Without the amounts the record is checked as any other (and fails).
  EXPECT_EQ(repDiscountOf(net, 148.005, 0.005, RoundingMode::up, 3.3), 3.305);
  // The order changed elsewhere since: another total, or other lines.
  EXPECT_EQ(repDiscountOf(net, 148.0, 0.005, RoundingMode::up, 3.3, left), 3.31);
  EXPECT_EQ(repDiscountOf(net + 1, 148.005, 0.005, RoundingMode::up, 3.3, left),
            repDiscountOf(net + 1, 148.005, 0.005, RoundingMode::up));
  // A meaningless discount is not taken whatever amounts come with it.
  EXPECT_EQ(repDiscountOf(net, 148.005, 0.005, RoundingMode::up, -1, left), 3.305);
}

TEST(RepDiscountOf, ATotalOffTheStepsNeverGetsMoreTakenOff) {
  // Charged 8.7 under 0.5 steps is on no step: of the discounts charging more (1 charges 9),
  // the largest, so an edit takes off no more than the order did.
  EXPECT_EQ(repDiscountOf(10, 8.7, 0.5, RoundingMode::nearest), 1);
  EXPECT_EQ(repDiscountOf(10, 8.7, 0.5, RoundingMode::down), 1);
  // A stored total above what the lines come to without a discount: none was given.
  EXPECT_EQ(repDiscountOf(10.7, 10.7, 0.5, RoundingMode::nearest), 0);
}

}  // namespace
}  // namespace dz::model
