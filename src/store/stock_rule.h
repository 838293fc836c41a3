#pragma once
// The stock rule: whether an order takes its goods out of stock when it is written.
#include <string_view>

namespace dz::store {

// True when an order with this status and fulfilment mode consumes stock: "delivered" in any
// mode, or "confirmed" in any mode other than exactly "delivery" (an unknown mode counts as
// "van"). Drafts ("pending"), "cancelled" orders and unknown statuses never do. Comparisons are
// exact and case-sensitive. Pure; safe from any thread.
bool isDeliveredOrConfirmedVan(std::string_view status, std::string_view fulfillmentMode);

}  // namespace dz::store
