#pragma once
// A customer's statement, built from the customer's orders and payments as the app state's
// per-customer lists hold them: the dated lines with the running balance after each, the
// balance owed, and the age of its unpaid part. Computed in memory; nothing is stored.
#include <optional>
#include <vector>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "model/ledger.h"
#include "store/write_inputs.h"

namespace dz::state {

// An order's amount, Order::total, as every screen and paper shows it and every balance sums it;
// nullopt when the order has none to show: the store read one of its amounts or quantities as
// unreadable (Order::unreadable), an item without its own price sells a product whose price is
// unreadable, or a price, a line or the total is not an amount of money (model::isMoneyAmount:
// an infinity, a NaN, 1e300, a billion units at 100,000). Reads the catalogue registry for the
// prices of items without their own, so it runs on the main executor.
std::optional<double> ledgerAmount(const model::Order& order);
// A payment's amount; nullopt when the store read it as unreadable or it is not an amount.
std::optional<double> ledgerAmount(const model::Payment& payment);

// The items of an order once `lines` are written as its lines, as the store reads them back:
// each line's product, quantity, unit price and note.
std::vector<model::OrderItem> writtenItems(const std::vector<store::OrderItemWrite>& lines);

// The ledger of one customer. Lines: every "delivered" or "confirmed" order (its total after
// the clamped discount, its number, its units) and every payment; newest day first, payments
// above orders on one day, otherwise in the given order. balAfter counts oldest day first,
// orders before payments on one day. Ageing applies the sum of the payments to the orders
// oldest day first and puts what is left of each order in the bucket of its age on `now`
// (days in the device's zone, rounded half away from zero): ≤ 30 (future dates included),
// 31–60, 61–90, > 90. Every balance and bucket is summed exactly to the millionth
// (model::MoneySum), however long the history. Each line gets a fresh id.
//
// nullopt when one of those orders or payments is corrupt (ledgerAmount), or when a running
// balance passes what a sum of money holds (model::isMoneyAmount): the customer's figures are
// then refused, never shown, since any figure made of the amount would be wrong.
//
// The device's zone is read once per call, so a zone changed since the last ledger counts from
// the next one. Reads the catalogue registry like ledgerAmount: main executor only.
std::optional<model::Ledger> buildCustomerLedger(const std::vector<model::Order>& orders,
                                                 const std::vector<model::Payment>& payments,
                                                 model::Instant now = model::currentInstant());

}  // namespace dz::state
