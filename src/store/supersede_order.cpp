#include "store/supersede_order.h"

#include "store/order_lifecycle.h"
#include "store/place_order.h"
#include "store/sale_plan.h"
#include "store/sale_sources.h"
#include "store/stock_rule.h"

namespace dz::store {

void supersedeOrder(engine::Transaction& transaction, const std::string& supersededOrderId,
                    const SupersedingOrder& order) {
  // Read before the old order's sale movements are reversed and, perhaps, its rows deleted.
  const ProductLocations earlier = earlierSaleSources(transaction, supersededOrderId);
  cancelOrDeleteOrder(transaction, supersededOrderId);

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

  // Stock is consumed once, by the stock rule: a confirmed delivery-mode order would otherwise
  // take its goods now and again when its delivery applies its plan.
  const bool consumesStock = isDeliveredOrConfirmedVan(row.status, row.fulfillmentMode);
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
  applySalePlan(transaction, plan, order.createdBy);
}

}  // namespace dz::store
