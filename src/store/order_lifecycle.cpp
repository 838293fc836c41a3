/*
 * Moves an order between statuses and lets its goods leave or return to stock at the matching
 * step. Each status change reads the order first, returns quietly if the old status does not allow
 * the step, writes the row, and then decides whether the sale plan still has to be applied. Two
 * questions steer the writes: isPendingCreate chooses whether the uploader gets a mark or, on
 * cancelling, whether the rows are deleted, and holdsSaleStock keeps goods from being taken twice.
 * The stock work itself is done by applySalePlan and reverseOrderSale.
 */
#include "store/order_lifecycle.h"

#include <optional>
#include <utility>

#include "store/pending_create.h"
#include "store/sale_plan.h"
#include "store/sale_reversal.h"
#include "store/stock_rule.h"

namespace dz::store {
namespace {

using engine::SqlCursor;

struct OrderState {
  std::string status;
  std::string fulfillmentMode;
};

std::optional<OrderState> readOrderState(engine::Transaction& transaction,
                                         const std::string& orderId) {
  return transaction.getOptional(
      "SELECT status, COALESCE(fulfillment_mode, 'van') AS fulfillment_mode FROM commerce_orders "
      "WHERE id = ?",
      {orderId}, [](const SqlCursor& c) {
        // A NULL status becomes an empty text, which matches none of the statuses the callers
        // accept, so such an order is left alone. A NULL mode counts as "van", which means its
        // stock is taken on confirming.
        return OrderState{c.getStringOptional("status").value_or(std::string()),
                          c.getStringOptional("fulfillment_mode").value_or(std::string("van"))};
      });
}

std::string readCreatedBy(engine::Transaction& transaction, const std::string& orderId) {
  const auto createdBy = transaction.getOptional(
      "SELECT COALESCE(created_by, '') AS created_by FROM commerce_orders WHERE id = ?", {orderId},
      [](const SqlCursor& c) { return c.getStringOptional("created_by").value_or(std::string()); });
  return createdBy.value_or(std::string());
}

void applyOrderPlan(engine::Transaction& transaction, const std::string& orderId,
                    const std::vector<SaleLinePlan>& plan) {
  // An order without a plan still changes status; it just takes no stock, and the created-by
  // lookup is skipped.
  if (plan.empty()) return;
  applySalePlan(transaction, plan, readCreatedBy(transaction, orderId));
}

}  // namespace

void setOrderStatus(engine::Transaction& transaction, const std::string& orderId,
                    const std::vector<SaleLinePlan>& plan) {
  const auto order = readOrderState(transaction, orderId);
  if (!order || order->status != "pending") return;

  const std::string confirmed = "confirmed";
  if (isPendingCreate(transaction, orderId)) {
    transaction.execute("UPDATE commerce_orders SET status = ? WHERE id = ?", {confirmed, orderId});
  } else {
    transaction.execute(
        "UPDATE commerce_orders SET status = ?, lifecycle_op = 'confirm' WHERE id = ?",
        {confirmed, orderId});
  }
  // The new status is tested here, not the one read above: "confirmed" with mode "van" takes the
  // goods now, while "confirmed" with mode "delivery" leaves them for markOrderDelivered.
  if (isDeliveredOrConfirmedVan(confirmed, order->fulfillmentMode) &&
      !holdsSaleStock(transaction, orderId)) {
    applyOrderPlan(transaction, orderId, plan);
  }
}

void markOrderDelivered(engine::Transaction& transaction, const std::string& orderId,
                        const std::string& deliveryDate, const std::vector<SaleLinePlan>& plan) {
  // Must be read before the update below, because the stock decision at the end depends on the
  // status the order had before it became "delivered".
  const auto order = readOrderState(transaction, orderId);
  if (!order || (order->status != "pending" && order->status != "confirmed")) return;

  const std::string delivered = "delivered";
  if (isPendingCreate(transaction, orderId)) {
    transaction.execute(
        "UPDATE commerce_orders\n"
        "SET status = ?, delivery_date = ?, loaded_location_id = NULL,\n"
        "    manifest_op = NULL, lifecycle_op = NULL\n"
        "WHERE id = ?",
        {delivered, deliveryDate, orderId});
  } else {
    // The column holds a single mark, so "deliver" replaces a "confirm" that setOrderStatus may
    // have left there.
    transaction.execute(
        "UPDATE commerce_orders\n"
        "SET status = ?, delivery_date = ?, loaded_location_id = NULL,\n"
        "    manifest_op = NULL, lifecycle_op = 'deliver'\n"
        "WHERE id = ?",
        {delivered, deliveryDate, orderId});
  }
  // The goods leave stock with the delivery only when the order's earlier status did not
  // already take them: a confirmed van order consumed its stock when it was confirmed or
  // placed, while a draft (in either mode) and a confirmed delivery order hold none yet,
  // unless it replaced an order that had consumed them.
  if (!isDeliveredOrConfirmedVan(order->status, order->fulfillmentMode) &&
      !holdsSaleStock(transaction, orderId)) {
    applyOrderPlan(transaction, orderId, plan);
  }
}

void unloadOrder(engine::Transaction& transaction, const std::vector<std::string>& orderIds) {
  for (const std::string& orderId : orderIds) {
    // Asked anew for each order, since one list can mix orders still waiting in the queue with
    // uploaded ones.
    if (isPendingCreate(transaction, orderId)) {
      transaction.execute("UPDATE commerce_orders SET loaded_location_id = NULL WHERE id = ?",
                          {orderId});
    } else {
      transaction.execute(
          "UPDATE commerce_orders SET loaded_location_id = NULL, manifest_op = 'unload' WHERE id "
          "= ?",
          {orderId});
    }
  }
}

std::vector<std::string> cancelOrDeleteOrder(engine::Transaction& transaction,
                                             const std::string& orderId) {
  // Settled before anything is written, because the reversal and the deletes below add entries to
  // the same upload queue.
  const bool pending = isPendingCreate(transaction, orderId);
  // The item ids have to be collected now: the queue cleanup at the end needs them, and by then
  // the item rows are gone.
  const auto itemIds =
      transaction.getAll("SELECT id FROM commerce_order_items WHERE order_id = ?", {orderId},
                         [](const SqlCursor& c) { return c.getString("id"); });
  const auto reversedMovementIds = reverseOrderSale(transaction, orderId);

  if (!pending) {
    transaction.execute(
        "UPDATE commerce_orders SET status = 'cancelled', lifecycle_op = NULL, manifest_op = "
        "NULL WHERE id = ?",
        {orderId});
    return reversedMovementIds;
  }

  transaction.execute("DELETE FROM commerce_order_items WHERE order_id = ?", {orderId});
  transaction.execute("DELETE FROM order_line_sources WHERE order_id = ?", {orderId});
  transaction.execute("DELETE FROM order_rep_discounts WHERE order_id = ?", {orderId});
  transaction.execute("DELETE FROM commerce_orders WHERE id = ?", {orderId});

  // The server has never seen these rows: drop every queued entry of them, the pending creates
  // as well as the deletes just queued, so nothing of the order is uploaded.
  engine::SqlParameters ids;
  std::string placeholders;
  const auto add = [&](const std::string& id) {
    // The separator depends on `ids` being empty, so this line must come before the id is
    // appended. An order with two items and one reversed movement gives four ids and "?, ?, ?, ?",
    // keeping placeholders and parameters equal in number.
    placeholders += ids.empty() ? "?" : ", ?";
    ids.emplace_back(id);
  };
  add(orderId);
  for (const std::string& id : itemIds) add(id);
  for (const std::string& id : reversedMovementIds) add(id);
  transaction.execute(
      "DELETE FROM ks_crud WHERE json_extract(data, '$.id') IN (" + placeholders + ")", ids);
  return reversedMovementIds;
}

std::map<std::string, std::int64_t> lotStockAtLocation(engine::ConnectionContext& context,
                                                       const std::string& locationId) {
  std::map<std::string, std::int64_t> stock;
  if (locationId.empty()) return stock;
  const auto rows = context.getAll(
      "SELECT product_id, COALESCE(SUM(qty_remaining), 0) AS qty\n"
      "FROM commerce_inventory_lots\n"
      "WHERE location_id = ? AND qty_remaining > 0\n"
      "GROUP BY product_id",
      {locationId},
      [](const SqlCursor& c) { return std::pair(c.getString("product_id"), c.getInt64("qty")); });
  // The grouping yields one row per product, so no assignment overwrites an earlier sum. Products
  // with only empty lots have no entry at all, rather than an entry of 0.
  for (const auto& [productId, qty] : rows) stock[productId] = qty;
  return stock;
}

}  // namespace dz::store
