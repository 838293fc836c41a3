#pragma once
// The discount the rep gave on each order placed or edited on this device, in the local table
// `order_rep_discounts`. An order's stored discount is net − total, so it also holds the cash-
// rounding remainder; this record keeps the rep's own part apart, so that an edit starts from
// it. It stays on the device (the platform knows only the stored discount) and is only a hint:
// its reader checks it against the stored amounts (model::repDiscountOf).
#include <optional>
#include <string>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

// Records `discount` as the rep's discount on `orderId`, replacing any earlier record, inside
// the caller's write transaction. A negative, NaN or infinite discount is recorded as 0.
void recordRepDiscount(engine::Transaction& transaction, const std::string& orderId,
                       double discount);

// The rep's discount recorded for `orderId`, or nullopt when this device recorded none. A read;
// runs on any context and fails only with the engine's errors.
std::optional<double> readRepDiscount(engine::ConnectionContext& context,
                                      const std::string& orderId);

}  // namespace dz::store
