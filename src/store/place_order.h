#pragma once
// Writing a new order: the order row, its items, the stock source chosen for each line, its sale
// plan, and the removal of the customer's saved cart, all inside one write transaction that the
// caller holds, so that a failure anywhere leaves nothing of the order and keeps the cart.
#include <optional>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "store/sale_sources.h"
#include "store/stock_records.h"
#include "store/write_inputs.h"

namespace dz::store {

// A new order as the application hands it over. The caller makes the order id and the ids
// inside the sale plans, and passes an empty plan list for an order that consumes no stock.
struct NewOrder {
  std::string orderId;
  std::string customerId;
  std::string orderDate;  // day text
  std::string status;     // "confirmed", or "pending" for a draft; written as given
  bool paid = false;
  double discount = 0;  // net − total: the rep's discount with the cash-rounding remainder
  // The discount the rep asked for, recorded on this device apart from `discount`
  // (recordRepDiscount); none records nothing.
  std::optional<double> repDiscount;
  std::string note;
  std::string createdBy;
  std::string fulfillmentMode;  // "delivery" is kept; any other text is written as "van"
  std::vector<OrderItemWrite> items;
  ProductLocations lineSources;  // product id → chosen location id
  std::vector<SaleLinePlan> salePlans;
};

// Writes `order` inside the caller's write transaction, in this order: the order row (number,
// created_at, loaded location and the control columns left NULL), one item row per item in list
// order, the line sources, the rep's discount when it has one, the sale plans (applySalePlan
// with the order's created-by) and finally the deletion of the customer's cart rows. Every new row gets a new id as it is
// inserted. Throws the engine's error or InventorySaleError::insufficientStock; the caller must
// then roll back. Must not be called outside a transaction.
void placeOrder(engine::Transaction& transaction, const NewOrder& order);

// Inserts the row of `order` alone: fulfilment mode "delivery" kept and any other text written
// as "van", supersedes_order_id `supersedesOrderId`, delivery date, number, created_at, loaded
// location and the control columns NULL. Runs inside the caller's transaction.
void insertOrderRow(engine::Transaction& transaction, const NewOrder& order,
                    const std::optional<std::string>& supersedesOrderId = std::nullopt);

// Inserts one item row of `orderId` per entry of `items`, in list order, each with a new id.
// Runs inside the caller's transaction.
void insertOrderItems(engine::Transaction& transaction, const std::string& orderId,
                      const std::vector<OrderItemWrite>& items);

// Replaces the line sources of `orderId`: deletes its rows, then inserts one row (new id) per
// entry with a non-empty location, in map order. Runs inside the caller's transaction.
void rewriteOrderLineSources(engine::Transaction& transaction, const std::string& orderId,
                             const ProductLocations& sources);

}  // namespace dz::store
