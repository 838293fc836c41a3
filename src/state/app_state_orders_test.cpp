// Order lifecycle on the app state: confirm, deliver (also by id), cancel and edit, over a real
// store file, with the toasts and the payment-adjust prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <string>

#include "engine/db/darireru_error.h"
#include "state/testing/order_test_support.h"
#include "state/order_texts.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Each test seeds orders straight into the store with place(), reads them back with order(), and
// runs the action on that copy. The actions finish asynchronously, so a test has to wait
// (toastShown, waitUntil, settled) before it looks at the store.
class OrderLifecycleState : public test::ShopFixture {};

TEST_F(OrderLifecycleState, ConfirmingAVanDraftConsumesItsLotsAndADeliveryDraftNothing) {
  place("van-draft", "pending", "van");
  state().confirmPendingOrder(order("van-draft"), "ignored");
  ASSERT_TRUE(toastShown(kToastOrderConfirmed));
  // The lot starts at 10 and the order takes 3 of p, which leaves 7. The 2 is the sale movements,
  // one for p and one for q.
  EXPECT_EQ(status("van-draft"), "confirmed");
  // 3 of p from lot-1; q, without lots, still gets its sale movement (and no slices).
  EXPECT_EQ(vanStock(), "7 2");
  EXPECT_GT(state().queueCount.get(), 0);

  // Three seconds outlast the toast on screen. Without this step the next toastShown could be met
  // by the earlier toast, which has the same text.
  app.advance(3s);
  place("delivery-draft", "pending", "delivery");
  state().confirmPendingOrder(order("delivery-draft"), "");
  ASSERT_TRUE(toastShown(kToastOrderConfirmed));
  EXPECT_EQ(status("delivery-draft"), "confirmed");
  EXPECT_EQ(vanStock(), "7 2");
}

TEST_F(OrderLifecycleState, ConfirmTellsWhatTheStoreFoundAfterwards) {
  // Confirmed meanwhile by a sync: nothing is written, the toast still says confirmed.
  place("synced", "pending", "delivery");
  // The copy is taken before the UPDATE, so the action receives an order that still says pending
  // while the store has moved on.
  const model::Order stale = order("synced");
  app.exec("UPDATE commerce_orders SET status = 'confirmed' WHERE id = 'synced'");
  state().confirmPendingOrder(stale, "");
  ASSERT_TRUE(toastShown(kToastOrderConfirmed));
  app.advance(3s);

  // Cancelled meanwhile: left alone and no toast at all.
  place("gone", "pending", "delivery");
  const model::Order draft = order("gone");
  app.exec("UPDATE commerce_orders SET status = 'cancelled' WHERE id = 'gone'");
  state().confirmPendingOrder(draft, "");
  // An absent toast proves something only once the started work has run out, hence settled()
  // before the empty check.
  ASSERT_TRUE(settled());
  EXPECT_TRUE(app.toastTexts().empty());
  EXPECT_EQ(status("gone"), "cancelled");
}

TEST_F(OrderLifecycleState, NothingHappensForOrdersTheActionsDoNotApplyTo) {
  place("confirmed", "confirmed", "van");
  place("van-draft", "pending", "van");
  place("delivered", "delivered", "van");
  state().confirmPendingOrder(order("confirmed"), "");
  state().deliverOrder(order("van-draft"), "");  // a van draft is confirmed first
  state().deliverOrder(order("delivered"), "");
  // The calls below name orders that their actions would otherwise accept, so only the store not
  // being ready can stop them.
  state().isStoreReady.set(false);
  state().confirmPendingOrder(order("van-draft"), "");
  state().cancelOrder(order("confirmed"));
  state().deliverOrderInStore("confirmed", "");
  ASSERT_TRUE(settled());
  EXPECT_TRUE(app.toastTexts().empty());
  EXPECT_EQ(status("confirmed"), "confirmed");
  EXPECT_EQ(status("van-draft"), "pending");
  EXPECT_EQ(vanStock(), "10 0");
}

TEST_F(OrderLifecycleState, AVanDraftWithoutAnySourceAsksForOneAndStaysPending) {
  place("no-source", "pending", "van", /*withSources=*/false);
  state().confirmPendingOrder(order("no-source"), "");
  ASSERT_TRUE(toastShown(kToastChooseStockSource));
  // Exactly one toast: the request for a source must not come with a failure toast beside it.
  ASSERT_TRUE(app.waitUntil([&] { return app.toastTexts().size() == 1; }));
  EXPECT_EQ(status("no-source"), "pending");
  EXPECT_EQ(vanStock(), "10 0");
}

TEST_F(OrderLifecycleState, DeliveringAVanOrderConsumesNothingMoreAndADeliveryOrderItsStock) {
  place("van-order", "confirmed", "van");
  // A load location is set by hand so that the 'none' below shows the delivery clearing it. The
  // coalesce is needed because in SQL a NULL operand would turn the whole concatenated text into
  // NULL.
  app.exec("UPDATE commerce_orders SET loaded_location_id = 'van' WHERE id = 'van-order'");
  state().deliverOrder(order("van-order"), "", "2025-06-20");
  ASSERT_TRUE(toastShown(kToastDeliveryRecorded));
  EXPECT_EQ(text("SELECT status || ' ' || delivery_date || ' ' || "
                 "coalesce(loaded_location_id, 'none') FROM commerce_orders "
                 "WHERE id = 'van-order'"),
            "delivered 2025-06-20 none");
  // The order was placed already confirmed, so no confirmation ever took its stock. The untouched
  // 10 therefore shows that delivering a van order takes nothing itself.
  EXPECT_EQ(vanStock(), "10 0");

  app.advance(3s);
  place("delivery-draft", "pending", "delivery");
  // The draft goes from pending to delivered in one call, and its 3 of p leave the lot at this
  // point (10 to 7).
  state().deliverOrder(order("delivery-draft"), "", "2025-06-21");
  ASSERT_TRUE(toastShown(kToastDeliveryRecorded));
  EXPECT_EQ(status("delivery-draft"), "delivered");
  EXPECT_EQ(vanStock(), "7 2");
}

TEST_F(OrderLifecycleState, ADeliveryWithoutADateTakesTheTenantsBusinessDay) {
  model::TenantSettings tenant;
  tenant.timezone = "Asia/Tokyo";  // the harness starts at 21:00 on 15 June there
  state().tenant.set(tenant);
  place("before-five", "confirmed", "van");
  place("at-five", "confirmed", "van");

  app.advance(7h + 30min);  // 04:30 on 16 June in Tokyo: still the 15th
  state().deliverOrder(order("before-five"), "");
  // The first delivery has to be finished before the clock moves on, or it could be dated by the
  // new day.
  ASSERT_TRUE(app.waitUntil([&] { return status("before-five") == "delivered"; }));
  app.advance(30min);  // 05:00: the 16th has begun
  state().deliverOrder(order("at-five"), "");
  ASSERT_TRUE(app.waitUntil([&] { return status("at-five") == "delivered"; }));

  EXPECT_EQ(text("SELECT delivery_date FROM commerce_orders WHERE id = 'before-five'"),
            "2025-06-15");
  EXPECT_EQ(text("SELECT delivery_date FROM commerce_orders WHERE id = 'at-five'"), "2025-06-16");
}

TEST_F(OrderLifecycleState, DeliveryByIdLoadsTheOrderOrSaysItCannot) {
  place("not-mirrored", "confirmed", "van");
  state().deliverOrderInStore("not-mirrored", "shop", "2025-06-16");
  ASSERT_TRUE(toastShown(kToastDeliveryRecorded));
  EXPECT_EQ(status("not-mirrored"), "delivered");

  app.advance(3s);
  state().deliverOrderInStore("no-such-order", "shop", std::nullopt);
  ASSERT_TRUE(toastShown(kToastDeliveryFailed));
  EXPECT_TRUE(app.logMessages().empty());  // not found is not logged
}

TEST_F(OrderLifecycleState, CancellingGivesTheStockBackOrDeletesAnUnsentOrder) {
  place("sent", "pending", "van");
  state().confirmPendingOrder(order("sent"), "");
  ASSERT_TRUE(toastShown(kToastOrderConfirmed));
  app.advance(3s);
  // Emptying the upload queue makes the order count as sent. Cancelling then keeps the row with
  // status cancelled, whereas the unsent order further down is removed outright.
  app.exec("DELETE FROM ks_crud");  // uploaded
  EXPECT_EQ(vanStock(), "7 2");

  state().cancelOrder(order("sent"));
  ASSERT_TRUE(toastShown(kToastOrderCancelled));
  EXPECT_EQ(status("sent"), "cancelled");
  // The 3 taken at confirmation return to the lot they came from: 7 + 3 = 10.
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-1'"), "10");

  app.advance(3s);
  place("unsent", "confirmed", "delivery");
  state().cancelOrder(order("unsent"));
  ASSERT_TRUE(toastShown(kToastOrderCancelled));
  EXPECT_EQ(status("unsent"), "<none>");
}

TEST_F(OrderLifecycleState, FailedWritesAreLoggedAndToastedAndChangeNothing) {
  place("o", "pending", "delivery");
  const model::Order draft = order("o");
  // Refusal is switched on after place(), which has to write an order itself.
  test::refuseOrderWrites(app);
  state().confirmPendingOrder(draft, "");
  state().deliverOrder(draft, "", "2025-06-16");
  state().cancelOrder(draft);
  ASSERT_TRUE(toastShown(kToastConfirmFailed));
  ASSERT_TRUE(toastShown(kToastDeliveryFailed));
  ASSERT_TRUE(toastShown(kToastCancelFailed));
  // A failed confirmation is logged under placePendingOrder, not under the name of the method
  // called here.
  for (const char* prefix : {"placePendingOrder failed: ", "deliverOrder failed: ",
                             "cancelOrder failed: "}) {
    EXPECT_TRUE(test::logged(app, prefix)) << prefix;
  }
  EXPECT_EQ(status("o"), "pending");
}

// The caller is told whether the draft was confirmed: a screen holds its confirm button while
// the attempt runs and frees it when nothing was done.
TEST_F(OrderLifecycleState, ConfirmTellsItsCallerWhetherTheDraftWasConfirmed) {
  place("van-draft", "pending", "van");
  place("no-source", "pending", "van", /*withSources=*/false);
  place("confirmed", "confirmed", "van");
  place("refused", "pending", "delivery");
  std::map<std::string, bool> told;
  // The answer arrives after this lambda has returned, so the callback keeps its own copy of id.
  // It holds told by reference, which is why the test waits for every answer before it ends.
  const auto confirm = [&](const std::string& id) {
    state().confirmPendingOrder(order(id), "", [&told, id](bool confirmed) {
      // A second answer would simply overwrite the first in the map and go unnoticed without this
      // check.
      EXPECT_FALSE(told.contains(id)) << id << " told twice";
      told[id] = confirmed;
    });
  };
  for (const char* id : {"van-draft", "no-source", "confirmed"}) confirm(id);
  ASSERT_TRUE(app.waitUntil([&] { return told.size() == 3; }));
  // The first three answers must be in before writes are refused, since van-draft needs its write
  // to succeed.
  test::refuseOrderWrites(app);
  confirm("refused");
  ASSERT_TRUE(app.waitUntil([&] { return told.size() == 4; }));
  // The order that was already confirmed yields false: the answer is about this attempt, not about
  // the status the order has.
  const std::map<std::string, bool> expected{
      {"van-draft", true}, {"no-source", false}, {"confirmed", false}, {"refused", false}};
  EXPECT_EQ(told, expected);
}

// Every test starts with order "o", confirmed for delivery and worth 35, under a tenant that
// rounds cash to the nearest 0.5. Tests that need exact totals replace the tenant.
class EditOrderState : public test::ShopFixture {
 protected:
  EditOrderState() {
    model::TenantSettings tenant;
    tenant.roundingIncrement = 0.5;
    tenant.roundingMode = "nearest";
    state().tenant.set(tenant);
    place("o", "confirmed", "delivery");
  }

  // Runs the edit to its end and returns its result; an exception from it reaches the test. The
  // order is read again on each call, so successive edits build on what the previous one stored.
  bool edit(std::vector<store::OrderItemWrite> lines, double discount,
            bool skipPaymentCheck = false, const std::string& orderId = "o") {
    return app.run(state().editOrder(order(orderId), "shop", std::move(lines), "ملاحظة",
                                     skipPaymentCheck, discount));
  }

  // Replaces the whole payment mirror, so payments from an earlier call in the same test are gone.
  void paid(std::vector<model::Payment> payments) {
    state().sessionPayments.set({{"shop", std::move(payments)}});
  }

  static model::Payment payment(std::string id, std::string date, double amount,
                                std::optional<std::string> orderId = "o") {
    model::Payment p;
    p.id = std::move(id);
    p.date = std::move(date);
    p.amount = amount;
    p.orderId = std::move(orderId);
    return p;
  }
};

TEST_F(EditOrderState, TheStoredDiscountAbsorbsTheCashRounding) {
  app.exec("DELETE FROM ks_crud");  // uploaded: the edit is marked as one
  // 10.75 lies midway between 10.5 and 11. The stored 0.25 brings the total to 10.5; reaching 11
  // would take a negative discount.
  ASSERT_TRUE(edit({{"q", 1, 10.75, "سطر"}}, 0));
  EXPECT_EQ(text("SELECT discount || ' ' || note || ' ' || edited FROM commerce_orders"),
            "0.25 ملاحظة 1");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity || ':' || unit_price) "
                 "FROM commerce_order_items WHERE order_id = 'o'"),
            "q:1:10.75");
  ASSERT_TRUE(toastShown(kToastOrderEdited));
  EXPECT_GT(state().queueCount.get(), 0);

  // With 1 off, 9.75 lies midway between 9.5 and 10. Here the discount shrinks to 0.75 and the
  // total becomes 10.
  ASSERT_TRUE(edit({{"q", 1, 10.75, ""}}, 1));
  EXPECT_EQ(text("SELECT discount FROM commerce_orders"), "0.75");
}

TEST_F(EditOrderState, MinimumPriceIsCheckedBeforeAnythingIsWritten) {
  EXPECT_TRUE(edit({{"p", 1, 9, ""}}, 0));  // exactly the minimum
  app.advance(3s);
  EXPECT_FALSE(edit({{"p", 2, 8.99, ""}}, 0));
  // NaN compares false with everything, so a bare "price < minimum" would let it through. It
  // stands on the second line to show that the check goes past the first.
  EXPECT_FALSE(edit({{"q", 1, 5, ""}, {"p", 2, std::numeric_limits<double>::quiet_NaN(), ""}}, 0));
  EXPECT_EQ(app.toastTexts(), (Texts{kToastBelowMinimumPrice, kToastBelowMinimumPrice}));
  // Still the line from the first, accepted edit: neither refused edit replaced it with a quantity
  // of 2.
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity) FROM commerce_order_items "
                 "WHERE order_id = 'o'"),
            "p:1");
  // A product outside the synced catalogue, or without a minimum, passes any price.
  state().syncedProducts.set({});
  EXPECT_TRUE(edit({{"p", 1, 0.5, ""}}, 0));

  state().isStoreReady.set(false);
  EXPECT_FALSE(edit({{"p", 1, 9, ""}}, 0));
}

TEST_F(EditOrderState, AFailedWriteIsToastedLoggedAndRethrown) {
  test::refuseOrderWrites(app);
  EXPECT_THROW(edit({{"p", 2, 10, ""}}, 0), engine::DarireruError);
  ASSERT_TRUE(toastShown(kToastEditFailed));
  EXPECT_TRUE(test::logged(app, "editOrder failed: "));
  // Both original lines survive, so a failed edit does not leave the order with its old lines
  // removed or the new one added.
  EXPECT_EQ(text("SELECT count(*) FROM commerce_order_items WHERE order_id = 'o'"), "2");
  EXPECT_EQ(text("SELECT discount FROM commerce_orders WHERE id = 'o'"), "0.0");
}

TEST_F(EditOrderState, PaymentAdjustPromptAtTheTolerance) {
  // The order was worth 35 (3 × 10 + 1 × 5) and paid in full.
  struct Case {
    double newPrice;
    bool raised;
  };
  // The first two totals miss the 35 paid by 3.5 below and 1.5 above, and both prompt. The third
  // is off by 0.00005, which counts as equal.
  const Case cases[] = {{31.5, true}, {36.5, true}, {35.00005, false}};
  for (const Case& c : cases) {
    // to_string prints six decimals, so the three ids stay distinct, for example "o31.500000" and
    // "o35.000050".
    place("o" + std::to_string(c.newPrice), "confirmed", "delivery");
    const std::string id = "o" + std::to_string(c.newPrice);
    paid({payment("pay-1", "2025-06-01", 35, id)});
    // Clears the prompt left by the previous case; otherwise the last case would find the one
    // raised for 36.5.
    state().pendingPaymentAdjust.set(std::nullopt);
    model::TenantSettings exact;  // no cash rounding
    // Under the fixture's 0.5 increment, 35.00005 would round to 35 and the tolerance would not be
    // tested.
    state().tenant.set(exact);
    ASSERT_TRUE(edit({{"q", 1, c.newPrice, ""}}, 0, false, id)) << c.newPrice;
    const auto& prompt = state().pendingPaymentAdjust.get();
    EXPECT_EQ(prompt.has_value(), c.raised) << c.newPrice;
    if (prompt) {
      EXPECT_EQ(prompt->payment.id, "pay-1");
      EXPECT_EQ(prompt->shopId, "shop");
      EXPECT_DOUBLE_EQ(prompt->newTotal, c.newPrice);
    }
  }
}

TEST_F(EditOrderState, TheLatestLinkedPaymentIsComparedAndTheForgivenessEditNeverAsks) {
  // The latest payment sits in the middle of the list, so position cannot decide. The two dated 9
  // June are later still but must be passed over, one being linked to another order and one to
  // none.
  paid({payment("a", "2025-06-01", 35), payment("b", "2025-06-03", 20),
        payment("c", "2025-06-02", 35), payment("z", "2025-06-09", 35, "other"),
        payment("u", "2025-06-09", 35, std::nullopt)});
  EXPECT_EQ(state().latestPaymentForOrder("o", "shop")->id, "b");
  EXPECT_EQ(state().latestPaymentForOrder("o", "nobody"), std::nullopt);
  // The latest (20) did not settle 35: no prompt.
  ASSERT_TRUE(edit({{"q", 1, 30, ""}}, 0));
  EXPECT_FALSE(state().pendingPaymentAdjust->has_value());

  // Same date: the greater id wins.
  paid({payment("a", "2025-06-03", 20), payment("b", "2025-06-03", 30)});
  EXPECT_EQ(state().latestPaymentForOrder("o", "shop")->id, "b");
  // The order now stands at 30 from the edit above and its latest payment is 30, so a drop to 12
  // would prompt if the check were not skipped.
  ASSERT_TRUE(edit({{"q", 1, 12, ""}}, 0, /*skipPaymentCheck=*/true));  // was 30, paid 30
  EXPECT_FALSE(state().pendingPaymentAdjust->has_value());
  ASSERT_TRUE(edit({{"q", 1, 14, ""}}, 0));  // was 12: 30 no longer settles it
  EXPECT_FALSE(state().pendingPaymentAdjust->has_value());
}

}  // namespace
}  // namespace dz::state
