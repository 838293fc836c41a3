// The watch tasks' common shape, shown on the catalogue: results mirrored whole, the load state,
// failures logged and toasted, cancellation silent; and the catalogue applier.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using ::testing::UnorderedElementsAreArray;
using testing::AppHarness;

// Sets no stock and no inventory id, so whatever a test finds in those fields was filled in by the
// state.
store::SyncedProduct product(std::string id, std::string name, std::int64_t reorder = 24) {
  store::SyncedProduct p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.categoryKey = "drinks";
  p.price = 4.5;
  p.imagePath = "img/" + p.id;
  p.reorderPoint = reorder;
  return p;
}

TEST(AppStateCatalogWatch, ADatabaseInsertIsMirrored) {
  AppHarness app;
  AppState& state = app.state();
  state.restartCatalogWatch();
  // Nothing has been run since the restart, so the call itself must set loading, before its task
  // gets a turn.
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::loading);
  ASSERT_TRUE(app.waitUntil([&] { return state.catalogLoad.get() == AppState::SyncLoad::loaded; }));
  EXPECT_TRUE(state.syncedProducts->empty());
  EXPECT_TRUE(model::catalogProducts().empty());
  EXPECT_FALSE(state.legacyLedgerMigrationStarted);  // an empty catalogue starts nothing

  app.exec("INSERT INTO commerce_products (id, name, category_key, image_path) VALUES "
           "('p-1', 'Apple juice', 'drinks', 'img/p-1')");
  app.exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES ('pr', 'p-1', 3)");
  // Product and price are inserted by separate statements, so the watch may deliver the product
  // before its price. Waiting for both keeps the checks below from seeing the half-filled row.
  ASSERT_TRUE(app.waitUntil([&] {
    return state.syncedProducts->size() == 1 && state.syncedProducts->front().price == 3;
  }));
  // The insert names no reorder point, so the 24 is a default.
  EXPECT_EQ(state.reorderByProduct->at("p-1"), 24);
  ASSERT_EQ(model::catalogProducts().size(), 1u);
  EXPECT_EQ(model::catalogProductIndex().at("p-1").name, "Apple juice");
  EXPECT_EQ(model::catalogProductIndex().at("p-1").cat, "drinks");
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::loaded);
  EXPECT_TRUE(app.logMessages().empty());
}

TEST(AppStateCatalogWatch, AFailingWatchEndsWithItsLogAndToast) {
  AppHarness app;
  AppState& state = app.state();
  // Closed before the watches start, so every one of them fails.
  app.closeDatabase();
  state.startWatchTasks();
  // One log entry for each of the eleven labels listed below.
  ASSERT_TRUE(app.waitUntil([&] { return app.logMessages().size() == 11; }));

  std::vector<std::string> labels;
  for (const auto& entry : app.logEntries()) {
    EXPECT_EQ(entry.level, platform::LogLevel::error);
    // Keeps the part before the marker, "catalog" for example. If the marker is missing, find
    // returns npos and the whole message becomes the label, which the next check reports.
    labels.push_back(entry.message.substr(0, entry.message.find(" watch failed: ")));
    EXPECT_NE(entry.message.find(" watch failed: "), std::string::npos) << entry.message;
  }
  EXPECT_THAT(labels, UnorderedElementsAreArray(
                          {"catalog", "location", "inventory cache", "inventory lots", "customer",
                           "category", "pricing-tier", "route", "settings", "order", "payment"}));
  // Only five of the eleven failures reach the user: catalogue, customers, categories, orders and
  // payments. The others are just logged.
  EXPECT_THAT(app.toastTexts(),
              UnorderedElementsAreArray({"تعذّر مزامنة الكتالوج", "تعذّر مزامنة الزبائن",
                                         "تعذّر مزامنة التصنيفات", "تعذّر مزامنة الطلبات",
                                         "تعذّر مزامنة المدفوعات"}));
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::failed);
  EXPECT_EQ(state.customerLoad.get(), AppState::SyncLoad::failed);
  EXPECT_EQ(state.categoryLoad.get(), AppState::SyncLoad::failed);

  // A restart leaves the failed state for loading (and fails again here).
  state.restartCatalogWatch();
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::loading);
  ASSERT_TRUE(app.waitUntil([&] { return state.catalogLoad.get() == AppState::SyncLoad::failed; }));
}

TEST(AppStateCatalogWatch, ACancelledWatchIsSilent) {
  AppHarness app;
  AppState& state = app.state();
  state.restartCatalogWatch();
  ASSERT_TRUE(app.waitUntil([&] { return state.catalogLoad.get() == AppState::SyncLoad::loaded; }));
  // A copy of the handle, since the restart puts a new task in its place and the old one still has
  // to be joined.
  const auto first = *state.catalogSyncTask;

  // A restart cancels the running task: it ends quietly and the new one takes over.
  state.restartCatalogWatch();
  EXPECT_TRUE(first.isCancelled());
  app.run(first.join());
  ASSERT_TRUE(app.waitUntil([&] { return state.catalogLoad.get() == AppState::SyncLoad::loaded; }));

  state.catalogSyncTask->cancel();
  // Joining makes sure the task has really ended before its silence is checked. The load state
  // must stay loaded and not turn to failed.
  app.run(state.catalogSyncTask->join());
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::loaded);
  EXPECT_TRUE(app.logMessages().empty());
  EXPECT_TRUE(state.toasts->empty());
}

TEST(AppStateCatalogWatch, CatalogueApplierFillsTheMirrorsAndTheRegistry) {
  AppHarness app;
  AppState& state = app.state();
  state.syncedLocations.set({{"shop", "Main", "store", true, ""}});
  // Two rows of p-1 at different places, 4 at the shop and 3 in the van, let the checks tell total
  // stock from stock at the sales location.
  state.inventoryCache.set({{"inv-1", "p-1", "shop", 4}, {"inv-2", "p-1", "van", 3}});

  int announced = 0;
  // Declared after the counter its slot refers to, so it disconnects before the counter goes.
  boost::signals2::scoped_connection counting = state.objectChanged.connect([&] { ++announced; });
  // p-1 comes twice with different reorder points, to show how duplicates are handled.
  state.applyCatalogRows({product("p-1", "Apple", 10), product("p-2", "Bread", 30),
                          product("p-1", "Apple again", 99)});

  // The first row of an id wins here, giving 10 and not 99, and the duplicate causes no failure.
  // The registry, in contrast, keeps all three rows.
  EXPECT_EQ(state.reorderByProduct.get(),
            (AppState::Map<std::string, std::int64_t>{{"p-1", 10}, {"p-2", 30}}));
  ASSERT_EQ(model::catalogProducts().size(), 3u);
  EXPECT_EQ(model::catalogProducts()[1],
            (model::Product{.name = "Bread", .cat = "drinks", .price = 4.5,
                            .productId = "p-2", .imagePath = "img/p-2"}));
  // Stock comes from the cache mirror at once: positive stock over all locations, and the
  // inventory row at the sales location.
  EXPECT_EQ(state.syncedProducts->at(0).stock, 7);
  EXPECT_EQ(state.syncedProducts->at(0).inventoryId, "inv-1");
  EXPECT_EQ(state.syncedProducts->at(1).stock, 0);
  // The 4 is the shop's row alone, unlike the stock of 7 above, which adds the van's 3.
  EXPECT_EQ(state.syncedInventory->at("p-1"), (model::InvInfo{0, 4, 24}));
  // Asks for at least one signal, leaving the applier free to announce each mirror it sets.
  EXPECT_GE(announced, 1);
}

TEST(AppStateCatalogWatch, ImagesArePrecachedOnlyWhenTheirSetChanges) {
  AppHarness app;
  AppState& state = app.state();
  // Set before the first rows are applied, because without it the image set would stay empty.
  state.sessionReady.set(true);
  state.applyCatalogRows({product("p-1", "Apple")});
  // The set pairs product id with image path. A price is not part of it, so the repriced row below
  // compares equal.
  const auto refs = state.lastImageRefs;
  EXPECT_EQ(refs, (std::set<std::pair<std::string, std::string>>{{"p-1", "img/p-1"}}));

  // A price change keeps the set: nothing restarts. A new image path does.
  auto repriced = product("p-1", "Apple");
  repriced.price = 9;
  state.applyCatalogRows({repriced});
  EXPECT_EQ(state.lastImageRefs, refs);
  auto reimaged = product("p-1", "Apple");
  reimaged.imagePath = "img/new";
  state.applyCatalogRows({reimaged});
  EXPECT_EQ(state.lastImageRefs,
            (std::set<std::pair<std::string, std::string>>{{"p-1", "img/new"}}));

  // Without a ready session nothing is handed over.
  AppHarness locked;
  locked.state().applyCatalogRows({product("p-1", "Apple")});
  EXPECT_TRUE(locked.state().lastImageRefs.empty());
}

}  // namespace
}  // namespace dz::state
