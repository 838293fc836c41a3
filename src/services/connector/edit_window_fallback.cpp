/*
 * Reads an order, checks that it may be replaced, and hands a filled-in copy to the store to
 * write. Three reads run in turn before the write transaction: the order row, a look for a
 * successor, then the lines. An unsuitable result from one of them ends the run with nothing
 * written. The copy must have its id and lines filled in before supersedeOrder gets it.
 */
#include "services/connector/edit_window_fallback.h"

#include <optional>
#include <vector>

#include "engine/db/sql_cursor.h"
#include "model/identifiers.h"
#include "store/supersede_order.h"

namespace dz::services::connector {

namespace {

using boost::asio::awaitable;

constexpr const char* kOldOrderSql =
    "SELECT customer_id, paid, discount, note, created_by, status, order_date,\n"
    "       COALESCE(fulfillment_mode, 'van') AS fulfillment_mode\n"
    "FROM commerce_orders WHERE id = ?";
constexpr const char* kSupersededSql =
    "SELECT 1 FROM commerce_orders WHERE supersedes_order_id = ? LIMIT 1";
constexpr const char* kItemsSql =
    "SELECT product_id, quantity, unit_price, note FROM commerce_order_items WHERE order_id = ?";

// A NULL paid reads as unpaid and a NULL mode as "van". The delivery date is not selected, so the
// copy does not carry it over.
store::SupersedingOrder readOldOrder(const engine::SqlCursor& c) {
  store::SupersedingOrder order;
  order.customerId = c.getStringOptional("customer_id").value_or("");
  order.paid = c.getInt64Optional("paid").value_or(0) != 0;
  order.discount = c.getDoubleOptional("discount").value_or(0);
  order.note = c.getStringOptional("note").value_or("");
  order.createdBy = c.getStringOptional("created_by").value_or("");
  order.status = c.getStringOptional("status").value_or("confirmed");
  order.orderDate = c.getStringOptional("order_date").value_or("");
  order.fulfillmentMode = c.getStringOptional("fulfillment_mode").value_or("van");
  return order;
}

store::OrderItemWrite readOrderItem(const engine::SqlCursor& c) {
  return store::OrderItemWrite{c.getString("product_id"), c.getInt64("quantity"),
                               c.getDoubleOptional("unit_price").value_or(0),
                               c.getStringOptional("note").value_or("")};
}

}  // namespace

awaitable<void> cancelAndSupersede(const std::string& orderId,
                                   engine::DarireruDatabaseProtocol& database) {
  engine::SqlParameters byId{orderId};
  auto order = co_await database.getOptional(kOldOrderSql, std::move(byId), &readOldOrder);
  if (!order || order->status == "cancelled") co_return;
  engine::SqlParameters supersededId{orderId};
  const auto superseded = co_await database.getOptional(
      kSupersededSql, std::move(supersededId), [](const engine::SqlCursor&) { return true; });
  // An order can have a successor while its own status is still "confirmed", so the status check
  // above does not cover this case.
  if (superseded) co_return;
  engine::SqlParameters ofOrder{orderId};
  order->items = co_await database.getAll(kItemsSql, std::move(ofOrder), &readOrderItem);
  if (order->items.empty()) co_return;

  // The replacement needs its own id because the old row stays, cancelled. The copied status is
  // overwritten, so a pending order also comes back as "confirmed".
  order->orderId = model::uuidV7String();
  order->status = "confirmed";
  co_await database.writeTransaction([&](engine::Transaction& transaction) {
    store::supersedeOrder(transaction, orderId, *order);
  });
}

}  // namespace dz::services::connector
