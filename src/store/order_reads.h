#pragma once
// Reading orders back: every order joined with its items (the list the application mirrors and
// watches), and one order as a domain value.
#include <optional>
#include <string>
#include <vector>

#include "engine/db/connection_context.h"
#include "model/domain_types.h"
#include "store/ledger_rows.h"

namespace dz::store {

// Every order joined with its items: one row per item, and one row with NULL item columns for an
// order without items; newest order date first, ties by order id descending. No parameters.
// Its tables are commerce_orders and commerce_order_items.
extern const char* const kOrdersSql;

// The rows of kOrdersSql. A NULL order id fails the whole read with the cursor's error; engine
// failures pass through.
std::vector<OrderLineRow> loadOrders(engine::ConnectionContext& context);

// Order `orderId` with its items, or nullopt when there is no such order. `number` is "ORD-" and
// the server's number, or "" (and `pending` true) while the order has none; an unknown status
// reads as pending, any fulfilment mode but "delivery" as van. Items come in the order the rows
// arrive; the row of an order without items adds none.
std::optional<model::Order> loadOrder(engine::ConnectionContext& context,
                                      const std::string& orderId);

// The order fields of `head` (one row of the order) without its items: `number` as given,
// `pending` while the server has not numbered it, `unknownStatus` when its status text is not
// one of ours, any fulfilment mode but "delivery" as van; unreadable as `head` is (the caller
// adds the flags of the order's other rows).
model::Order orderFromHeadRow(const OrderLineRow& head, std::string number,
                              model::OrderStatus unknownStatus);

// The item `row` carries: none when the row has no product, or no quantity and nothing
// unreadable; an unreadable item (OrderItem::unreadable) when its quantity or price cannot be
// read, so the order keeps the line without a figure for it.
std::optional<model::OrderItem> orderItemFromRow(const OrderLineRow& row);

}  // namespace dz::store
