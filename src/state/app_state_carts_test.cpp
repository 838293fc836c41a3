/*
 * Runs cart edits of the app state against a real database: quantities, notes, overrides,
 * discounts and the merge of the walk-in cart into a customer's. An edit changes the maps in
 * memory at once and queues its save on that customer's write chain, so a test checks memory first
 * and calls settle before it reads the carts table. SQLite triggers make chosen statements fail,
 * after which the tests look for the rollback and the toast. Calls that name no customer act on
 * the active tab, and the empty id stands for the walk-in cart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Quantities = std::map<std::string, std::int64_t>;

// Arabic for "could not save the cart". Toast texts are compared whole, so this has to match the
// app's wording exactly.
constexpr const char* kSaveFailed = "تعذّر حفظ السلة";

// The app state over a real store, ready for cart edits, with a catalogue of products a, b and
// boom at list price 10 (b with a minimum of 9).
class AppStateCartsTest : public ::testing::Test {
 protected:
  AppStateCartsTest() {
    // The product registry lives outside the harness and outlasts a test, which is why the
    // destructor empties it again.
    model::setCatalogProducts({product("a"), product("b"), product("boom")});
    // Only b gets a synced row. Product a therefore has no minimum price, which several tests rely
    // on.
    store::SyncedProduct b;
    b.id = "b";
    b.price = 10;
    b.minPrice = 9;
    state().syncedProducts.set({b});
    // While this is false, setQty, addToCart and clearCart leave the carts alone, so no test could
    // fill a cart without it.
    state().isStoreReady.set(true);
  }
  ~AppStateCartsTest() override { model::setCatalogProducts({}); }

  static model::Product product(std::string id) {
    model::Product p;
    p.productId = std::move(id);
    // Reads the member, not the parameter, because id has just been moved from.
    p.name = p.productId;
    p.price = 10;
    return p;
  }

  AppState& state() { return h.state(); }

  // Waits for every write queued so far on the customer's chain.
  void settle(const std::string& shopId) {
    // The map holds the newest write of the customer, and joining it also waits for the earlier
    // ones, as the writes of a chain run in order. A customer without an entry has queued nothing.
    const auto chain = state().cartWriteChains.find(shopId);
    if (chain != state().cartWriteChains.end()) h.run(chain->second.join());
    h.poll();
  }

  // Gives one "product:quantity:note" text per row, sorted by product. An empty note leaves the
  // last colon standing, as in "a:1:".
  std::vector<std::string> savedLines(const std::string& shopId) {
    return h.texts("SELECT product_id || ':' || qty || ':' || note FROM carts WHERE shop_id = '" +
                   shopId + "' ORDER BY product_id");
  }

  // A customer without an entry and one with an empty cart both give an empty map, so a test using
  // this can't tell them apart.
  Quantities cartOf(const std::string& shopId) {
    const auto found = state().carts.get().find(shopId);
    return found == state().carts.get().end() ? Quantities{} : found->second;
  }

  // Every insert of a line of product "boom" fails.
  void refuseBoom() {
    // Only inserts of boom are refused. A cart without it still saves, so a test picks the failing
    // saves by what it puts in the cart.
    h.exec(
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON carts WHEN NEW.product_id = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }

  testing::AppHarness h;
};

// Empty subclasses that give one fixture two suite names, so line edits and tab moves can be run
// separately.
class AppStateCarts : public AppStateCartsTest {};
class AppStateTabs : public AppStateCartsTest {};

TEST_F(AppStateCarts, QuantityZeroRemovesTheLineItsNoteAndItsOverride) {
  state().activeTab.set("c1");
  state().persistCart("c1", {{"a", 2}, {"b", 1}}, {{"a", "fragile"}, {"b", "cold"}});
  state().setPriceOverride(8.5, "a");
  settle("c1");
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:2:fragile", "b:1:cold"));

  state().setQty("a", 0);
  EXPECT_EQ(cartOf("c1"), (Quantities{{"b", 1}}));
  EXPECT_EQ(state().priceOverride("a"), std::nullopt);
  EXPECT_THAT(state().cartNotes.get().at("c1"), ElementsAre(Pair("b", "cold")));
  settle("c1");
  EXPECT_THAT(savedLines("c1"), ElementsAre("b:1:cold"));

  // Adding both again shows what the removal dropped: a comes back at 1 without "fragile", while
  // b, never removed, goes from 1 to 2 and keeps "cold".
  state().addToCart("b");
  state().addToCart("a");
  settle("c1");
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:1:", "b:2:cold"));
}

TEST_F(AppStateCarts, BeforeTheStoreIsReadyOnlyTheOverrideRemovalHappens) {
  state().activeTab.set("c1");
  state().setPriceOverride(7, "a");
  state().isStoreReady.set(false);
  state().setQty("a", 0);
  state().addToCart("b");
  state().clearCart();
  EXPECT_THAT(state().carts.get(), IsEmpty());
  EXPECT_EQ(state().priceOverride("a"), std::nullopt);
  // No chain may even exist: a refused edit must not leave a save behind that runs once the store
  // is ready.
  EXPECT_THAT(state().cartWriteChains, IsEmpty());
}

TEST_F(AppStateCarts, NewLinesStartAtTheLastSoldPrice) {
  struct Case {
    const char* product;
    std::optional<double> lastSold;  // in the customer's latest delivered order
    std::optional<double> minimum;
    std::optional<double> expected;  // the override made
  };
  // The list price is 10 throughout. A last price of 9.5 is taken as it is over a minimum of 9,
  // but raised to 9.75 when that is the minimum. A last price equal to the list price needs no
  // override, and neither does a product with no sale.
  const std::vector<Case> cases = {
      {"above-min", 9.5, 9.0, 9.5},
      {"below-min", 9.5, 9.75, 9.75},
      {"at-list", 10.0, 9.0, std::nullopt},
      {"never-sold", std::nullopt, 9.0, std::nullopt},
  };
  std::vector<model::Product> catalogue;
  std::vector<store::SyncedProduct> synced;
  model::Order sold;
  sold.id = "o1";
  sold.date = "2025-06-01";
  sold.status = model::OrderStatus::delivered;
  for (const Case& c : cases) {
    catalogue.push_back(product(c.product));
    store::SyncedProduct row;
    row.id = c.product;
    row.price = 10;
    row.minPrice = c.minimum;
    synced.push_back(row);
    // The never-sold product is left out of the order altogether. An item present without a price
    // is a different case, covered by the next test.
    if (c.lastSold) sold.items.push_back({c.product, 1, c.lastSold, ""});
  }
  model::setCatalogProducts(catalogue);
  state().syncedProducts.set(synced);
  state().sessionOrders.set({{"c1", {sold}}});
  state().activeTab.set("c1");
  for (const Case& c : cases) {
    state().addToCart(c.product);
    EXPECT_EQ(state().priceOverride(c.product), c.expected) << c.product;
  }
}

TEST_F(AppStateCarts, LastSoldPriceSkipsUnpricedItemsAndNeverRepricesAKnownLine) {
  model::Order older;
  older.id = "o1";
  older.date = "2025-05-01";
  older.items = {{"a", 1, 8.0, ""}};
  model::Order newer = older;
  newer.id = "o2";
  newer.date = "2025-06-01";
  newer.items = {{"a", 1, std::nullopt, ""}};
  state().sessionOrders.set({{"c1", {newer, older}}});
  state().activeTab.set("c1");

  state().setQty("a", 1);
  // The newer order has a without a price, so the search goes on to the older one and finds 8.
  // Product a has no minimum that could raise it, and 8 differs from the list price of 10, so it
  // becomes the override.
  EXPECT_EQ(state().priceOverride("a"), 8.0);
  EXPECT_THAT(state().lastSoldPrice("c1"), ElementsAre(Pair("a", 8.0)));

  // Raising a line already in the cart keeps the price the rep chose.
  state().setPriceOverride(std::nullopt, "a");
  // The last sold price is still 8 here. Only a line new to the cart takes it, so going from 1 to
  // 4 must not bring the override back.
  state().setQty("a", 4);
  EXPECT_EQ(state().priceOverride("a"), std::nullopt);
}

TEST_F(AppStateCarts, PriceOverridesAreKeptPerCustomerAndNonFinitePricesIgnored) {
  state().activeTab.set("c1");
  state().setPriceOverride(9.25, "a");
  state().setPriceOverride(3, "a", std::string("c2"));
  // A bad price is ignored and does not count as a removal: 9.25 has to survive all three calls.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) state().setPriceOverride(bad, "a");
  EXPECT_EQ(state().priceOverride("a"), 9.25);
  EXPECT_EQ(state().priceOverride("a", std::string("c2")), 3);
  EXPECT_EQ(state().minPrice("b"), 9);
  EXPECT_EQ(state().minPrice("a"), std::nullopt);

  // A customer whose last override goes loses its entry.
  state().setPriceOverride(std::nullopt, "a", std::string("c2"));
  EXPECT_FALSE(state().priceOverrides.get().contains("c2"));
}

TEST_F(AppStateCarts, WritesOfOneCustomerRunInTheOrderTheyWereQueued) {
  std::vector<std::string> ran;
  // The first write of c1 waits a virtual second; c1's second write must wait for it, c2's not.
  state().enqueueCartWrite("c1", [&](AppState& s) -> boost::asio::awaitable<void> {
    co_await s.sleeper().sleep(std::chrono::seconds(1));
    ran.push_back("c1 first");
  });
  state().enqueueCartWrite("c1", [&](AppState&) -> boost::asio::awaitable<void> {
    ran.push_back("c1 second");
    co_return;
  });
  state().enqueueCartWrite("c2", [&](AppState&) -> boost::asio::awaitable<void> {
    ran.push_back("c2");
    co_return;
  });
  // Runs what is ready without moving the clock. The first write of c1 is asleep and holds back
  // the second, while c2 has its own chain and finishes.
  h.poll();
  EXPECT_THAT(ran, ElementsAre("c2"));
  h.advance(std::chrono::seconds(1));
  settle("c1");
  EXPECT_THAT(ran, ElementsAre("c2", "c1 first", "c1 second"));
}

TEST_F(AppStateCarts, TheDatabaseEndsWithTheLaterOfTwoQuickSaves) {
  state().activeTab.set("c1");
  state().setQty("a", 1);
  state().setQty("a", 5);
  state().setQty("b", 2);
  // Were the saves to run out of order, an older cart such as a:1 could be written last and stay
  // in the table.
  settle("c1");
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:5:", "b:2:"));
}

TEST_F(AppStateCarts, AFailedSaveRollsBackOnlyAnUnchangedCart) {
  refuseBoom();
  state().activeTab.set("c1");
  state().setQty("a", 1);
  settle("c1");

  // Nothing changed the cart since: it goes back to the saved one.
  state().setQty("boom", 2);
  settle("c1");
  EXPECT_EQ(cartOf("c1"), (Quantities{{"a", 1}}));
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));

  // The rep edits again once the failing save has started: the newer cart stays and is saved.
  h.advance(kToastLifetime);
  state().setQty("boom", 2);
  // Starts the save while boom is in the cart. Without this the later edits could merge into the
  // waiting save, boom would never be written and nothing would fail.
  h.poll();
  state().setQty("boom", 0);
  state().setQty("a", 3);
  settle("c1");
  // The refused save had been given a:1 and boom:2, but the cart is a:3 by then. Going back to the
  // saved a:1 would throw away the newer edit, so the rollback is skipped.
  EXPECT_EQ(cartOf("c1"), (Quantities{{"a", 3}}));
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:3:"));
}

TEST_F(AppStateCarts, ABurstOfEditsWritesTheLatestCartOnce) {
  h.exec("CREATE TABLE line_writes (product_id TEXT)");
  // The carts table shows just the final quantities. Logging each insert shows how often a line
  // was written on the way.
  h.exec(
      "CREATE TRIGGER count_line_writes AFTER INSERT ON carts "
      "BEGIN INSERT INTO line_writes VALUES (NEW.product_id); END");
  state().activeTab.set("c1");
  // Stepper taps with the first save under way: the first writes a:1, the other taps wait in
  // one queued save that holds the latest cart.
  state().setQty("a", 1);
  h.poll();
  for (int qty = 2; qty <= 60; ++qty) state().setQty("a", qty);
  state().setQty("b", 4);
  settle("c1");
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:60:", "b:4:"));
  // Product a was written twice, as 1 by the first save and as 60 by the queued one; 2 to 59 never
  // reached the table. Product b went in with the second save only.
  EXPECT_THAT(h.texts("SELECT product_id || ':' || count(*) FROM line_writes GROUP BY product_id"),
              ElementsAre("a:2", "b:1"));

  // Another kind of write between edits closes the queued save: the edit after it is written
  // after it, not merged into the save before it.
  std::vector<std::string> ran;
  state().setQty("a", 7);
  state().enqueueCartWrite("c1", [&](AppState&) -> boost::asio::awaitable<void> {
    ran.push_back("other write");
    co_return;
  });
  state().setQty("a", 8);
  settle("c1");
  EXPECT_THAT(ran, ElementsAre("other write"));
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:8:", "b:4:"));
  // Two writes from the burst, then one for a:7 and one for a:8. Had the last two been merged, the
  // count would be 3.
  EXPECT_THAT(h.texts("SELECT count(*) FROM line_writes WHERE product_id = 'a'"),
              ElementsAre("4"));
  EXPECT_THAT(h.toastTexts(), IsEmpty());
}

TEST_F(AppStateCarts, ABurstOfFailedSavesShowsOneToastAndKeepsTheSavedCart) {
  state().activeTab.set("c1");
  state().setQty("a", 1);
  settle("c1");
  // Added after a:1 is saved, so there is a stored cart to go back to.
  refuseBoom();

  // Many taps, every save refused: one save ran the burst, the cart goes back to the saved one.
  for (int qty = 1; qty <= 40; ++qty) state().setQty("boom", qty);
  settle("c1");
  EXPECT_EQ(cartOf("c1"), (Quantities{{"a", 1}}));
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));

  // More refused saves while that toast is up show no more toasts.
  for (int qty = 1; qty <= 40; ++qty) {
    state().setQty("boom", qty);
    // Polling after each tap lets a save start before the next tap, so failures can follow one
    // another instead of merging as in the burst above.
    h.poll();
  }
  settle("c1");
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));
  // With boom out of the cart nothing is refused any more, so no new toast comes up while the
  // clock is moved.
  state().setQty("boom", 0);
  settle("c1");

  // Once it has gone, the next failure shows a toast again.
  h.advance(kToastLifetime);
  EXPECT_THAT(h.toastTexts(), IsEmpty());
  state().setQty("boom", 1);
  settle("c1");
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:1:"));
}

TEST_F(AppStateCarts, TheStateEndsWithTheHarnessWhileSavesAreQueued) {
  refuseBoom();
  state().activeTab.set("c1");
  for (int tap = 0; tap < 500; ++tap) {
    // Quantities run from 1 to 500, so no tap removes a line. Even taps touch the refused boom and
    // odd ones a, which mixes failing saves with further edits.
    state().setQty(tap % 2 ? "a" : "boom", 1 + tap);
    h.poll();
  }
  // There is no settle before this point, on purpose: writes may still be waiting when the state
  // is released.
  EXPECT_LE(h.toastTexts().size(), 1u);
  // Asserts that no task of the state holds it any more.
  h.releaseState();
}

TEST_F(AppStateCarts, ClearEmptiesTheCartAndOnSuccessItsDiscountOverridesAndNote) {
  state().activeTab.set("c1");
  state().setQty("a", 2);
  state().setDiscount(5);
  state().setPriceOverride(8, "a");
  AppState::mutate(state().cartOrderNotes, [](auto& notes) { notes["c1"] = "call first"; });
  settle("c1");

  state().clearCart();
  EXPECT_EQ(cartOf("c1"), Quantities{});
  settle("c1");
  EXPECT_THAT(savedLines("c1"), IsEmpty());
  // The discount stays in its map as 0, while the overrides and the order note lose their entries.
  EXPECT_EQ(state().discounts.get().at("c1"), 0);
  EXPECT_FALSE(state().priceOverrides.get().contains("c1"));
  EXPECT_FALSE(state().cartOrderNotes.get().contains("c1"));
  EXPECT_THAT(h.toastTexts(), ElementsAre("تم تفريغ السلة"));

  // A cart without lines is not cleared, whatever its discount.
  state().setDiscount(4);
  state().clearCart();
  h.poll();
  EXPECT_EQ(state().discounts.get().at("c1"), 4);
  EXPECT_THAT(h.toastTexts(), ElementsAre("تم تفريغ السلة"));
}

TEST_F(AppStateCarts, AFailedClearPutsTheCartBack) {
  state().activeTab.set("c1");
  state().persistCart("c1", {{"a", 2}}, {{"a", "top shelf"}});
  settle("c1");
  // Clearing deletes the customer's rows, so refusing deletes makes it fail. The trigger comes
  // after the setup has been saved.
  h.exec(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON carts "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  state().clearCart();
  EXPECT_EQ(cartOf("c1"), Quantities{});
  settle("c1");
  EXPECT_EQ(cartOf("c1"), (Quantities{{"a", 2}}));
  EXPECT_THAT(state().cartNotes.get().at("c1"), ElementsAre(Pair("a", "top shelf")));
  // No entry at all, not even 0: the discount is reset only once the clear has succeeded.
  EXPECT_FALSE(state().discounts.get().contains("c1"));
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));
}

TEST_F(AppStateTabs, ChoosingACustomerMovesTheWalkInCartIntoTheirs) {
  state().persistCart("c1", {{"a", 1}, {"b", 3}}, {{"b", "c1 note"}});
  state().persistCart("", {{"a", 2}}, {{"a", "walk-in note"}});
  state().setDiscount(6);  // the walk-in cart is active
  AppState::mutate(state().cartOrderNotes, [](auto& notes) { notes[""] = "deliver at noon"; });
  AppState::mutate(state().cartSourceByShop, [](auto& sources) { sources[""] = "van-1"; });
  // Both carts name a source for b. The customer's own "store" has to win, while a, for which c1
  // has none, brings "van-2" along.
  AppState::mutate(state().lineSourceOverrideByShop, [](auto& sources) {
    sources[""] = {{"a", "van-2"}, {"b", "van-2"}};
    sources["c1"] = {{"b", "store"}};
  });
  state().setPriceOverride(7, "a");
  settle("c1");
  settle("");

  state().selectCustomer("c1");
  // Quantities of the same product add up, 1 + 2 for a, and b stays at 3.
  EXPECT_EQ(cartOf("c1"), (Quantities{{"a", 3}, {"b", 3}}));
  EXPECT_EQ(cartOf(""), Quantities{});
  EXPECT_EQ(state().discounts.get().at("c1"), 6);
  EXPECT_EQ(state().discounts.get().at(""), 0);
  EXPECT_EQ(state().cartOrderNotes.get().at("c1"), "deliver at noon");
  EXPECT_FALSE(state().cartOrderNotes.get().contains(""));
  EXPECT_EQ(state().cartSourceByShop.get().at("c1"), "van-1");
  EXPECT_THAT(state().lineSourceOverrideByShop.get(),
              ElementsAre(Pair("c1", ElementsAre(Pair("a", "van-2"), Pair("b", "store")))));
  EXPECT_EQ(state().priceOverride("a", std::string("c1")), 7);
  EXPECT_FALSE(state().priceOverrides.get().contains(""));
  EXPECT_THAT(state().openTabs.get(), ElementsAre("c1"));
  EXPECT_EQ(state().activeTab.get(), "c1");

  // The merge changes the rows of two customers, so both chains have to be joined before the table
  // is read.
  settle("c1");
  settle("");
  // Notes follow the line: a had none at c1 and takes the walk-in one, b keeps its own.
  EXPECT_THAT(savedLines("c1"), ElementsAre("a:3:walk-in note", "b:3:c1 note"));
  EXPECT_THAT(savedLines(""), IsEmpty());
  EXPECT_EQ(h.preferences().getString(kActiveTabKey), "c1");
}

TEST_F(AppStateTabs, AFailedMergeGivesTheWalkInLinesBack) {
  state().persistCart("c1", {{"b", 1}}, {});
  // Here boom saves normally, as refuseBoom was not called. The trigger below refuses by customer
  // instead.
  state().persistCart("", {{"boom", 2}}, {{"boom", "walk-in note"}});
  settle("c1");
  h.exec(
      "CREATE TRIGGER refuse_c1 BEFORE INSERT ON carts WHEN NEW.shop_id = 'c1' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");

  state().selectCustomer("c1");
  settle("c1");
  settle("");
  EXPECT_EQ(cartOf("c1"), (Quantities{{"b", 1}}));
  EXPECT_EQ(cartOf(""), (Quantities{{"boom", 2}}));
  EXPECT_THAT(savedLines(""), ElementsAre("boom:2:walk-in note"));
  EXPECT_THAT(h.toastTexts(), ElementsAre(kSaveFailed));
}

TEST_F(AppStateTabs, ChoosingNoCustomerOrClosingTabsLeavesTheCartsAlone) {
  state().persistCart("", {{"a", 2}}, {});
  state().selectCustomer("");
  EXPECT_THAT(state().openTabs.get(), ElementsAre(""));
  EXPECT_EQ(state().activeTab.get(), "");
  EXPECT_EQ(cartOf(""), (Quantities{{"a", 2}}));

  // c1 is listed twice, and closing it has to remove both entries while the active c3 stays.
  state().openTabs.set({"c1", "c2", "c1", "c3"});
  state().activeTab.set("c3");
  state().persistCart("c1", {{"b", 1}}, {});
  state().closeCustomerTab("c1");
  EXPECT_THAT(state().openTabs.get(), ElementsAre("c2", "c3"));
  EXPECT_EQ(state().activeTab.get(), "c3");
  // Closing the active tab empties the whole list, c2 included, and falls back to the walk-in
  // cart. The cart of c1 outlives its tab.
  state().closeCustomerTab("c3");
  EXPECT_THAT(state().openTabs.get(), IsEmpty());
  EXPECT_EQ(state().activeTab.get(), "");
  EXPECT_EQ(cartOf("c1"), (Quantities{{"b", 1}}));
}

TEST_F(AppStateTabs, OpeningAnUnknownCustomerAddsItToTheMirrorFirst) {
  store::SyncedCustomer fresh = store::SyncedCustomer::newDraft();
  fresh.name = "بقالة الحي";
  state().openShop(fresh);
  ASSERT_EQ(state().syncedCustomers.get().size(), 1u);
  EXPECT_EQ(state().syncedCustomers.get()[0].id, fresh.id);
  EXPECT_EQ(state().activeTab.get(), fresh.id);
  // The customer is found by its id this time, so the mirror must not get a second entry.
  state().openShop(fresh);
  EXPECT_EQ(state().syncedCustomers.get().size(), 1u);
}

}  // namespace
}  // namespace dz::state
