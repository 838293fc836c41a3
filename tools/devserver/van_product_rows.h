#pragma once
// The smallest catalogue an order can be placed from end to end: a van, a shop and one product
// with 10 units in one lot on the van. For the tests that carry an order through the server.
#include "devserver/server_data.h"

namespace dz::devserver {

inline void putVanProductRows(ServerData& data) {
  data.putRow("commerce_locations", {{"id", "van"}, {"name", "Van"}, {"type", "van"}});
  data.putRow("commerce_customers", {{"id", "shop"}, {"name", "Shop"}});
  data.putRow("commerce_products", {{"id", "p"}, {"name", "Product"}});
  data.putRow("commerce_inventory_lots",
              {{"id", "lot-p"}, {"product_id", "p"}, {"location_id", "van"}, {"unit_cost", 1.5},
               {"qty_received", 10}, {"qty_remaining", 10}, {"received_at", "2024-01-01"}});
  data.putRow("commerce_inventory",
              {{"id", "inv-p"}, {"product_id", "p"}, {"location_id", "van"}, {"qty", 10}});
}

}  // namespace dz::devserver
