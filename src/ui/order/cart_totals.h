#pragma once
// The running totals of a cart as its footer shows them. Pure functions over values the caller
// reads from the cart; main executor only for the overload that reads the catalogue registry.
#include <cstdint>
#include <vector>

#include "model/tenant_settings.h"
#include "store/cart_backend.h"

namespace dz::ui {

// One cart line priced: the catalogue price (0 for a product not in the catalogue), the line's
// own price and its quantity.
struct PricedCartLine {
  double catalog = 0;
  double effective = 0;
  std::int64_t qty = 0;
};

// All amounts in currency units.
struct CartTotals {
  double gross = 0;       // Σ max(catalog, effective) × qty
  double perLine = 0;     // Σ max(catalog − effective, 0) × qty: the item discounts
  double net = 0;         // gross − perLine
  double orderLevel = 0;  // net − total: the order discount applied, rounding remainder included
  double pooled = 0;      // perLine + orderLevel
  double total = 0;       // what the customer pays

  friend bool operator==(const CartTotals&, const CartTotals&) = default;
};

// The totals of `lines` with the order `discount` (negative or NaN counts as 0) under the
// tenant's cash rounding. The total is never negative and never above the net rounded down to
// the cash step, whatever the rounding direction; the difference shows as order discount. These
// are the placement's own totals (state::placementTotals), so the footer shows what will be
// charged.
CartTotals cartTotals(const std::vector<PricedCartLine>& lines, double discount,
                      const model::TenantSettings& tenant);

// The lines of `cart` priced from the catalogue registry (main executor only).
std::vector<PricedCartLine> pricedLines(const store::CartBackend& cart);

// The number of units in the cart: the sum of the lines' quantities, held at the 64-bit range's
// end when the sum would pass it.
std::int64_t totalQuantity(const std::vector<store::CartLine>& lines);

}  // namespace dz::ui
