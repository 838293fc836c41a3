#pragma once
// For the van screens' tests and renders: delivery-mode orders placed through the app state of
// a seeded screen fixture, as a rep would place them, and a few reads of the local database.
// Test-only; GUI thread only.
#include <QString>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "state/app_state.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui::testing {

// Places a confirmed delivery-mode order for `shop` with `lines`, waits until the orders watch
// lists it among the loadable delivery orders, and returns its id ("" when refused).
inline std::string placeDeliveryOrder(ScreenFixture& fixture, const std::string& shop,
                                      const std::vector<std::pair<std::string, int>>& lines) {
  auto& app = fixture.app();
  app.setDraftFulfillmentMode(model::FulfillmentMode::delivery);
  app.selectCustomer(shop);
  for (const auto& [product, qty] : lines) app.setQty(product, qty);
  const auto id = app.placeOrderFromCart(model::OrderStatus::confirmed);
  app.setDraftFulfillmentMode(model::FulfillmentMode::van);
  if (!id) return std::string();
  fixture.harness().waitUntil(
      [&] {
        for (const auto& order : app.loadableDeliveryOrders()) {
          if (order.id == *id) return true;
        }
        return false;
      },
      "the placed order among the loadable deliveries");
  return *id;
}

// The first value of a one-cell query on the local database ("" when no row).
inline std::string cell(ScreenFixture& fixture, const std::string& sql) {
  const auto rows = fixture.harness().texts(sql);
  return rows.empty() ? std::string() : rows.front();
}

// The open-lot units of `product` at `location`, summed.
inline long lotUnits(ScreenFixture& fixture, const std::string& product,
                     const std::string& location) {
  const std::string value =
      cell(fixture, "SELECT coalesce(sum(qty_remaining), 0) FROM commerce_inventory_lots "
                    "WHERE product_id = '" + product + "' AND location_id = '" + location +
                        "' AND qty_remaining > 0");
  return value.empty() ? 0 : std::stol(value);
}

inline QString q(const char* text) { return QString::fromUtf8(text); }

}  // namespace dz::ui::testing
