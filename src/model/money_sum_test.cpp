// Exact sums of money: every amount counted in whole millionths, whatever the number of terms,
// their size and their order, compared with integer arithmetic on the decimals themselves.
#include "model/money_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/number_format.h"
#include "model/testing/exact_decimal.h"

namespace dz::model {
namespace {

using test::decimal;
using test::fromMicros;
using test::kMicro;
using test::microsText;

__extension__ using Int128 = __int128;

// The double nearest `micros` millionths, read from their decimal text as a typed amount is.
double nearest(Int128 micros) {
  const bool negative = micros < 0;
  std::string digits;
  for (Int128 rest = negative ? -micros : micros; rest > 0 || digits.size() < 7; rest /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
  }
  digits.insert(digits.end() - 6, '.');
  return std::strtod(((negative ? "-" : "") + digits).c_str(), nullptr);
}

TEST(MoneySum, MillionthsOfEveryDecimalUpToTwoToTheThirtyThree) {
  // The doubles nearest six-place decimals read back as those decimals, at every size a
  // currency reaches and up to 2^33 of the currency, where the scaled product nears a half and
  // beyond which two millionths may share a double.
  std::mt19937_64 random(109);
  for (const std::int64_t top : {std::int64_t{1000} * kMicro, std::int64_t{999999999999999},
                                 std::int64_t{1} << 51, (std::int64_t{1} << 33) * kMicro - 1}) {
    std::uniform_int_distribution<std::int64_t> micros(-top, top);
    for (int i = 0; i < 20000; ++i) {
      const std::int64_t value = micros(random);
      ASSERT_EQ(moneyMicros(fromMicros(value)), value) << microsText(value);
    }
  }
  EXPECT_EQ(moneyMicros(decimal("0.15")), 150000);
  EXPECT_EQ(moneyMicros(-0.0), 0);
  const double inf = std::numeric_limits<double>::infinity();
  for (const double outside : {std::nan(""), inf, -inf, 0x1p62 / 1e6 * 1.0000001}) {
    EXPECT_FALSE(moneyMicros(outside).has_value()) << outside;
  }
}

TEST(MoneySum, LongSumsAreTheDecimalSum) {
  struct Case {
    const char* name;
    std::int64_t lowMicros;
    std::int64_t highMicros;
    std::int64_t grainMicros;  // every amount is a multiple of it
    int terms;
  };
  const Case cases[] = {
      {"tenths of a strong currency", 1 * kMicro, 50000 * kMicro, 100000, 100000},
      {"thousandths", 1, 2000 * kMicro, 1000, 100000},
      {"millionths", -500 * kMicro, 500 * kMicro, 1, 100000},
      // 10^5 terms of up to 10^15 millionths overflow 64 bits on the way.
      {"nine whole digits and two decimals", 100000000 * kMicro, 999999999990000, 10000,
       100000},
  };
  std::mt19937_64 random(2345);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uniform_int_distribution<std::int64_t> grains(c.lowMicros / c.grainMicros,
                                                       c.highMicros / c.grainMicros);
    MoneySum sum;
    Int128 exact = 0;
    std::vector<std::int64_t> amounts;
    for (int i = 0; i < c.terms; ++i) {
      const std::int64_t amount = grains(random) * c.grainMicros;
      amounts.push_back(amount);
      sum.add(fromMicros(amount));
      exact += amount;
    }
    // The sum is exact however large; paying every amount back leaves exactly 0, and paying
    // all but one leaves exactly that one.
    EXPECT_EQ(sum.value(), nearest(exact));
    for (std::size_t i = 1; i < amounts.size(); ++i) sum.subtract(fromMicros(amounts[i]));
    EXPECT_EQ(sum.value(), fromMicros(amounts.front()));
    sum.subtract(fromMicros(amounts.front()));
    EXPECT_EQ(sum.value(), 0.0);
    EXPECT_FALSE(std::signbit(sum.value()));
  }
}

TEST(MoneySum, LinesAndDifferencesAreExact) {
  struct Case {
    const char* price;
    std::int64_t qty;
    const char* line;
  };
  const Case lines[] = {
      {"0.1", 3, "0.3"},
      {"1.005", 3, "3.015"},
      {"2345.6", 300, "703680"},
      {"999999999.99", 1000, "999999999990"},
      {"-0.35", 7, "-2.45"},
      {"12.5", 0, "0"},
  };
  for (const Case& c : lines) {
    EXPECT_EQ(MoneySum().addTimes(decimal(c.price), c.qty).value(), decimal(c.line))
        << c.price << " x " << c.qty;
  }
  // A price of more than six decimals has no millionths to multiply: the product is cut to them.
  EXPECT_EQ(MoneySum().addTimes(1.0 / 3, 3).value(), 1.0);

  EXPECT_EQ(moneyDifference(2.3, 0.1), 2.2);
  EXPECT_EQ(moneyDifference(0.3, 0.1), decimal("0.2"));
  EXPECT_EQ(moneyDifference(15.35, 15.35), 0.0);
  EXPECT_EQ(moneyDifference(703680, 703677.7), decimal("2.3"));
}

// A price on a half of the currency's last shown decimal (x.xx5, x.xxx5) times 1 to 12 units is
// the decimal product, so it shows as the sum of the same lines shows; the binary product lands
// beside it for about one pair in eighteen (3 × 5.075 above 15.225, shown as 15.23).
TEST(MoneyProduct, PricesOnAHalfTimesOneToTwelveUnitsAreTheDecimalProduct) {
  int binaryMisses = 0;
  for (const std::int64_t unit : {10000, 1000}) {
    for (std::int64_t micros = unit / 2; micros < 2000 * unit; micros += unit) {
      const double price = fromMicros(micros);
      for (std::int64_t qty = 1; qty <= 12; ++qty) {
        ASSERT_EQ(moneyProduct(price, qty), fromMicros(micros * qty))
            << microsText(micros) << " x " << qty;
        if (price * static_cast<double>(qty) != fromMicros(micros * qty)) ++binaryMisses;
      }
    }
  }
  EXPECT_GT(binaryMisses, 0);
  for (const auto& [price, qty, line] : {std::tuple{"5.075", 3, "15.225"},
                                        std::tuple{"5.085", 3, "15.255"},
                                        std::tuple{"10.045", 3, "30.135"},
                                        std::tuple{"5.035", 7, "35.245"},
                                        std::tuple{"0.145", 3, "0.435"},
                                        std::tuple{"0.075", 9, "0.675"}}) {
    EXPECT_EQ(moneyProduct(decimal(price), qty), decimal(line)) << price << " x " << qty;
  }
  // Past millionths, the product is cut to them, as a sum adds it.
  EXPECT_EQ(moneyProduct(1.0 / 3, 3), 1.0);
  EXPECT_EQ(moneyProduct(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(moneyProduct(12.5, 0), 0.0);
}

// An average is the exact quotient rounded once, half to even, at the decimals shown: the
// examples a rep met, quotients on a half of the last decimal (and of the millionth itself), the
// signs and the edges.
TEST(MoneyQuotient, TheExactQuotientRoundedOnceHalfToEven) {
  struct Case {
    const char* amount;
    std::int64_t count;
    int decimals;
    const char* quotient;
  };
  const Case cases[] = {
      {"1000.05", 6, 2, "166.68"},   // 166.675: the binary quotient writes 166.67
      {"2.91", 6, 2, "0.48"},        // 0.485: the binary quotient writes 0.49
      {"2.91", 6, 3, "0.485"},
      {"1000.05", 6, 3, "166.675"},
      {"0.015", 2, 2, "0.01"},       // 0.0075 is no half: up
      {"0.015", 1, 2, "0.02"},       // 0.015 on a half, 1 odd: up to the even 2
      {"0.025", 1, 2, "0.02"},       // 0.025 on a half, 2 even: stays
      {"0.000001", 2, 6, "0"},       // half a millionth rounds to the even millionth
      {"0.000003", 2, 6, "0.000002"},
      {"0.000005", 2, 6, "0.000002"},
      {"10.000007", 7, 6, "1.428572"},
      {"-1000.05", 6, 2, "-166.68"},
      {"-2.91", 6, 2, "-0.48"},
      {"150", 2, 2, "75"},
      {"100", 3, 2, "33.33"},
      {"200", 3, 2, "66.67"},
      {"5", 2, 0, "2"},              // 2.5 at no decimals: the even 2
      {"7", 2, 0, "4"},
      {"5", 2, -3, "2"},             // decimals clamped as the formatter clamps them
      {"0.000005", 2, 9, "0.000002"},
      {"999999999.99", 7, 3, "142857142.856"},
      {"12.5", 0, 2, "0"},           // no orders: no average
      {"12.5", -1, 2, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moneyQuotient(decimal(c.amount), c.count, c.decimals), decimal(c.quotient))
        << c.amount << " / " << c.count << " at " << c.decimals;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(moneyQuotient(std::nan(""), 3, 2)));
  EXPECT_EQ(moneyQuotient(inf, 3, 2), inf);
}

// 6,000 totals from 1,000 on, of cents and of thousandths, over 2 to 12 orders: the quotient
// is the one decimal within half a unit of the exact quotient, the even one at a tie, checked
// as |units × count − total| ≤ count / 2 in units of the last decimal. The binary quotient
// writes a unit off at some of the ties.
TEST(MoneyQuotient, EveryTotalOverTwoToTwelveOrdersIsTheNearestDecimal) {
  for (const int decimals : {2, 3}) {
    const std::int64_t unit = decimals == 2 ? 10000 : 1000;  // millionths of the last decimal
    int ties = 0;
    int binaryMisses = 0;
    for (std::int64_t total = 1000 * kMicro; total < 1000 * kMicro + 6000 * unit; total += unit) {
      for (std::int64_t count = 2; count <= 12; ++count) {
        const double average = moneyQuotient(fromMicros(total), count, decimals);
        const auto micros = moneyMicros(average);
        ASSERT_TRUE(micros.has_value());
        ASSERT_EQ(fromMicros(*micros), average);
        ASSERT_EQ(*micros % unit, 0) << microsText(total) << " / " << count;
        const std::int64_t units = *micros / unit;
        const std::int64_t off = std::llabs(units * count * unit - total) / unit;
        ASSERT_LE(2 * off, count) << microsText(total) << " / " << count;
        if (2 * off != count) continue;
        ++ties;
        ASSERT_EQ(units % 2, 0) << microsText(total) << " / " << count << ": a tie goes to even";
        const double binary = fromMicros(total) / static_cast<double>(count);
        if (formatNumber(binary, decimals) != formatNumber(average, decimals)) ++binaryMisses;
      }
    }
    EXPECT_GT(ties, 1000) << decimals;
    EXPECT_GT(binaryMisses, 0) << decimals;
  }
}

TEST(MoneySum, AmountsWithoutMillionthsStillShow) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(MoneySum().add(1.5).add(std::nan("")).value()));
  EXPECT_EQ(MoneySum().add(1.5).add(inf).value(), inf);
  EXPECT_EQ(MoneySum().addTimes(inf, 2).value(), inf);
  // Beyond 2^62 millionths the amount is added as a double beside the exact part.
  EXPECT_EQ(MoneySum().add(1e13).add(0.25).value(), 1e13 + 0.25);
}

}  // namespace
}  // namespace dz::model
