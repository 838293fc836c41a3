/*
 * Derives a line's amounts in order, each step using earlier results.
 */
#include "model/line_amounts.h"

#include <algorithm>

#include "model/money_sum.h"

namespace dz::model {

LineAmounts lineAmounts(double listPrice, double unitPrice, std::int64_t qty) {
  LineAmounts line;
  line.price = std::max(listPrice, unitPrice);
  line.gross = moneyProduct(line.price, qty);
  // List 12.345, unit 11.115, quantity 5: 1.23 × 5 = 6.15. A raised price gives 0.
  line.discount = moneyProduct(std::max(moneyDifference(listPrice, unitPrice), 0.0), qty);
  line.net = moneyDifference(line.gross, line.discount);
  return line;
}

}  // namespace dz::model
