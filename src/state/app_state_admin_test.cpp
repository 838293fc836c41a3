// Administration on the app state over a real store file: categories, customers and products,
// the toasts and flags the editors rely on, and the photo clean-up of a deleted product.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "model/registries.h"
#include "services/media/cache_files.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using Texts = std::vector<std::string>;
using namespace std::chrono_literals;

class AdminState : public ::testing::Test {
 protected:
  ~AdminState() override { model::setCatalogProducts({}); }

  AppState& state() { return app.state(); }

  std::string lastToast() {
    const auto texts = app.toastTexts();
    return texts.empty() ? "" : texts.back();
  }

  std::size_t count(const std::string& table) {
    return std::stoul(app.texts("SELECT count(*) FROM " + table)[0]);
  }

  store::SyncedCategory category(std::string id, std::string key, std::string name) {
    store::SyncedCategory result;
    result.id = std::move(id);
    result.key = std::move(key);
    result.name = std::move(name);
    return result;
  }

  store::SyncedProduct product(std::string id, double price) {
    store::SyncedProduct result;
    result.id = std::move(id);
    result.name = "زيت";
    result.price = price;
    return result;
  }

  void haveStoreLocation() {
    app.exec("INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
             "('wh', 'Store', 'store', 1)");
    state().syncedLocations.set({store::SyncedLocation{"wh", "Store", "store", true, ""}});
  }

  testing::AppHarness app;
};

TEST_F(AdminState, CategoriesAreAddedAndRenamedButTheirKeyNeverChanges) {
  EXPECT_TRUE(app.run(state().saveCategory(category("c1", "key-1", "زيوت"), true)));
  EXPECT_EQ(lastToast(), "تمت إضافة التصنيف");
  EXPECT_GT(state().queueCount.get(), 0);

  EXPECT_TRUE(app.run(state().saveCategory(category("c1", "other-key", "زيوت نباتية"), false)));
  EXPECT_EQ(lastToast(), "تم تحديث التصنيف");
  EXPECT_EQ(app.texts("SELECT key || '|' || name FROM commerce_categories"),
            Texts{"key-1|زيوت نباتية"});

  // A second insert of the same id is refused by the table.
  EXPECT_FALSE(app.run(state().saveCategory(category("c1", "key-1", "x"), true)));
  EXPECT_EQ(lastToast(), "تعذّر حفظ التصنيف");
}

TEST_F(AdminState, ACategoryInUseIsRefusedAndAnEmptyKeyIsNeverInUse) {
  app.run(state().saveCategory(category("c1", "key-1", "زيوت"), true));
  app.run(state().saveCategory(category("c2", "", "بلا مفتاح"), true));
  model::Product used;
  used.productId = "p";
  used.cat = "key-1";
  model::Product uncategorised;
  uncategorised.productId = "q";
  model::setCatalogProducts({used, uncategorised});

  EXPECT_FALSE(app.run(state().deleteCategory(category("c1", "key-1", "زيوت"))));
  EXPECT_EQ(lastToast(), "أعد تصنيف المنتجات المرتبطة أولاً");
  EXPECT_EQ(count("commerce_categories"), 2u);

  EXPECT_TRUE(app.run(state().deleteCategory(category("c2", "", "بلا مفتاح"))));
  EXPECT_EQ(lastToast(), "تم حذف التصنيف");
  EXPECT_EQ(app.texts("SELECT id FROM commerce_categories"), Texts{"c1"});
}

TEST_F(AdminState, DeletingACustomerWithOrdersLeavesTheOrders) {
  store::SyncedCustomer customer;
  customer.id = "shop";
  customer.name = "بقالة النور";
  EXPECT_TRUE(app.run(state().saveCustomer(customer, true)));
  EXPECT_EQ(lastToast(), "تمت إضافة الزبون");
  customer.phone = "0790000000";
  EXPECT_TRUE(app.run(state().saveCustomer(customer, false)));
  EXPECT_EQ(lastToast(), "تم تحديث الزبون");
  EXPECT_EQ(app.texts("SELECT phone FROM commerce_customers"), Texts{"0790000000"});

  app.exec("INSERT INTO commerce_orders (id, customer_id, order_date, status) "
           "VALUES ('o1', 'shop', '2025-06-01', 'confirmed')");
  EXPECT_TRUE(app.run(state().deleteCustomer("shop")));
  EXPECT_EQ(lastToast(), "تم حذف الزبون");
  EXPECT_EQ(count("commerce_customers"), 0u);
  EXPECT_EQ(count("commerce_orders"), 1u);
}

TEST_F(AdminState, AProductNeedsAStoreLocationAndKeepsOnePrice) {
  EXPECT_FALSE(app.run(state().saveProduct(product("p", 10), true)));
  EXPECT_EQ(lastToast(), "انتظر مزامنة مواقع المخزون ثم أعد المحاولة");
  EXPECT_EQ(count("commerce_products") + count("commerce_product_prices") +
                count("commerce_inventory"),
            0u);

  haveStoreLocation();
  EXPECT_TRUE(app.run(state().saveProduct(product("p", 10), true)));
  EXPECT_EQ(lastToast(), "تمت إضافة المنتج");
  EXPECT_TRUE(app.run(state().saveProduct(product("p", 12), false)));
  EXPECT_EQ(lastToast(), "تم تحديث المنتج");
  EXPECT_EQ(app.texts("SELECT price FROM commerce_product_prices"), Texts{"12.0"});

  // Any other failure has its own text.
  EXPECT_FALSE(app.run(state().saveProduct(product("p", 12), true)));
  EXPECT_EQ(lastToast(), "تعذّر حفظ المنتج");
}

// The scanner puts a product it just created into the catalogue at once. A catalogue read that
// started before the save (here a long one, over a large catalogue, started by a change from
// elsewhere) and ends after it must not take the product out again, or a rescan would not find
// it.
TEST_F(AdminState, ANewProductStaysInTheCatalogueWhenAnOlderReadEndsAfterTheSave) {
  haveStoreLocation();
  app.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
      "INSERT INTO commerce_products (id, name) SELECT printf('p-%05d', i), 'منتج ' || i FROM n");
  state().startWatchTask(state().catalogSyncTask, &AppState::runCatalogSync);
  const auto fullCatalogue = [] { return model::catalogProducts().size() == 30000; };
  ASSERT_TRUE(app.waitUntil(fullCatalogue));

  bool created = false;
  int lostAfterCreation = 0;
  const boost::signals2::scoped_connection watching =
      state().syncedProducts.observe([&](const auto&) {
        if (created && !model::catalogProductByBarcode("7770001112223")) ++lostAfterCreation;
      });
  for (int round = 0; round < 3 && lostAfterCreation == 0; ++round) {
    // A change from elsewhere sets the catalogue read going (once the watch's pause after its
    // last read is over); the save lands while it runs.
    std::this_thread::sleep_for(50ms);
    app.exec("UPDATE commerce_products SET name = name || '.' WHERE id = 'p-00001'");
    auto scanned = product("new-" + std::to_string(round), 9);
    scanned.barcode = "7770001112223";
    ASSERT_TRUE(app.run(state().saveProduct(scanned, true)));
    // What the scanner does with the product it created.
    model::upsertCatalogProduct(model::Product{.name = scanned.name,
                                               .price = scanned.price,
                                               .barcode = scanned.barcode,
                                               .productId = scanned.id});
    created = true;
    ASSERT_TRUE(app.waitUntil(
        [&] {
          const auto& rows = state().syncedProducts.get();
          return std::any_of(rows.begin(), rows.end(),
                             [&](const auto& row) { return row.id == scanned.id; });
        }));
    EXPECT_TRUE(model::catalogProductByBarcode("7770001112223"));
    app.exec("DELETE FROM commerce_products WHERE id = '" + scanned.id + "'");
    created = false;
    ASSERT_TRUE(app.waitUntil(fullCatalogue));
  }
  EXPECT_EQ(lostAfterCreation, 0) << "a read from before the save took the new product out";
}

TEST_F(AdminState, DeletingAProductDropsItsWaitingPhotoAndStopsItsRetry) {
  haveStoreLocation();
  app.run(state().saveProduct(product("p", 10), true));
  app.run(state().saveProduct(product("q", 10), true));
  const auto file = *state().productImagePending.fileURL("p");
  services::writeCacheFile(file, "jpeg");
  state().scheduleProductImageRetry("p");
  app.poll();
  ASSERT_EQ(state().productImageBackoffTasks.count("p"), 1u);
  const auto retry = state().productImageBackoffTasks.at("p");

  EXPECT_TRUE(app.run(state().deleteProduct(product("p", 10))));
  EXPECT_EQ(lastToast(), "تم حذف المنتج");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(state().productImageBackoffTasks.empty());
  EXPECT_TRUE(retry.isCancelled());
  app.advance(1min);  // the cancelled task ends without a wake-up of its own
  EXPECT_EQ(app.time().sleepers(), 0u);
  EXPECT_EQ(app.texts("SELECT id FROM commerce_products"), Texts{"q"});

  // Without a photo or a retry it works the same.
  EXPECT_TRUE(app.run(state().deleteProduct(product("q", 10))));
  EXPECT_EQ(count("commerce_products") + count("commerce_product_prices"), 0u);
}

}  // namespace
}  // namespace dz::state
