#pragma once
// Replacing an order whose edit the server refused because its edit window had closed: the old
// order is cancelled (or deleted while the server has never seen it) and a new order that names
// it in supersedes_order_id takes its place, taking its stock from where the old one did.
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "store/write_inputs.h"

namespace dz::store {

// The order that takes the place of a refused one.
struct SupersedingOrder {
  std::string orderId;  // the new order's id
  std::string customerId;
  std::string orderDate;  // day text
  std::string status;     // written as given ("confirmed" from the uploader)
  bool paid = false;
  double discount = 0;
  std::string note;
  std::string createdBy;
  std::string fulfillmentMode;  // "delivery" is kept; any other text is written as "van"
  std::vector<OrderItemWrite> items;
};

// Inside the caller's write transaction: reads the sources the old order's lines took their
// stock from, cancels or deletes the old order with its stock given back (cancelOrDeleteOrder),
// inserts the new order (with supersedes_order_id = `supersededOrderId`; number, created_at,
// delivery date and the control columns NULL) and its items in order, gives each item whose
// product had a non-empty earlier source that source as its line source, carries over the
// rep's discount recorded for the old order, and, when the old order had consumed stock (its
// cancellation gave some back) or the new order consumes stock by the stock rule (delivered, or
// confirmed outside delivery mode), and the old one had sources, plans its sale from them and
// applies it with `order.createdBy`. So a replacement of a
// delivered order keeps its goods out of stock, while a confirmed delivery-mode replacement of
// an order that held none takes its stock when it is delivered and keeps just its line sources
// until then. Throws the engine's error or InventorySaleError::insufficientStock;
// the caller must then roll back, leaving both orders, the stock and the upload queue as they
// were.
void supersedeOrder(engine::Transaction& transaction, const std::string& supersededOrderId,
                    const SupersedingOrder& order);

}  // namespace dz::store
