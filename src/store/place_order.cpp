/*
 * Writes a new order as a sequence of steps on one transaction held by the caller. placeOrder sets
 * the sequence, and the row, item and line source steps are functions of their own that can also
 * be called alone. None of them catches an error, so a failure in a late step passes straight to
 * the caller, whose rollback has to undo the earlier ones.
 */
#include "store/place_order.h"

#include <cstdint>

#include "model/identifiers.h"
#include "store/rep_discounts.h"
#include "store/sale_plan.h"

namespace dz::store {

void placeOrder(engine::Transaction& transaction, const NewOrder& order) {
  insertOrderRow(transaction, order);
  insertOrderItems(transaction, order.orderId, order.items);
  rewriteOrderLineSources(transaction, order.orderId, order.lineSources);
  // Tests whether a discount is present, not its value, so a discount of 0 is still recorded.
  if (order.repDiscount) recordRepDiscount(transaction, order.orderId, *order.repDiscount);
  applySalePlan(transaction, order.salePlans, order.createdBy);
  // The carts table keys its rows by shop, and the order's customer id is that key. Carts of other
  // customers stay.
  transaction.execute("DELETE FROM carts WHERE shop_id = ?", {order.customerId});
}

void insertOrderRow(engine::Transaction& transaction, const NewOrder& order,
                    const std::optional<std::string>& supersedesOrderId) {
  // `paid` is bound as the integer 1 or 0. The closing nullopt is the delivery date, which stays
  // NULL even for a delivery order.
  transaction.execute(
      "INSERT INTO commerce_orders\n"
      "    (id, customer_id, order_date, status, paid, discount, note, created_by,\n"
      "     supersedes_order_id, fulfillment_mode, delivery_date)\n"
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {order.orderId, order.customerId, order.orderDate, order.status,
       std::int64_t{order.paid ? 1 : 0}, order.discount, order.note, order.createdBy,
       supersedesOrderId, std::string(order.fulfillmentMode == "delivery" ? "delivery" : "van"),
       std::nullopt});
}

void insertOrderItems(engine::Transaction& transaction, const std::string& orderId,
                      const std::vector<OrderItemWrite>& items) {
  for (const OrderItemWrite& item : items) {
    transaction.execute(
        "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price, note) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {model::uuidV7String(), orderId, item.productId, item.qty, item.unitPrice, item.note});
  }
}

void rewriteOrderLineSources(engine::Transaction& transaction, const std::string& orderId,
                             const ProductLocations& sources) {
  // Clearing first lets the same function serve a new order, where nothing is deleted, and an
  // existing one, where a product missing from `sources` must lose its old row.
  transaction.execute("DELETE FROM order_line_sources WHERE order_id = ?", {orderId});
  for (const auto& [productId, locationId] : sources) {
    // An empty location means that no source was chosen, so the product gets no row at all.
    if (locationId.empty()) continue;
    transaction.execute(
        "INSERT INTO order_line_sources (id, order_id, product_id, location_id)\n"
        "VALUES (?, ?, ?, ?)",
        {model::uuidV7String(), orderId, productId, locationId});
  }
}

}  // namespace dz::store
