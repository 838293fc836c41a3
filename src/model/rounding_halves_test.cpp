// Cash rounding of half steps. An amount exactly half a step from two multiples goes away from
// zero in nearest, whatever binary makes of its decimal (0.15 / 0.1 is 1.4999999999999998), at
// every size; up and down, and every amount off the half, are untouched. Amounts are read from
// their decimal text, as a rep types them, and every result is compared with exact decimal
// rounding of that decimal (integers of millionths), never with the formula under test.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/cash_rounding.h"
#include "model/testing/exact_decimal.h"

namespace dz::model {
namespace {

using test::cashRoundedTotalMicros;
using test::decimal;
using test::fromMicros;
using test::microsOf;
using test::microsText;
using test::modeName;
using test::roundMicros;
using test::sameAmount;

// `micros` in `stepMicros` steps in `mode`, by the app and exactly; a message when they differ.
::testing::AssertionResult roundsExactly(RoundingMode mode, std::int64_t micros,
                                         std::int64_t stepMicros) {
  const double rounded = roundToIncrement(mode, fromMicros(micros), fromMicros(stepMicros));
  const std::int64_t exact = roundMicros(mode, micros, stepMicros);
  if (sameAmount(rounded, fromMicros(exact))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << modeName(mode) << " " << microsText(micros) << " in " << microsText(stepMicros)
         << " steps became " << std::to_string(rounded) << ", not " << microsText(exact);
}

TEST(RoundingHalves, TypedHalvesGoAwayFromZeroAndTheirNeighboursToTheNearerStep) {
  const struct {
    const char* value;
    const char* step;
    const char* nearest;  // the half rounded away from zero
  } cases[] = {
      {"0.15", "0.1", "0.2"},
      {"0.25", "0.1", "0.3"},
      {"2.05", "0.1", "2.1"},
      {"48000.35", "0.1", "48000.4"},
      {"-0.15", "0.1", "-0.2"},
      {"-2.05", "0.1", "-2.1"},
      {"1.025", "0.05", "1.05"},
      {"24000.175", "0.05", "24000.2"},
      {"-1.025", "0.05", "-1.05"},
      {"1.005", "0.01", "1.01"},
      {"10.005", "0.01", "10.01"},
      {"-0.145", "0.01", "-0.15"},
      {"12.25", "0.5", "12.5"},
      {"-12.25", "0.5", "-12.5"},
      {"0.25", "0.5", "0.5"},
      {"2.5", "1", "3"},
      {"-2.5", "1", "-3"},
      {"7.5", "5", "10"},
      {"-7.5", "5", "-10"},
      {"150", "100", "200"},
      {"-50", "100", "-100"},
      // Seven and eight digits.
      {"2850000.35", "0.1", "2850000.4"},
      {"1234567.5", "1", "1234568"},
      {"9999999.995", "0.01", "10000000"},
      {"3730000.025", "0.05", "3730000.05"},
      {"12345650", "100", "12345700"},
      {"12345678.05", "0.1", "12345678.1"},
      {"17520000.375", "0.25", "17520000.5"},
      {"24000000.025", "0.05", "24000000.05"},
      {"99999999.995", "0.01", "100000000"},
      {"-20370000.125", "0.25", "-20370000.25"},
  };
  for (const auto& c : cases) {
    const std::int64_t value = microsOf(c.value);
    const std::int64_t step = microsOf(c.step);
    ASSERT_EQ(2 * std::abs(value % step), step) << c.value << " is not half a step of " << c.step;
    EXPECT_EQ(roundToIncrement(RoundingMode::nearest, decimal(c.value), decimal(c.step)),
              decimal(c.nearest))
        << c.value << " in " << c.step;
    // The half in every mode, and a thousandth either side of it (the last digit an amount of
    // three decimals has) in every mode.
    for (const std::int64_t offset : {0, -1000, 1000}) {
      for (const RoundingMode mode : test::kRoundingModes) {
        EXPECT_TRUE(roundsExactly(mode, value + offset, step));
      }
    }
  }
}

// Every step a tenant uses, from one step to 10^12 steps (and never past 10^12 in currency,
// beyond which an amount holds no thousandths), both signs: the half and a tenth of a step (at
// most a thousandth) either side of it.
TEST(RoundingHalves, AHalfStepGoesAwayFromZeroAtEverySize) {
  const std::int64_t steps[] = {1000,   5000,    10000,   50000,    100000,   250000,
                                500000, 1000000, 5000000, 10000000, 100000000};
  const std::int64_t counts[] = {0,          1,          2,           7,           99,
                                 1000003,    81480002,   1234567891,  3730000891,  27607327042,
                                 99999999999, 1000000000000};
  constexpr std::int64_t kMostMicros = 1000000000000 * test::kMicro;
  int compared = 0;
  for (const std::int64_t step : steps) {
    const std::int64_t aside = std::min<std::int64_t>(1000, step / 10);
    for (const std::int64_t count : counts) {
      if (count > kMostMicros / step) continue;
      for (const std::int64_t sign : {1, -1}) {
        const std::int64_t half = sign * (count * step + step / 2);
        for (const std::int64_t value : {half, half - aside, half + aside}) {
          for (const RoundingMode mode : test::kRoundingModes) {
            ++compared;
            EXPECT_TRUE(roundsExactly(mode, value, step));
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 500);
}

// Amounts of 0 to 3 decimals, from a step to 10^12 steps (log-uniform), a quarter of them
// exactly half a step off a multiple, in steps of 0.001 to 100, every mode.
TEST(RoundingHalves, AmountsOfUpToThreeDecimalsRoundAsExactDecimalsDo) {
  const std::int64_t steps[] = {1000,   5000,    10000,   50000,    100000,   250000,
                                500000, 1000000, 5000000, 10000000, 100000000};
  std::mt19937_64 random(20250614);
  std::uniform_int_distribution<int> pickStep(0, std::size(steps) - 1);
  std::uniform_int_distribution<int> pickDecimals(0, 3);
  std::uniform_real_distribution<double> pickExponent(0, 12);
  int halves = 0;
  int failures = 0;
  for (int n = 0; n < 200000 && failures < 20; ++n) {
    const std::int64_t step = steps[pickStep(random)];
    const auto count = static_cast<std::int64_t>(std::pow(10.0, pickExponent(random)));
    if (count > 1000000000000 * test::kMicro / step) continue;
    std::int64_t offset = 0;
    if (n % 4 == 0) {
      offset = step / 2;
      ++halves;
    } else {
      std::int64_t quantum = 1000000;
      for (int d = pickDecimals(random); d > 0; --d) quantum /= 10;
      offset = std::uniform_int_distribution<std::int64_t>(0, step - 1)(random) / quantum *
               quantum;
    }
    const std::int64_t value = (n % 3 == 0 ? -1 : 1) * (count * step + offset);
    for (const RoundingMode mode : test::kRoundingModes) {
      const auto result = roundsExactly(mode, value, step);
      if (!result) ++failures;
      EXPECT_TRUE(result);
    }
  }
  EXPECT_GT(halves, 40000);
}

// Orders whose lines, less the discount the rep typed (rounded to the step first), leave exactly
// half a step: nearest charges the step above, as the exact decimals do, and never more than the
// lines rounded down. The lines are summed in binary, as the cart sums them (20.31 + 22.65 +
// 16.54 is 59.49999999999999).
TEST(RoundingHalves, AnOrderWhoseLinesLessItsDiscountLeaveHalfAStepIsChargedAsExactDecimals) {
  struct Line {
    const char* price;
    std::int64_t qty;
  };
  const struct {
    const char* step;
    std::vector<Line> lines;
    const char* discount;
    const char* nearest;  // the total a nearest tenant charges
  } cases[] = {
      {"0.1", {{"1.35", 2}}, "0.15", "2.5"},
      {"0.1", {{"39.45", 3}}, "2.05", "116.3"},
      {"0.1", {{"9.83", 2}, {"31.83", 1}, {"16.33", 2}}, "4.04", "80.2"},
      {"1", {{"20.31", 1}, {"22.65", 1}, {"16.54", 1}}, "3", "57"},
      {"1", {{"22.65", 3}, {"29.55", 1}}, "1.95", "96"},
      {"0.5", {{"12.45", 3}, {"2.95", 2}}, "1.96", "41.5"},
      {"5", {{"35.72", 2}, {"18.82", 1}, {"8.62", 2}}, "3.83", "105"},
      {"0.01", {{"36.055", 1}}, "2.947", "33.11"},
      {"0.05", {{"33.742", 1}, {"25.133", 1}}, "3.459", "55.45"},
      // A half of the lines themselves: never charged above the lines rounded down.
      {"0.05", {{"1.1", 1}, {"1.125", 1}}, "0", "2.2"},
  };
  for (const auto& c : cases) {
    double net = 0;
    std::int64_t netMicros = 0;
    std::string lines;
    for (const Line& line : c.lines) {
      net += decimal(line.price) * static_cast<double>(line.qty);
      netMicros += microsOf(line.price) * line.qty;
      lines += std::to_string(line.qty) + " × " + line.price + " ";
    }
    const std::int64_t step = microsOf(c.step);
    const std::int64_t discount = microsOf(c.discount);
    for (const RoundingMode mode : test::kRoundingModes) {
      SCOPED_TRACE(lines + "less " + c.discount + " in " + c.step + ", " + modeName(mode));
      const std::int64_t exact = cashRoundedTotalMicros(netMicros, discount, step, mode);
      if (mode == RoundingMode::nearest) {
        ASSERT_EQ(exact, microsOf(c.nearest));
        // The case is what it claims: the lines less the typed discount, or less the discount
        // rounded to the step, leave a half.
        const std::int64_t left = netMicros - roundMicros(mode, discount, step);
        ASSERT_TRUE(2 * (left % step) == step || 2 * ((netMicros - discount) % step) == step);
      }
      const double total = cashRoundedTotal(net, decimal(c.discount), decimal(c.step), mode);
      EXPECT_EQ(total, fromMicros(exact)) << std::to_string(total);
      // The discount editor rounds what the rep typed before the cart sees it: the same total.
      const double confirmed = roundToIncrement(mode, decimal(c.discount), decimal(c.step));
      EXPECT_EQ(confirmed, fromMicros(roundMicros(mode, discount, step)));
      EXPECT_EQ(cashRoundedTotal(net, confirmed, decimal(c.step), mode), total);
    }
  }
}

// Random orders of one to three lines (prices of two or three decimals, quantities 1 to 5) and a
// typed discount, in every step and mode: each is charged what exact decimals give.
TEST(RoundingHalves, RandomOrdersAreChargedAsExactDecimals) {
  const std::int64_t steps[] = {5000, 10000, 50000, 100000, 250000, 500000, 1000000, 5000000};
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> pickStep(0, std::size(steps) - 1);
  std::uniform_int_distribution<int> pickLines(1, 3);
  std::uniform_int_distribution<std::int64_t> pickQty(1, 5);
  std::uniform_int_distribution<std::int64_t> pickPrice(1, 50000);  // thousandths, to 50
  std::uniform_int_distribution<std::int64_t> pickDiscount(0, 5000);
  int failures = 0;
  for (int n = 0; n < 100000 && failures < 20; ++n) {
    const std::int64_t step = steps[pickStep(random)];
    // Two decimals for half the orders, three for the rest.
    const std::int64_t unit = n % 2 == 0 ? 10000 : 1000;
    double net = 0;
    std::int64_t netMicros = 0;
    for (int line = pickLines(random); line > 0; --line) {
      const std::int64_t price = pickPrice(random) * 1000 / unit * unit;
      const std::int64_t qty = pickQty(random);
      net += fromMicros(price) * static_cast<double>(qty);
      netMicros += price * qty;
    }
    const std::int64_t discount = pickDiscount(random) * 1000 / unit * unit;
    for (const RoundingMode mode : test::kRoundingModes) {
      const double total = cashRoundedTotal(net, fromMicros(discount), fromMicros(step), mode);
      const std::int64_t exact = cashRoundedTotalMicros(netMicros, discount, step, mode);
      if (total != fromMicros(exact)) ++failures;
      EXPECT_EQ(total, fromMicros(exact))
          << modeName(mode) << " " << microsText(netMicros) << " less " << microsText(discount)
          << " in " << microsText(step);
    }
  }
}

}  // namespace
}  // namespace dz::model
