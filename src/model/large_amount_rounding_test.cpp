// Cash rounding of amounts far larger than a till's: a tenant's prices reach eight digits, and
// an amount in fine steps (0.001) then counts billions of steps. Amounts are built from their
// decimal text, as the tenant typed or synced them, so the table holds exactly what the app
// holds.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "model/cash_rounding.h"

namespace dz::model {
namespace {

constexpr std::int64_t kMicro = 1000000;

// The double nearest the decimal `micros` millionths, read from its text.
double fromMicros(std::int64_t micros) {
  const bool negative = micros < 0;
  const std::int64_t magnitude = negative ? -micros : micros;
  char text[64];
  std::snprintf(text, sizeof text, "%s%" PRId64 ".%06" PRId64, negative ? "-" : "",
                magnitude / kMicro, magnitude % kMicro);
  return std::strtod(text, nullptr);
}

// Below 2^52 millionths the result is cut to six decimals and must be the decimal's own double;
// above, a double holds no millionths and the multiple may differ from it in its last place.
bool sameAmount(double actual, double expected) {
  if (actual == expected) return true;
  if (std::fabs(expected) * kMicro < 0x1p52) return false;
  return std::fabs(actual - expected) <= 2 * (std::nextafter(std::fabs(expected), INFINITY) -
                                              std::fabs(expected));
}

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
    {"0.25", 250000, {10000, 120000, 130000, 240000}},
    {"1", 1000000, {1000, 490000, 510000, 999000}},
    {"10", 10000000, {1000, 4990000, 5010000, 9999000}, 100000000000},
};

constexpr std::int64_t kStepCounts[] = {
    1000000,        1000003,        81480002,           // 20,370,000.50 in 0.25 steps
    1234567891,     3730000891,     99999999999, 1000000000000,
};

constexpr RoundingMode kModes[] = {RoundingMode::nearest, RoundingMode::up, RoundingMode::down};

const char* modeName(RoundingMode mode) {
  switch (mode) {
    case RoundingMode::nearest: return "nearest";
    case RoundingMode::up: return "up";
    case RoundingMode::down: return "down";
    default: return "unknown";
  }
}

TEST(LargeAmountRounding, AnAmountOnItsStepStaysPutInEveryMode) {
  for (const Step& step : kSteps) {
    const double increment = fromMicros(step.micros);
    for (std::int64_t count : kStepCounts) {
      if (count > step.mostSteps) continue;
      for (std::int64_t sign : {1, -1}) {
        const double value = fromMicros(sign * count * step.micros);
        for (RoundingMode mode : kModes) {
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

// The rounding as it was first written: a tolerance of a billionth of (|q| + 1) steps. For the
// amounts of an ordinary till it must still give exactly the same results.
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

TEST(LargeAmountRounding, OrdinaryAmountsRoundAsTheyAlwaysHave) {
  const double increments[] = {0.001, 0.005, 0.01, 0.05, 0.1, 0.25, 0.5, 1, 5, 10};
  int compared = 0;
  for (double increment : increments) {
    for (std::int64_t k = 0; k < 4000; ++k) {
      // Amounts of up to three decimals, spread from cents to a few hundred thousand.
      const std::int64_t micros = (k * k * 7919 + k * 1370) % 400000000 * 1000;
      for (std::int64_t sign : {1, -1}) {
        const double value = fromMicros(sign * micros);
        if (std::fabs(value / increment) > 400000) continue;
        for (RoundingMode mode : kModes) {
          ++compared;
          ASSERT_EQ(roundToIncrement(mode, value, increment),
                    firstFormula(mode, value, increment))
              << modeName(mode) << " " << std::to_string(value) << " in " << increment;
        }
      }
    }
  }
  EXPECT_GT(compared, 50000);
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
    for (RoundingMode mode : kModes) {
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
