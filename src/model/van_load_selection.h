#pragma once
// The rules of loading deferred (delivery) orders onto a van: which orders may still be
// loaded, which are loaded onto a van, what a set of orders needs, and which orders the stock
// actually moved to the van can serve, oldest first. Pure functions over Order values; safe
// from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"
#include "model/unicode_text.h"

namespace dz::model {

// Quantities by product id.
using ProductQuantities = TextMap<std::int64_t>;

// In the given order, the orders with fulfilment mode delivery, status confirmed or pending,
// and no (or an empty) loaded location.
std::vector<Order> loadableDeliveryOrders(const std::vector<Order>& orders);

// In the given order, the orders whose loaded location is present and equals `locationId`.
// Empty for an empty location id.
std::vector<Order> ordersLoadedOnto(const std::vector<Order>& orders, std::string_view locationId);

// The sum of item quantities per product over all items of all the orders.
ProductQuantities totalQuantitiesByProduct(const std::vector<Order>& orders);

// Stable sort by date, then by id, both compared as texts (day texts and UUIDv7 ids therefore
// sort chronologically).
void sortOrdersInPlace(std::vector<Order>& orders);

// The ids of the orders that `stock` can serve, chosen greedily oldest first (sortOrdersInPlace
// order): an order is taken when every product it needs is available in what remains (a
// product missing from `stock` has 0), and its needs are then subtracted; an order that does
// not fit is skipped without stopping later ones.
TextSet selectOrdersFittingStock(const std::vector<Order>& orders, const ProductQuantities& stock);

}  // namespace dz::model
