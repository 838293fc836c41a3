#pragma once
// Exact sums, products and differences of money. An amount is a double that stands for a decimal
// of at most six places in the tenant's currency. Adding such doubles one after another leaves an
// error that grows with everything added, not with the result: a customer who bought for
// millions and paid it down owes 2.30 and reads 2.2999999960, a step off any rounding that
// follows. MoneySum adds each amount as a whole number of millionths instead and turns the total
// back into a double once, so a sum of amounts on a step is on that step and a settled account
// is exactly 0. A line's amount and the difference of two amounts are formed the same way, so
// that a figure shown beside a sum is the same decimal the sum holds.
// Plain values and pure functions; safe from any thread.
#include <cstdint>
#include <optional>

namespace dz::model {

// The whole number of millionths `amount` stands for: exact for the double nearest any decimal
// of at most six places up to 2^33 of the currency (about 8.6·10^9; a tenant's nine whole digits
// sit well inside), past which two millionths may share one double. Larger amounts give the
// millionths nearest the double; NaN, infinities and amounts of 2^62 millionths or more give
// nullopt.
std::optional<std::int64_t> moneyMicros(double amount);

// A running sum of money, exact to the millionth. The millionths are held in 128 bits, so no
// history overflows them (10^5 amounts of 10^15 millionths each are 10^20). An amount that has
// no millionths (NaN, infinite, or beyond moneyMicros' range) is added as a double beside them,
// so a NaN or an infinity still shows in the value as it would in a plain sum.
class MoneySum {
 public:
  MoneySum() = default;

  MoneySum& add(double amount);
  MoneySum& subtract(double amount);
  // Adds qty × price: exactly when the price is the double of a whole number of millionths (every
  // price a rep types or a tenant syncs), otherwise the binary product cut to millionths.
  MoneySum& addTimes(double price, std::int64_t qty);

  // The sum as the double nearest its decimal (exact to the millionth up to 2^33 of the
  // currency, as moneyMicros).
  double value() const;

 private:
  __extension__ using Micros = __int128;
  Micros micros_ = 0;
  double outside_ = 0;  // amounts without millionths, summed as doubles
};

// price × qty exact to the millionth, as MoneySum::addTimes adds it: the amount of a line. The
// binary product lands a unit in its last place off the decimal and may then format a unit off
// at the currency's decimals (3 × 5.075 would show 15.23 where the decimal 15.225 shows 15.22).
double moneyProduct(double price, std::int64_t qty);

// a − b exact to the millionth: two amounts on a step differ by an amount on that step
// (2.3 − 0.1 is 2.2, never 2.1999999999999997).
double moneyDifference(double a, double b);

// amount ÷ count, formed from the amount's whole millionths and rounded once, half to even, to
// `decimals` fraction digits (clamped to 0...6, as formatNumber clamps them): the double nearest
// that decimal, which formatNumber at the same decimals writes unchanged. The binary quotient
// lands a unit in its last place either side of a half and formats a unit off (1,000.05 ÷ 6 is
// the decimal 166.675, written 166.68, where the double quotient writes 166.67), and rounding it
// to millionths first would round twice. At six decimals a quotient on half a millionth rounds
// to the even millionth. 0 when `count` is not above 0; an amount without millionths (NaN,
// infinite, beyond moneyMicros' range) gives its binary quotient.
double moneyQuotient(double amount, std::int64_t count, int decimals);

}  // namespace dz::model
