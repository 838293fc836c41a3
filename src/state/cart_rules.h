#pragma once
// The rules of the cart that need no app state: the last price a customer paid for each
// product, the price a new cart line starts at, the lines the cart pane lists and the order
// dates a rep may choose. Pure functions (the catalogue registry is not read); safe from any
// thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "store/cart_backend.h"

namespace dz::state {

// Product id → the unit price of the product in the customer's latest "delivered" or
// "confirmed" order that gives one: orders newest date first (dates compared as text, the
// greater id first on one date); in each, only the first item of the product counts, and an
// item without a unit price passes on to the next order. Products never sold at a price are
// absent, and so is a product whose item that would count cannot be read (OrderItem::unreadable):
// its last price is unknown, and no older price stands in for it. `orders` are one customer's.
std::map<std::string, double> lastSoldPrices(const std::vector<model::Order>& orders);

// The unit price a line new to a customer's cart starts at: the last sold price, raised to the
// product's minimum when it is at or below it; the list price when the customer never bought
// the product at a price. The caller makes it an override only when it differs from `list`.
double newLinePrice(double list, std::optional<double> lastSold, std::optional<double> minimum);

// The lines of a cart with a quantity of at least 1, by product id ascending.
std::vector<store::CartLine> sortedCartLines(const std::map<std::string, std::int64_t>& cart);

// `day` held within 30 days of `today` either way, comparing day texts as text (so the empty
// text becomes the earliest day allowed). Days are counted in `timeZone`.
std::string clampOrderDate(const std::string& day, const std::string& today,
                           std::string_view timeZone);

}  // namespace dz::state
