/*
 * Turns the flat rows of an order-and-items join into domain orders. Both queries share one select
 * list, so a single row reader, OrderLineRow::fromCursor, serves the list and the single order.
 * loadOrder folds the rows of one id: the first supplies the order fields through
 * orderFromHeadRow, then every row is offered to orderItemFromRow for its item. loadOrders stops
 * at the rows and returns them ungrouped.
 */
#include "store/order_reads.h"

#include <utility>

namespace dz::store {
namespace {

// The columns and join shared by the list and the single-order query.
#define DZ_ORDER_ROWS_SELECT                                                                  \
  "SELECT o.id AS order_id, o.customer_id, o.order_date, o.status, o.paid, o.number,\n"       \
  "       o.created_by, o.created_at, o.discount, o.supersedes_order_id,\n"                   \
  "       o.fulfillment_mode, o.delivery_date, o.loaded_location_id, o.note AS order_note,\n" \
  "       oi.product_id AS product_id, oi.quantity AS qty, oi.unit_price AS unit_price,\n"    \
  "       oi.note AS item_note\n"                                                             \
  "FROM commerce_orders o\n"                                                                  \
  "LEFT JOIN commerce_order_items oi ON oi.order_id = o.id\n"

constexpr const char* kOrderSql = DZ_ORDER_ROWS_SELECT "WHERE o.id = ?";

// `rows` must not be empty, because front() on an empty vector is undefined; loadOrder returns
// before the call in that case. The join repeats the order columns on each row, so the first one
// can stand for the order.
model::Order orderFromRows(const std::vector<OrderLineRow>& rows) {
  const OrderLineRow& head = rows.front();
  model::Order order = orderFromHeadRow(
      head, head.number ? "ORD-" + std::to_string(*head.number) : std::string(),
      model::OrderStatus::pending);
  for (const OrderLineRow& row : rows) {
    // The flags are OR-ed, so one unreadable row marks the whole order, even when that row yields
    // no item.
    order.unreadable = order.unreadable || row.unreadable;
    if (const auto item = orderItemFromRow(row)) order.items.push_back(*item);
  }
  return order;
}

}  // namespace

// The id after the date keeps the rows of one order adjacent when several orders share a day.
const char* const kOrdersSql = DZ_ORDER_ROWS_SELECT "ORDER BY o.order_date DESC, o.id DESC";

#undef DZ_ORDER_ROWS_SELECT

std::vector<OrderLineRow> loadOrders(engine::ConnectionContext& context) {
  return context.getAll(kOrdersSql, &OrderLineRow::fromCursor);
}

std::optional<model::Order> loadOrder(engine::ConnectionContext& context,
                                      const std::string& orderId) {
  const auto rows = context.getAll(kOrderSql, {orderId}, &OrderLineRow::fromCursor);
  if (rows.empty()) return std::nullopt;
  return orderFromRows(rows);
}

std::optional<model::OrderItem> orderItemFromRow(const OrderLineRow& row) {
  if (!row.productId) return std::nullopt;
  // Tested before the quantity: a line whose quantity could not be read may have none, and the
  // check below would drop it. Quantity and price keep the type's defaults here.
  if (row.itemUnreadable) {
    return model::OrderItem{
        .productId = *row.productId, .note = row.itemNote, .unreadable = true};
  }
  if (!row.qty) return std::nullopt;
  return model::OrderItem{*row.productId, *row.qty, row.unitPrice, row.itemNote};
}

model::Order orderFromHeadRow(const OrderLineRow& head, std::string number,
                              model::OrderStatus unknownStatus) {
  model::Order order;
  order.id = head.orderId;
  order.number = std::move(number);
  order.date = head.date;
  order.status = model::parseOrderStatus(head.status).value_or(unknownStatus);
  order.paid = head.paid;
  order.customerId = head.customerId;
  // Follows the row's own number, not the `number` argument, so the text a caller passes cannot
  // change it. It is also separate from a status of pending.
  order.pending = !head.number.has_value();
  order.createdBy = head.createdBy;
  order.createdAt = head.createdAt;
  order.discount = head.discount;
  order.supersedesOrderId = head.supersedesOrderId;
  order.fulfillmentMode = head.fulfillmentMode == "delivery" ? model::FulfillmentMode::delivery
                                                             : model::FulfillmentMode::van;
  order.deliveryDate = head.deliveryDate;
  order.loadedLocationId = head.loadedLocationId;
  order.note = head.note;
  order.unreadable = head.unreadable;
  return order;
}

}  // namespace dz::store
