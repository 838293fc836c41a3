#pragma once
// The amounts of one priced line of a cart or an order: its quantity at its catalogue (list)
// price and at the unit price charged. A unit price above the list price counts in full; one
// below it shows the list price with the difference as the line's own discount. Every amount is
// exact to the millionth (money_sum.h), so the cart's line, the receipt's line and the totals
// that sum them are the same decimals. Pure function; safe from any thread.
#include <cstdint>

namespace dz::model {

struct LineAmounts {
  double price = 0;     // max(list, unit): the price the line is shown at on paper
  double gross = 0;     // price × qty, before the line's own discount
  double discount = 0;  // max(list − unit, 0) × qty: the line's item discount
  double net = 0;       // gross − discount: unit × qty, what the line charges

  friend bool operator==(const LineAmounts&, const LineAmounts&) = default;
};

LineAmounts lineAmounts(double listPrice, double unitPrice, std::int64_t qty);

}  // namespace dz::model
