#pragma once
// A small shop for the order screens' view-model tests: a real app state (AppHarness) whose
// store is ready, with two active locations ("van", a store, and "wh", a warehouse) and an
// inactive one, products "p" (10, minimum 9), "q" (5) and "r" (12.5, minimum 10), stock of "p"
// at the van (10) and of "q" at the warehouse (3), two customers and "c1" as the active tab.
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"

namespace dz::ui::testing {

// A UTF-8 literal as QString.
inline QString q(const char* text) { return QString::fromUtf8(text); }

class OrderStateFixture : public ::testing::Test {
 protected:
  OrderStateFixture() : context(h.statePtr(), nullptr) {
    state::AppState& s = h.state();
    s.applyLocationRows({{"van", "سيارة التوزيع", "store", true, ""},
                         {"wh", "المستودع الرئيسي", "warehouse", true, ""},
                         {"old", "فرع مغلق", "store", false, ""}});
    s.applyCatalogRows({product("p", "زيت زيتون", "كرتون", 10, 9), product("q", "أرز", "كيس", 5, {}),
                        product("r", "سكر", "كيس", 12.5, 10)});
    s.applyInventoryCacheRows({{"i1", "p", "van", 10}, {"i2", "q", "wh", 3}});
    model::Shop first;
    first.id = "c1";
    first.name = "سوبرماركت النور";
    model::Shop second;
    second.id = "c2";
    second.name = "بقالة الأمل";
    model::setCatalogShops({first, second});
    s.isStoreReady.set(true);
    s.activeTab.set("c1");
    h.poll();
  }
  ~OrderStateFixture() override {
    model::setCatalogShops({});
    model::setCatalogProducts({});
  }

  static store::SyncedProduct product(std::string id, std::string name, std::string pack,
                                      double price, std::optional<double> minPrice) {
    store::SyncedProduct row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.pack = std::move(pack);
    row.abbr = row.id;
    row.price = price;
    row.minPrice = minPrice;
    return row;
  }

  state::AppState& app() { return h.state(); }
  // Sets the tenant's cash rounding.
  void rounding(double increment, const std::string& mode = "nearest") {
    state::AppState::mutate(app().tenant, [&](model::TenantSettings& t) {
      t.roundingIncrement = increment;
      t.roundingMode = mode;
    });
  }

  state::testing::AppHarness h;
  AppContext context;
};

}  // namespace dz::ui::testing
