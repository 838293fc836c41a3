/*
 * Runs the cart interface against a real app state in the test harness and compares its answers
 * with the app state's own maps and, for notes, with the database. Cart edits show in memory at
 * once, while their saves run later on the customer's write chain, so a test that reads the
 * database lets that chain finish first. The shop index is shared by the whole process: the
 * fixture fills it with one customer, c1, and empties it at the end.
 */
#include "state/app_state_cart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The cart interface over an app state whose store is ready; the harness clock stands at
// 2025-06-15 12:00 UTC.
class CartBackendAppState : public ::testing::Test {
 protected:
  CartBackendAppState() : cart(h.statePtr()) {
    // Needed before any cart is set up: persistCart does nothing while the store is not ready.
    state().isStoreReady.set(true);
    model::Shop shop;
    shop.id = "c1";
    shop.name = "سوبرماركت النور";
    model::setCatalogShops({shop});
  }
  ~CartBackendAppState() override { model::setCatalogShops({}); }

  AppState& state() { return h.state(); }
  // Waits for the customer's queued saves. Joining the last one is enough, since each write first
  // waits for the one before it.
  void settle(const std::string& shopId) {
    const auto chain = state().cartWriteChains.find(shopId);
    if (chain != state().cartWriteChains.end()) h.run(chain->second.join());
    h.poll();
  }

  // Declared before the cart, whose constructor takes the app state from it.
  testing::AppHarness h;
  AppStateCart cart;
};

TEST_F(CartBackendAppState, ListsTheActiveCartsLinesByProductId) {
  state().activeTab.set("c1");
  // The line with quantity 0 is stored in the cart like the others, but lines() must leave it out.
  state().persistCart("c1", {{"b", 2}, {"a", 1}, {"c", 0}}, {});
  EXPECT_THAT(cart.lines(), ElementsAre(store::CartLine{"a", 1}, store::CartLine{"b", 2}));
  EXPECT_EQ(cart.qty("b"), 2);
  EXPECT_EQ(cart.qty("z"), 0);
  EXPECT_EQ(cart.customerId(), "c1");

  // Switching the tab switches every answer.
  state().activeTab.set("c2");
  EXPECT_THAT(cart.lines(), IsEmpty());
  EXPECT_EQ(cart.customerId(), "c2");
}

TEST_F(CartBackendAppState, TitleAndBalanceComeFromTheActiveCustomer) {
  EXPECT_EQ(cart.title(), "طلب جديد");
  EXPECT_EQ(cart.balance(), 0);

  model::Order order;
  order.id = "o1";
  order.date = "2025-06-01";
  order.status = model::OrderStatus::delivered;
  order.items = {{"a", 3, 10.0, ""}};
  order.discount = 5;
  model::Payment payment;
  payment.id = "p1";
  payment.date = "2025-06-02";
  payment.amount = 12;
  state().sessionOrders.set({{"c1", {order}}});
  state().sessionPayments.set({{"c1", {payment}}});
  state().activeTab.set("c1");
  EXPECT_EQ(cart.title(), "سوبرماركت النور");
  // The order comes to 3 × 10 − 5 = 25, and the payment of 12 leaves 13.
  EXPECT_EQ(cart.balance(), 13);

  // A customer missing from the shop index has no balance.
  state().sessionOrders.set({{"c9", {order}}});
  state().activeTab.set("c9");
  EXPECT_EQ(cart.title(), "طلب جديد");
  // The order of 25 stands under c9, yet balance() stops at the missing shop and answers 0.
  EXPECT_EQ(cart.balance(), 0);
}

TEST_F(CartBackendAppState, NotesAreCutToTheirByteBudgetsOnWholeCharacters) {
  state().activeTab.set("c1");
  state().persistCart("c1", {{"a", 1}}, {});

  cart.setOrderNote(std::string(2001, 'x'));
  EXPECT_EQ(cart.orderNote(), std::string(2000, 'x'));
  // "é" is two bytes: the one that would straddle byte 2000 is left out whole.
  cart.setOrderNote(std::string(1999, 'x') + "é");
  EXPECT_EQ(cart.orderNote(), std::string(1999, 'x'));
  // An e with a combining acute accent is one character of three bytes.
  cart.setLineNote("a", std::string(498, 'y') + "e\u0301");
  // 498 + 3 = 501 bytes, one too many. The bare e would still fit, but it goes together with its
  // accent.
  EXPECT_EQ(cart.lineNote("a"), std::string(498, 'y'));

  // Only a note of zero bytes removes the entry; spaces are kept and saved as they are.
  cart.setLineNote("a", "   ");
  EXPECT_EQ(cart.lineNote("a"), "   ");
  settle("c1");
  EXPECT_THAT(h.texts("SELECT note FROM carts WHERE shop_id = 'c1'"), ElementsAre("   "));
  cart.setLineNote("a", "");
  // No wait is needed here, because the in-memory notes change before the save runs. An empty line
  // note loses its entry, while the empty order note below stays as an empty string.
  EXPECT_FALSE(state().cartNotes.get().at("c1").contains("a"));
  cart.setOrderNote("");
  EXPECT_EQ(state().cartOrderNotes.get().at("c1"), "");
}

TEST_F(CartBackendAppState, OrderDateDefaultsToTodayAndStaysWithinThirtyDays) {
  EXPECT_EQ(cart.orderDate(), "2025-06-15");
  struct Case {
    std::string chosen;
    std::string stored;
  };
  // With today at 2025-06-15 the range runs from 2025-05-16 to 2025-07-15. Dates outside it move
  // to the nearer end, and an empty choice lands on the early end, not on today.
  const std::vector<Case> cases = {
      {"2025-07-30", "2025-07-15"},
      {"2025-05-01", "2025-05-16"},
      {"2025-06-20", "2025-06-20"},
      {"", "2025-05-16"},
  };
  for (const Case& c : cases) {
    cart.setOrderDate(c.chosen);
    EXPECT_EQ(state().draftOrderDate.get(), c.stored) << c.chosen;
    EXPECT_EQ(cart.orderDate(), c.stored);
  }
}

TEST_F(CartBackendAppState, PricesDiscountAndModePassThroughToTheActiveCart) {
  state().activeTab.set("c1");
  EXPECT_EQ(cart.effectivePrice("a", 12.5), 12.5);
  cart.setPriceOverride("a", 11);
  EXPECT_EQ(cart.priceOverride("a"), 11);
  EXPECT_EQ(cart.effectivePrice("a", 12.5), 11);
  // Clearing the override removes it, so priceOverride() answers nullopt again and not the list
  // price.
  cart.setPriceOverride("a", std::nullopt);
  EXPECT_EQ(cart.priceOverride("a"), std::nullopt);

  cart.setDiscount(3.5);
  EXPECT_EQ(cart.discount(), 3.5);
  EXPECT_EQ(state().discounts.get().at("c1"), 3.5);

  cart.setFulfillmentMode(model::FulfillmentMode::delivery);
  EXPECT_EQ(cart.fulfillmentMode(), model::FulfillmentMode::delivery);
  EXPECT_TRUE(cart.isNewOrder());
  EXPECT_TRUE(cart.isReady());
}

TEST_F(CartBackendAppState, CommitsAnswerFalseBeforeTheStoreIsReadyOrWhenNothingIsPlaced) {
  state().activeTab.set("c1");
  // Filled while the store is still ready; after the next line persistCart would leave the cart
  // empty.
  state().persistCart("c1", {{"a", 1}}, {});
  state().isStoreReady.set(false);
  EXPECT_FALSE(h.run(cart.confirm()));
  EXPECT_FALSE(h.run(cart.saveDraft()));
  // Both calls returned before trying a placement, so no refusal was explained with a toast.
  EXPECT_THAT(h.toastTexts(), IsEmpty());

  state().isStoreReady.set(true);
  // With the store ready, confirm() can answer false only because the placement itself was
  // refused.
  EXPECT_FALSE(h.run(cart.confirm()));
  EXPECT_FALSE(h.run(cart.saveDraft()));
}

}  // namespace
}  // namespace dz::state
