#include "model/money_sum.h"

#include <cmath>

namespace dz::model {

namespace {

double fromMicros(std::int64_t micros) { return static_cast<double>(micros) / 1000000; }

}  // namespace

std::optional<std::int64_t> moneyMicros(double amount) {
  const double scaled = amount * 1000000;
  if (!(std::fabs(scaled) < 0x1p62)) return std::nullopt;  // NaN and infinities fail too
  const std::int64_t nearest = std::llround(scaled);
  // Below 2^50 millionths the product errs by less than a quarter, so the nearest integer is
  // the decimal's. Above, the product's error nears half a millionth and may land on the half
  // beside it: the millionths whose double the amount is are then one of the neighbours.
  if (std::fabs(scaled) < 0x1p50 || fromMicros(nearest) == amount) return nearest;
  for (const std::int64_t candidate : {nearest - 1, nearest + 1}) {
    if (fromMicros(candidate) == amount) return candidate;
  }
  return nearest;
}

MoneySum& MoneySum::add(double amount) {
  if (const auto micros = moneyMicros(amount)) {
    micros_ += *micros;
  } else {
    outside_ += amount;
  }
  return *this;
}

MoneySum& MoneySum::subtract(double amount) { return add(-amount); }

MoneySum& MoneySum::addTimes(double price, std::int64_t qty) {
  if (const auto micros = moneyMicros(price); micros && fromMicros(*micros) == price) {
    micros_ += static_cast<Micros>(*micros) * qty;
    return *this;
  }
  return add(price * static_cast<double>(qty));
}

double MoneySum::value() const {
  // The conversion rounds to the nearest double once; below 2^53 it is exact, and the division
  // then gives the double nearest the decimal.
  const double sum = static_cast<double>(micros_) / 1000000;
  return outside_ == 0 ? sum : sum + outside_;
}

double moneyProduct(double price, std::int64_t qty) {
  return MoneySum().addTimes(price, qty).value();
}

double moneyDifference(double a, double b) { return MoneySum().add(a).subtract(b).value(); }

double moneyQuotient(double amount, std::int64_t count, int decimals) {
  if (count <= 0) return 0;
  const auto micros = moneyMicros(amount);
  if (!micros) return amount / static_cast<double>(count);
  __extension__ using Wide = __int128;
  // The millionths of one unit of the last decimal kept.
  Wide step = 1;
  for (int d = decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals); d < 6; ++d) step *= 10;
  const Wide divisor = step * count;
  const Wide magnitude = *micros < 0 ? -Wide{*micros} : Wide{*micros};
  Wide units = magnitude / divisor;
  const Wide rest = magnitude % divisor;
  if (2 * rest > divisor || (2 * rest == divisor && units % 2 == 1)) ++units;
  const Wide rounded = units * step;
  // Below 2^53 millionths the conversion is exact, and the division gives the double nearest
  // the decimal.
  return static_cast<double>(*micros < 0 ? -rounded : rounded) / 1000000;
}

}  // namespace dz::model
