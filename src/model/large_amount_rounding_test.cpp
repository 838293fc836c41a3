// Cash rounding of amounts far larger than a till's: a tenant's prices reach eight digits, and
// an amount in fine steps (0.001) then counts billions of steps. Amounts are built from their
// decimal text, as the tenant typed or synced them, so the table holds exactly what the app
// holds.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "model/cash_rounding.h"
#include "model/testing/exact_decimal.h"

namespace dz::model {
namespace {

using test::fromMicros;
using test::modeName;
using test::sameAmount;

struct Step {
  const char* name;
  std::int64_t micros;
  // Distances from a multiple, in millionths: amounts a tenant of that step can hold, none of
  // them exactly half a step.
  std::int64_t offsets[4];
  // Past this many steps an amount holds no thousandths in a double (10^12 steps of 10 is
  // 10^13); every other step is tried to 10^12 steps.
  std::int64_t mostSteps = 1000000000000;
};

constexpr Step kSteps[] = {
    {"0.001", 1000, {100, 400, 600, 900}},
    {"0.005", 5000, {1000, 2000, 3000, 4000}},
    {"0.01", 10000, {1000, 4000, 6000, 9000}},
    {"0.05", 50000, {1000, 20000, 30000, 49000}},
    {"0.1", 100000, {1000, 40000, 60000, 99000}},
    {"0.25", 250000, {10000, 120000, 130000, 240000}},
    {"1", 1000000, {1000, 490000, 510000, 999000}},
    {"10", 10000000, {1000, 4990000, 5010000, 9999000}, 100000000000},
};

constexpr std::int64_t kStepCounts[] = {
    1000000,        1000003,        81480002,           // 20,370,000.50 in 0.25 steps
    1234567891,     3730000891,     27607327042,        // 2,760,732,704.20 in 0.1 steps
    99999999999,    1000000000000,
};

TEST(LargeAmountRounding, AnAmountOnItsStepStaysPutInEveryMode) {
  for (const Step& step : kSteps) {
    const double increment = fromMicros(step.micros);
    for (std::int64_t count : kStepCounts) {
      if (count > step.mostSteps) continue;
      for (std::int64_t sign : {1, -1}) {
        const double value = fromMicros(sign * count * step.micros);
        for (RoundingMode mode : test::kRoundingModes) {
          const double rounded = roundToIncrement(mode, value, increment);
          EXPECT_TRUE(sameAmount(rounded, value))
              << modeName(mode) << " " << sign * count << " steps of " << step.name << ": "
              << std::to_string(value) << " became " << std::to_string(rounded);
        }
      }
    }
  }
}

TEST(LargeAmountRounding, AnAmountOffItsStepGoesToTheNeighbourItsModeNames) {
  for (const Step& step : kSteps) {
    const double increment = fromMicros(step.micros);
    for (std::int64_t count : kStepCounts) {
      if (count > step.mostSteps) continue;
      for (std::int64_t offset : step.offsets) {
        const std::int64_t below = count * step.micros;
        const double value = fromMicros(below + offset);
        const double lower = fromMicros(below);
        const double upper = fromMicros(below + step.micros);
        const double nearer = 2 * offset < step.micros ? lower : upper;
        const struct {
          RoundingMode mode;
          double expected;
        } cases[] = {{RoundingMode::nearest, nearer},
                     {RoundingMode::up, upper},
                     {RoundingMode::down, lower}};
        for (const auto& c : cases) {
          const double rounded = roundToIncrement(c.mode, value, increment);
          EXPECT_TRUE(sameAmount(rounded, c.expected))
              << modeName(c.mode) << " " << count << " steps of " << step.name << " + "
              << offset << " millionths: " << std::to_string(value) << " became "
              << std::to_string(rounded) << ", not " << std::to_string(c.expected);
          // Up never lowers an amount and down never raises it.
          if (c.mode == RoundingMode::up) {
            EXPECT_GE(rounded, value);
          } else if (c.mode == RoundingMode::down) {
            EXPECT_LE(rounded, value);
          }
        }
      }
    }
  }
}

// The rounding as it was first written: a tolerance of a billionth of (|q| + 1) steps, and none
// for nearest. For the amounts of an ordinary till it must still give exactly the same results,
// except for a half step, which it could take towards zero (0.15 / 0.1 is 1.4999999999999998).
double firstFormula(RoundingMode mode, double value, double increment) {
  const double q = value / increment;
  const double tolerance = (std::fabs(q) + 1) * 0.000000001;
  double steps = 0;
  switch (mode) {
    case RoundingMode::nearest: steps = std::round(q); break;
    case RoundingMode::up: steps = std::ceil(q - tolerance); break;
    default: steps = std::floor(q + tolerance); break;
  }
  return std::round(increment * steps * 1000000) / 1000000;
}

// Each amount is compared with its exact decimal rounding, and, unless it is exactly half a
// step, with the first formula too.
TEST(LargeAmountRounding, OrdinaryAmountsRoundAsTheyAlwaysHave) {
  const std::int64_t stepsMicros[] = {1000,   5000,   10000,   50000,   100000,
                                      250000, 500000, 1000000, 5000000, 10000000};
  int compared = 0;
  int halves = 0;
  for (const std::int64_t stepMicros : stepsMicros) {
    const double increment = fromMicros(stepMicros);
    for (std::int64_t k = 0; k < 4000; ++k) {
      // Amounts of up to three decimals, spread from cents to a few hundred thousand.
      const std::int64_t magnitude = (k * k * 7919 + k * 1370) % 400000000 * 1000;
      for (std::int64_t sign : {1, -1}) {
        const std::int64_t micros = sign * magnitude;
        const double value = fromMicros(micros);
        if (std::fabs(value / increment) > 400000) continue;
        const bool half = 2 * (magnitude % stepMicros) == stepMicros;
        halves += half;
        for (RoundingMode mode : test::kRoundingModes) {
          ++compared;
          const double rounded = roundToIncrement(mode, value, increment);
          ASSERT_EQ(rounded, fromMicros(test::roundMicros(mode, micros, stepMicros)))
              << modeName(mode) << " " << std::to_string(value) << " in " << increment;
          if (!half) {
            ASSERT_EQ(rounded, firstFormula(mode, value, increment))
                << modeName(mode) << " " << std::to_string(value) << " in " << increment;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 50000);
  EXPECT_GT(halves, 150);
}

// What an order of eight-digit lines is charged: exactly its lines when they lie on the step,
// and never more than its lines rounded down.
TEST(LargeAmountRounding, AnOrderOfEightDigitLinesIsChargedItsLines) {
  const struct {
    double net;
    double increment;
    double charged;  // for nearest, up and down alike, with no discount
  } cases[] = {
      {2850000.25 + 17520000.50, 0.25, 20370000.75},
      {2850000.37 + 17520000.37, 0.25, 20370000.50},  // never above the net rounded down
      {2850000.37 + 17520000.37, 0.01, 20370000.74},
      {3730000.891 + 1234567.891, 0.001, 4964568.782},
      {3730000.891 + 1234567.891, 0.005, 4964568.780},
      {99999999.99, 0.01, 99999999.99},
  };
  for (const auto& c : cases) {
    for (RoundingMode mode : test::kRoundingModes) {
      const double total = cashRoundedTotal(c.net, 0, c.increment, mode);
      EXPECT_EQ(total, c.charged) << modeName(mode) << " " << std::to_string(c.net) << " in "
                                  << c.increment << ": " << std::to_string(total);
    }
  }
  // A discount of whole steps comes off exactly.
  EXPECT_EQ(cashRoundedTotal(3730000.891 + 1234567.891, 0.782, 0.001, RoundingMode::up),
            4964568.0);
  EXPECT_EQ(cashRoundedTotal(3730000.891 + 1234567.891, 0.782, 0.001, RoundingMode::down),
            4964568.0);
}

}  // namespace
}  // namespace dz::model
