/*
 * Decides from an order's status and fulfilment mode alone whether it consumes stock.
 */
#include "store/stock_rule.h"

namespace dz::store {

bool isDeliveredOrConfirmedVan(std::string_view status, std::string_view fulfillmentMode) {
  if (status == "delivered") return true;
  if (status == "confirmed") return fulfillmentMode != "delivery";
  return false;
}

}  // namespace dz::store
