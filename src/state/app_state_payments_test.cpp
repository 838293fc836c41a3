// Payments on the app state over a real store file: recording, editing and deleting them with
// their toasts and cheque photos, the forgiveness prompt and the payment-adjust answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/day_text.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/payment_rules.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The fixture starts each test with one customer "shop" and one stored order "o1", whose subtotal
// is 10 × 10 = 100; the forgiveness tests derive their residuals from that figure. The order is
// written straight to the file and is not put in `sessionOrders`, so a test that needs the
// mirrored copy sets it itself. GoogleTest builds a new fixture for each test, so no rows, toasts
// or photos carry over.
class PaymentsFixture : public ::testing::Test {
 protected:
  PaymentsFixture() {
    app.exec("INSERT INTO commerce_customers (id, name) VALUES ('shop', 'بقالة النور')");
    // Order "o1": 10 of "p" at 10, a subtotal of 100.
    app.exec(
        "INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, discount, "
        "fulfillment_mode) VALUES ('o1', 'shop', '2025-06-14', 'confirmed', 0, 0, 'van')");
    app.exec("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
             "VALUES ('i1', 'o1', 'p', 10, 10)");
    // Seeding goes through the same tables the app writes, so whatever it left in `ks_crud` is
    // cleared here and later queue counts reflect the test's own writes.
    app.exec("DELETE FROM ks_crud");
    // Deleting, adjusting and forgiving do nothing while this is false, so the tests that expect
    // an effect depend on it being set here.
    state().isStoreReady.set(true);
  }

  AppState& state() { return app.state(); }

  // Waits for the toast because `deletePayment` and `resolvePaymentAdjust` are called without
  // `app.run` and finish later. The text may stand anywhere in the list, so a toast left by an
  // earlier step with the same words also satisfies it.
  bool toastShown(const std::string& text) {
    return app.waitUntil([&] {
      const auto texts = app.toastTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }

  // Gives the payment as one '|'-joined text, or "" when there is no such row. In SQLite, joining
  // with a NULL makes the whole text NULL, so `order_id`, which is NULL for a payment without an
  // order, is spelled out as 'NULL'. Amounts are stored as reals and read back with a decimal
  // point: 10 becomes "10.0".
  std::string paymentRow(const std::string& id) {
    const auto rows = app.texts(
        "SELECT customer_id || '|' || payment_date || '|' || amount || '|' || method || '|' || "
        "note || '|' || created_by || '|' || ifnull(order_id, 'NULL') FROM commerce_payments "
        "WHERE id = '" + id + "'");
    return rows.empty() ? "" : rows[0];
  }

  bool hasPhoto(const std::string& id) {
    return fs::exists(state().chequesDirectory() / (id + ".jpg"));
  }

  // Runs the recording to its end, so the row, the toast and any forgiveness prompt can be checked
  // right after it returns, with no waiting. The customer, the method and the empty note are
  // fixed; tests vary the id, amount, order and cheque.
  void record(const std::string& id, double amount, std::optional<std::string> orderId = {},
              std::optional<std::string> cheque = {}) {
    app.run(state().recordPayment(id, "shop", amount, "نقدي", "", std::move(orderId),
                                  std::move(cheque)));
  }

  testing::AppHarness app;
};

using PaymentsState = PaymentsFixture;
using Forgiveness = PaymentsFixture;

TEST_F(PaymentsState, RecordingWritesTheRowOnTheBusinessDayAndToastsTheAmount) {
  model::TenantSettings tenant = state().tenant.get();
  tenant.currencyDecimals = 2;
  tenant.currency = "JOD";
  state().tenant.set(tenant);

  record("pay-1", 1250.5);

  // The expected day comes from the same time zone and clock as the app's, so the test holds
  // whatever date the harness runs on.
  const auto day = model::businessDayString(tenant.timezone, state().now());
  // The empty fields after the method are the note and the creator: with no rep set, the creator
  // is stored as an empty text and not as NULL, which would turn the whole row text NULL.
  EXPECT_EQ(paymentRow("pay-1"), "shop|" + day + "|1250.5|نقدي|||NULL");
  EXPECT_EQ(app.toastTexts(), Texts{"تم تسجيل دفعة 1,250.5 JOD"});
  EXPECT_GT(state().queueCount.get(), 0);
  EXPECT_FALSE(state().pendingForgiveness.get());  // no order, no prompt
}

TEST_F(PaymentsState, RecordingWithARepWritesItAsCreatorAndNoRepAsEmpty) {
  state().currentAgentId.set("rep-7");
  record("pay-1", 10, "o1");
  EXPECT_TRUE(paymentRow("pay-1").ends_with("|10.0|نقدي||rep-7|o1")) << paymentRow("pay-1");
}

TEST_F(PaymentsState, AFailedRecordingRemovesTheChequePhotoAndAGoodOneKeepsIt) {
  // The photo is saved under the payment's id before the payment is recorded, so a refused
  // recording has a file to clean up.
  state().saveChequePhoto("jpeg", "pay-1");
  record("pay-1", 10, std::nullopt, "jpeg");
  EXPECT_TRUE(hasPhoto("pay-1"));  // no backend here: the photo waits for its upload

  // The same id again is refused by the table.
  state().saveChequePhoto("jpeg 2", "pay-1");
  record("pay-1", 20, std::nullopt, "jpeg 2");
  EXPECT_FALSE(hasPhoto("pay-1"));
  EXPECT_EQ(app.toastTexts().back(), "تعذّر تسجيل الدفعة");
  // The refused second write leaves the first row as it was, at 10 and not 20.
  EXPECT_EQ(app.texts("SELECT amount FROM commerce_payments"), Texts{"10.0"});
  EXPECT_TRUE(app.logMessages().empty());
}

TEST_F(PaymentsState, EditingRewritesThePaymentAndLeavesItsPhoto) {
  record("pay-1", 10, "o1");
  state().saveChequePhoto("jpeg", "pay-1");
  // The last argument is the order: passing none detaches the payment from "o1", so the row goes
  // from "o1" to NULL. The date is also replaced by the one given.
  app.run(state().editPayment("pay-1", 12.5, "شيك", "بنك", "2025-06-01", std::nullopt));
  EXPECT_EQ(paymentRow("pay-1"), "shop|2025-06-01|12.5|شيك|بنك||NULL");
  EXPECT_EQ(app.toastTexts().back(), "تم تعديل الدفعة");
  EXPECT_TRUE(hasPhoto("pay-1"));
}

TEST_F(PaymentsState, DeletingRemovesTheRowThenThePhoto) {
  record("pay-1", 10);
  state().saveChequePhoto("jpeg", "pay-1");
  // Recording has queued its own change. Emptying the table and zeroing the count lets the final
  // check of 1 stand for the delete alone.
  app.exec("DELETE FROM ks_crud");
  state().queueCount.set(0);

  state().deletePayment("pay-1");
  // The checks below run as soon as the toast is seen, so the row, the photo and the queue count
  // must all be settled by the time it shows.
  ASSERT_TRUE(toastShown("تم حذف الدفعة"));
  EXPECT_EQ(paymentRow("pay-1"), "");
  EXPECT_FALSE(hasPhoto("pay-1"));
  EXPECT_EQ(state().queueCount.get(), 1);
}

TEST_F(PaymentsState, AFailedDeleteKeepsThePaymentAndItsPhoto) {
  record("pay-1", 10);
  state().saveChequePhoto("jpeg", "pay-1");
  // The trigger aborts the DELETE statement inside SQLite, which gives a real write failure while
  // the row stays in place.
  app.exec(
      "CREATE TRIGGER refuse BEFORE DELETE ON commerce_payments"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");

  state().deletePayment("pay-1");
  ASSERT_TRUE(toastShown("تعذّر حذف الدفعة"));
  EXPECT_NE(paymentRow("pay-1"), "");
  EXPECT_TRUE(hasPhoto("pay-1"));  // it still belongs to a payment that will be uploaded
}

TEST_F(PaymentsState, NothingIsDeletedOrAdjustedBeforeTheStoreIsReady) {
  record("pay-1", 10, "o1");
  state().saveChequePhoto("jpeg", "pay-1");
  state().isStoreReady.set(false);
  const auto toasts = app.toastTexts().size();

  state().deletePayment("pay-1");
  // The new total of 20 differs from the stored 10, so the request would be a real edit if it were
  // let through.
  state().resolvePaymentAdjust({model::randomUuid(), {.id = "pay-1", .amount = 10}, "shop", 20});
  // There is no event to wait for when nothing should happen, so time is moved on to let any work
  // started by mistake show itself.
  app.advance(std::chrono::seconds(1));
  EXPECT_NE(paymentRow("pay-1"), "");
  EXPECT_TRUE(hasPhoto("pay-1"));
  EXPECT_EQ(app.toastTexts().size(), toasts);
}

TEST_F(PaymentsState, TheAdjustAnswerCashRoundsTheNewTotal) {
  record("pay-1", 40, "o1");
  model::TenantSettings tenant = state().tenant.get();
  tenant.roundingIncrement = 0.5;
  tenant.roundingMode = " Up ";
  state().tenant.set(tenant);
  // The date and note differ from what `record` stored (the business day and an empty note), so
  // the expected row shows that the answer writes the payment it is handed, with the amount alone
  // replaced.
  const model::Payment payment{.id = "pay-1",
                               .date = "2025-06-10",
                               .amount = 40,
                               .method = "نقدي",
                               .note = "n",
                               .orderId = "o1"};

  // 47.3 / 0.5 is 94.6 steps, taken up to 95, which is 47.5.
  state().resolvePaymentAdjust({model::randomUuid(), payment, "shop", 47.3});
  ASSERT_TRUE(toastShown("تم تعديل الدفعة"));
  EXPECT_EQ(paymentRow("pay-1"), "shop|2025-06-10|47.5|نقدي|n||o1");
}

// The answer reads the tenant's mode as every other caller does: "up" and "down" once trimmed
// and lower-cased, and the nearest step for any other text (a synced "half-up", "ROUND", an
// empty setting), a half step away from zero.
using PaymentAdjustAnyMode = PaymentsFixture;

TEST_F(PaymentAdjustAnyMode, AnyOtherModeTextRoundsTheNewTotalToTheNearestStep) {
  // With a step of 0.5, 47.2 is 94.4 steps: the nearest is 94 (47.0) while "up" gives 95 (47.5),
  // so this value tells the two modes apart. The smaller steps test halves that doubles can't hold
  // exactly: 0.15 / 0.1 comes out just under 1.5, so rounding the bare quotient would give 0.1
  // where 0.2 is expected.
  const struct {
    const char* mode;
    double increment;
    double newTotal;
    const char* amount;  // the payment's amount as stored
  } cases[] = {
      {"half-up", 0.5, 47.3, "47.5"},   {"ROUND", 0.5, 47.3, "47.5"},
      {"", 0.5, 47.3, "47.5"},          {" Nearest ", 0.5, 47.3, "47.5"},
      {"half-up", 0.5, 47.2, "47.0"},   {"ROUND", 0.5, 47.2, "47.0"},
      {"", 0.5, 47.2, "47.0"},          {" Nearest ", 0.5, 47.2, "47.0"},
      {"half-up", 0.1, 2.05, "2.1"},    {"", 0.1, 0.15, "0.2"},
      {" Nearest ", 0.05, 1.025, "1.05"}, {"ROUND", 1, 56.5, "57.0"},
      // The three names, whatever their case and the white space around them.
      {" Up ", 0.5, 47.2, "47.5"},      {"DOWN\n", 0.5, 47.3, "47.0"},
      {"nearest", 0.5, 47.3, "47.5"},
  };
  model::TenantSettings tenant = state().tenant.get();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.mode << "\" in " << c.increment << ", "
                                      << c.newTotal);
    record("pay-1", 40, "o1");
    tenant.roundingIncrement = c.increment;
    tenant.roundingMode = c.mode;
    state().tenant.set(tenant);
    const model::Payment payment{.id = "pay-1",
                                 .date = "2025-06-10",
                                 .amount = 40,
                                 .method = "نقدي",
                                 .note = "n",
                                 .orderId = "o1"};
    state().resolvePaymentAdjust({model::randomUuid(), payment, "shop", c.newTotal});
    const std::string expected = std::string("shop|2025-06-10|") + c.amount + "|نقدي|n||o1";
    // Waits on the row and not on the toast, since the toast of an earlier case is still in the
    // list and would end the wait at once. No case expects 40, so the freshly recorded row can't
    // match by accident.
    EXPECT_TRUE(app.waitUntil([&] { return paymentRow("pay-1") == expected; }))
        << paymentRow("pay-1");
    // Each case records "pay-1" again, and the table refuses an id it already holds.
    app.exec("DELETE FROM commerce_payments");
  }
}

// The residual is the subtotal less the discount, held between 0 and the subtotal, less the amount
// paid; it counts when above 0.0001 and at most 5. A discount of 150 is held to 100, leaving a
// total of 0, and an amount of -3 then gives 3. A discount of -10 taken as it stands would make
// the total 110 and the residual 15, outside the bounds.
TEST(ForgivenessRules, ResidualIsTheClampedTotalLessThisPaymentWithinTheBounds) {
  struct Case {
    double discount;
    double amount;
    std::optional<double> residual;
  };
  model::Order order;
  order.items = {{"p", 10, 10.0, ""}};  // subtotal 100
  for (const auto& c : std::vector<Case>{
           {0, 95, 5.0},           // the upper bound itself
           {0, 94.99, std::nullopt},  // 5.01
           {0, 99.99995, std::nullopt},  // not above 0.0001
           {0, 100.5, std::nullopt},
           {0, 99, 1.0},
           {-10, 95, 5.0},     // a negative discount counts as none
           {150, -3, 3.0},     // a discount above the subtotal counts as the subtotal
           {20, 77, 3.0},
       }) {
    order.discount = c.discount;
    const auto residual = forgivenessResidual(order, c.amount);
    // Stops the test on a mismatch, because `*c.residual` below may be read only when both sides
    // hold a value.
    ASSERT_EQ(residual.has_value(), c.residual.has_value()) << c.discount << " " << c.amount;
    if (residual) {
      EXPECT_NEAR(*residual, *c.residual, 1e-9) << c.discount << " " << c.amount;
    }
  }
}

// An edit keeps what a write-off left only while the order still holds those amounts and the
// edit leaves its products, quantities, prices and the rep's discount as they were.
TEST(ForgivenessRules, AnEditKeepsTheWriteOffsTotalOnlyWhileNothingButNotesChanged) {
  model::Order order;
  order.id = "o1";
  order.items = {{"p", 2, 1.1, ""}, {"q", 1, 1.13, "n"}};  // 3.33
  order.discount = 0.33;                                  // 3.00 left by the write-off
  // The rep gave 0.3 and the write-off raised the order's discount to 0.33, so the record holds
  // the rep's own part beside the amounts the write-off left: 3.33 before discount and 3.0 after.
  const model::RecordedRepDiscount writtenOff{.discount = 0.3,
                                              .writeOff = model::OrderAmounts{3.33, 3.0}};
  using Lines = std::vector<store::OrderItemWrite>;
  const Lines same = {{"q", 1, 1.13, "another note"}, {"p", 2, 1.1, ""}};
  // `discount` is what the edit asks for and is matched against the rep's recorded 0.3, while
  // `orderDiscount` is what the order carries now: 0.43 leaves 2.90 and no longer fits the
  // recorded 3.0. Swapping "q" for "r" at the same price keeps the sum at 3.33, so comparing sums
  // would not be enough. Splitting "p" into 1 + 1 still counts as 2.
  const struct {
    const char* what;
    Lines lines;
    double discount;
    std::optional<model::RecordedRepDiscount> recorded;
    double orderDiscount;
    bool kept;
  } cases[] = {
      {"notes only, lines in another order", same, 0.3, writtenOff, 0.33, true},
      {"one product split over two lines", {{"p", 1, 1.1, ""}, {"q", 1, 1.13, ""}, {"p", 1, 1.1, ""}},
       0.3, writtenOff, 0.33, true},
      {"a quantity", {{"p", 3, 1.1, ""}, {"q", 1, 1.13, ""}}, 0.3, writtenOff, 0.33, false},
      {"a price", {{"p", 2, 1.15, ""}, {"q", 1, 1.08, ""}}, 0.3, writtenOff, 0.33, false},
      {"a product", {{"p", 2, 1.1, ""}, {"r", 1, 1.13, ""}}, 0.3, writtenOff, 0.33, false},
      {"a line removed", {{"p", 2, 1.1, ""}}, 0.3, writtenOff, 0.33, false},
      {"the discount", same, 0.35, writtenOff, 0.33, false},
      {"the order moved on", same, 0.3, writtenOff, 0.43, false},
      {"no write-off", same, 0.3, model::RecordedRepDiscount{.discount = 0.3}, 0.33, false},
      {"no record", same, 0.3, std::nullopt, 0.33, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    order.discount = c.orderDiscount;
    const auto totals = editTotalsKeptFromWriteOff(order, c.lines, c.discount, c.recorded);
    ASSERT_EQ(totals.has_value(), c.kept);
    if (!totals) continue;
    EXPECT_NEAR(totals->subtotal, 3.33, 1e-12);
    // Compared exactly, unlike its neighbours: a floating-point remainder left in the total would
    // fail here.
    EXPECT_EQ(totals->total, 3.0);
    EXPECT_NEAR(totals->storedDiscount, 0.33, 1e-12);
  }
}

TEST(ForgivenessRules, LinesTakeTheLinePriceElseTheCataloguePriceElseZero) {
  model::Product listed;
  listed.productId = "listed";
  listed.price = 7.5;
  model::setCatalogProducts({listed});
  model::Order order;
  order.items = {{"p", 2, 3.0, "a"}, {"listed", 1, std::nullopt, ""}, {"gone", 4, std::nullopt, "b"}};
  const auto read = forgivenessLines(order);
  // The catalogue is global to the process, so it is emptied before the first ASSERT, which could
  // return early and leave the product behind for other tests.
  model::setCatalogProducts({});
  ASSERT_TRUE(read.has_value());
  const auto& lines = *read;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].unitPrice, 3.0);
  EXPECT_EQ(lines[0].note, "a");
  EXPECT_EQ(lines[1].unitPrice, 7.5);
  EXPECT_EQ(lines[2].unitPrice, 0.0);
  EXPECT_EQ(lines[2].qty, 4);
}

TEST_F(Forgiveness, AStoredOrderNotMirroredStillRaisesThePrompt) {
  record("pay-1", 96, "o1");
  const auto prompt = state().pendingForgiveness.get();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->order.id, "o1");
  EXPECT_EQ(prompt->shopId, "shop");
  EXPECT_NEAR(prompt->residual, 4, 1e-9);

  // A later qualifying payment replaces it; one that settles the order leaves it alone.
  record("pay-2", 98, "o1");
  // The residual is worked out from the latest payment alone: 100 - 98 = 2, with the 96 already
  // recorded left out. Prompts are told apart by id.
  EXPECT_NE(state().pendingForgiveness.get()->id, prompt->id);
  EXPECT_NEAR(state().pendingForgiveness.get()->residual, 2, 1e-9);
  const auto kept = state().pendingForgiveness.get()->id;
  record("pay-3", 100, "o1");
  EXPECT_EQ(state().pendingForgiveness.get()->id, kept);
}

TEST_F(Forgiveness, ForgivingWritesTheRemainderOffAsDiscount) {
  record("pay-1", 96, "o1");
  const auto prompt = state().pendingForgiveness.get();
  ASSERT_TRUE(prompt);
  state().resolveForgiveness(*prompt);
  ASSERT_TRUE(app.waitUntil([&] {
    return app.texts("SELECT discount FROM commerce_orders WHERE id = 'o1'") == Texts{"4.0"};
  }));
  // Forgiving changes the discount and must leave the order's lines with the same quantity and
  // price.
  EXPECT_EQ(app.texts("SELECT product_id || ' ' || quantity || ' ' || unit_price FROM "
                      "commerce_order_items WHERE order_id = 'o1'"),
            Texts{"p 10 10.0"});
  EXPECT_FALSE(state().pendingPaymentAdjust.get());  // the payment check is off
  // The rep's discount is what it was (none) plus what was forgiven, with the amounts left.
  EXPECT_EQ(app.texts("SELECT discount || ' ' || write_off_net || ' ' || write_off_total FROM "
                      "order_rep_discounts WHERE order_id = 'o1'"),
            Texts{"4.0 100.0 96.0"});

  // Before the store is ready nothing is forgiven.
  state().isStoreReady.set(false);
  // Reuses the prompt already answered, so a second write-off would show as a discount other than
  // 4.
  state().resolveForgiveness(*prompt);
  app.advance(std::chrono::seconds(1));
  EXPECT_EQ(app.texts("SELECT discount FROM commerce_orders WHERE id = 'o1'"), Texts{"4.0"});
}

TEST_F(Forgiveness, TheMirroredOrderComesFirstAndAnUnknownOrderRaisesNothing) {
  model::Order mirrored;
  mirrored.id = "o1";
  mirrored.items = {{"p", 1, 50.0, ""}};  // the mirror says 50, the file 100
  state().sessionOrders.set({{"shop", {mirrored}}});
  // Measured against the mirror, 50 - 47 leaves 3 and raises the prompt; measured against the
  // stored order, 100 - 47 leaves 53, which is over the bound and would raise none.
  record("pay-1", 47, "o1");
  ASSERT_TRUE(state().pendingForgiveness.get());
  EXPECT_NEAR(state().pendingForgiveness.get()->residual, 3, 1e-9);

  // Cleared so that the check below can't be met or broken by the earlier prompt, which stays set
  // when a payment raises none.
  state().pendingForgiveness.set(std::nullopt);
  // An order id that matches nothing costs only the prompt: the payment is still recorded and
  // announced.
  record("pay-2", 1, "missing");
  EXPECT_FALSE(state().pendingForgiveness.get());
  EXPECT_EQ(app.toastTexts().back(), "تم تسجيل دفعة 1 " + state().tenant->currency);
}

}  // namespace
}  // namespace dz::state
