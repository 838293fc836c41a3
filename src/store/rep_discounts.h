#pragma once
// The discount the rep gave on each order placed, edited or written off on this device, in the
// local table `order_rep_discounts`. An order's stored discount is net − total, so it also holds
// the cash-rounding remainder; this record keeps the rep's own part apart, so that an edit
// starts from it. A write-off's record also keeps the net and total the write-off left. It stays
// on the device (the platform knows only the stored discount) and is only a hint: its reader
// checks it against the stored amounts (model::repDiscountOf).
#include <optional>
#include <string>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"
#include "model/cash_rounding.h"
#include "model/domain_types.h"

namespace dz::store {

// Records `discount` as the rep's discount on `orderId`, with the amounts of the write-off that
// gave it if one did, replacing any earlier record, inside the caller's write transaction. A
// negative, NaN or infinite discount is recorded as 0; write-off amounts that are not finite
// are left out.
void recordRepDiscount(engine::Transaction& transaction, const std::string& orderId,
                       double discount, std::optional<model::OrderAmounts> writeOff = std::nullopt);

// The rep's discount recorded for `orderId`, or nullopt when this device recorded none. A read;
// runs on any context and fails only with the engine's errors.
std::optional<model::RecordedRepDiscount> readRepDiscount(engine::ConnectionContext& context,
                                                          const std::string& orderId);

// The rep's discount on `order` under the current tenant's rounding (model::repDiscountOf),
// trusting `recorded` where the order's amounts bear it out; nullopt when the order's amounts
// cannot be read (Order::total). Main executor only, as the order's prices and the tenant
// settings are.
std::optional<double> repDiscountOn(const model::Order& order,
                                    const std::optional<model::RecordedRepDiscount>& recorded);

}  // namespace dz::store
