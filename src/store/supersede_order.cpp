#include "store/supersede_order.h"

#include "store/order_lifecycle.h"
#include "store/place_order.h"
#include "store/rep_discounts.h"
#include "store/sale_plan.h"
#include "store/sale_sources.h"
#include "store/stock_rule.h"

namespace dz::store {

void supersedeOrder(engine::Transaction& transaction, const std::string& supersededOrderId,
                    const SupersedingOrder& order) {
  // Read before the old order's sale movements are reversed and, perhaps, its rows deleted.
  const ProductLocations earlier = earlierSaleSources(transaction, supersededOrderId);
  // The replacement carries the old order's discount, so also the rep's part of it.
  const std::optional<model::RecordedRepDiscount> repDiscount =
      readRepDiscount(transaction, supersededOrderId);
  const bool heldStock = !cancelOrDeleteOrder(transaction, supersededOrderId).empty();

  NewOrder row;
  row.orderId = order.orderId;
  row.customerId = order.customerId;
  row.orderDate = order.orderDate;
  row.status = order.status;
  row.paid = order.paid;
  row.discount = order.discount;
  row.note = order.note;
  row.createdBy = order.createdBy;
  row.fulfillmentMode = order.fulfillmentMode == "delivery" ? "delivery" : "van";

  // The replacement holds the goods the old order held: when the old order's reversal gave
  // stock back (a van order, or a delivery order already delivered) the replacement takes it
  // again, whatever its own status, since those goods have left. Otherwise it consumes only
  // where the stock rule says so; a confirmed delivery-mode replacement then takes its goods
  // when it is delivered. Its later confirm or delivery never takes them a second time.
  const bool consumesStock =
      heldStock || isDeliveredOrConfirmedVan(row.status, row.fulfillmentMode);
  std::vector<SaleLinePlan> plan;
  if (!earlier.empty() && consumesStock) {
    plan = planOrderSale(transaction, order.items, order.orderId, earlier);
  }

  insertOrderRow(transaction, row, supersededOrderId);
  insertOrderItems(transaction, order.orderId, order.items);

  ProductLocations sources;
  for (const OrderItemWrite& item : order.items) {
    const auto known = earlier.find(item.productId);
    if (known != earlier.end() && !known->second.empty()) sources[item.productId] = known->second;
  }
  rewriteOrderLineSources(transaction, order.orderId, sources);
  if (repDiscount) {
    recordRepDiscount(transaction, order.orderId, repDiscount->discount, repDiscount->writeOff);
  }
  applySalePlan(transaction, plan, order.createdBy);
}

}  // namespace dz::store
