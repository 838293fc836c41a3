// Editing a placed order prices it exactly as a new order of the edited lines with the rep's
// own discount: the earlier cash-rounding remainder is never carried over as a discount, and a
// discount the rep gave stays as given, edit after edit. Orders are placed from the cart and
// edited through the edit cart over the real app state and store file; what is compared is
// what the rep and the customer see: the saved total and discount, the feed's opened order and
// both papers of the receipt.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/cash_rounding.h"
#include "model/identifiers.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "model/testing/exact_decimal.h"
#include "printing/a4_page_view.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "state/app_state_edit_host.h"
#include "state/testing/order_test_support.h"
#include "store/edit_cart.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using Quantities = std::map<std::string, std::int64_t>;

// The two products every order here is made of ("a" and "b"), and a third ("c") that some
// edits add.
struct Prices {
  double first = 0;
  double second = 0;
  double third = 0;  // 0: no third product
};

class EditKeepsTotals : public state::test::ShopFixture {
 protected:
  EditKeepsTotals() : context(app.statePtr(), nullptr) {
    shop = testing::makeShop("shop", "بقالة النور");
    model::setCatalogShops({shop});
  }
  ~EditKeepsTotals() override {
    model::setCatalogShops({});
    model::setCatalogProducts({});
  }

  // Makes "a", "b" (and "c" when priced) the catalogue at `prices` under `tenant`, as the
  // catalogue watch does.
  void useCatalogue(const model::TenantSettings& tenant, const Prices& prices) {
    state().tenant.set(tenant);
    std::vector<store::SyncedProduct> rows = {
        syncedProduct("a", "زيت", "", prices.first, std::nullopt),
        syncedProduct("b", "أرز", "", prices.second, std::nullopt)};
    if (prices.third > 0) rows.push_back(syncedProduct("c", "سكر", "", prices.third, std::nullopt));
    state().applyCatalogRows(std::move(rows));
  }

  // Places a delivery order of `lines` from the cart with the rep's `discount` typed in its
  // footer (0: none) and waits until it is written; "" when it was refused.
  std::string placeFromCart(const Quantities& lines, double discount) {
    state().currentAgentId.set("rep-1");
    state().activeTab.set("shop");
    state().cartSourceByShop.set({{"shop", "van"}});
    state().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
    state::AppState::mutate(state().carts, [&](auto& m) {
      m["shop"] = store::CartQuantities(lines.begin(), lines.end());
    });
    state::AppState::mutate(state().discounts, [&](auto& m) { m["shop"] = discount; });
    const std::optional<std::string> id =
        state().placeOrderFromCart(model::OrderStatus::confirmed);
    if (!id) return {};
    app.run(state().cartWriteChains.at("shop").join());
    return *id;
  }

  // Opens the edit cart over the stored order `id` as the edit screen does, and waits for it to
  // load. Null when the order is missing.
  std::shared_ptr<store::EditCart> openEdit(const std::string& id) {
    auto cart = std::make_shared<store::EditCart>(
        std::make_shared<state::AppStateEditHost>(app.statePtr()), order(id), shop);
    EXPECT_TRUE(app.waitUntil([&] { return cart->isReady(); }));
    return cart;
  }

  // Sets the edit cart's quantities to `lines` (a product missing from them is removed) and
  // saves the edit.
  bool saveEdit(store::EditCart& cart, const Quantities& lines) {
    for (const store::CartLine& line : cart.lines()) {
      if (!lines.contains(line.productId)) cart.setQty(line.productId, 0);
    }
    for (const auto& [productId, qty] : lines) cart.setQty(productId, qty);
    return app.run(cart.confirm());
  }

  // What the feed shows for order `id` once opened: its totals rows, "label=−amount".
  std::string feedTotals(const std::string& id) {
    state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {order(id)}; });
    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("shop"));
    feed.setContext(&context);
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      app.poll();
    }
    feed.toggle(QString::fromStdString(id));
    if (feed.entryList().rowCount() != 1) return "<no entry>";
    QStringList totals;
    for (const auto& row : feed.entryList().rows().front().value("totals").toList()) {
      const auto m = row.toMap();
      totals << m.value("label").toString() + "=" + m.value("minus").toString() +
                    m.value("amount").toString();
    }
    return totals.join('|').toStdString();
  }

  // Every text the thermal receipt and the A4 page of order `id` draw, in drawing order.
  std::string receiptTexts(const std::string& id, const model::TenantSettings& tenant) {
    const printing::ReceiptData data =
        *printing::buildReceiptData(order(id), &shop, "سامي", tenant, {}, {});
    printing::ReceiptA4PageView page;
    page.data = data;
    page.rows = data.lines;
    QStringList texts;
    for (const printing::DisplayList& list :
         {printing::ReceiptView{data}.layout(printing::kThermalReceiptWidth, tenant),
          page.layout(tenant)}) {
      for (const printing::TextRun* run : printing::textRuns(list)) texts << run->text;
      texts << "||";
    }
    return texts.join('|').toStdString();
  }

  // The edited order `edited` and a new order `fresh` of the same lines with the same rep
  // discount agree in every figure the rep and the customer see.
  void expectSameAsNewOrder(const std::string& edited, const std::string& fresh,
                            const model::TenantSettings& tenant) {
    const model::Order a = order(edited);
    const model::Order b = order(fresh);
    EXPECT_NEAR(a.total().value(), b.total().value(), 1e-9);
    EXPECT_NEAR(a.discount.value(), b.discount.value(), 1e-9);
    // The stored total is charged.
    EXPECT_NEAR(a.subtotal().value() - a.discount.value(), a.total().value(), 1e-9);
    EXPECT_EQ(feedTotals(edited), feedTotals(fresh));
    EXPECT_EQ(receiptTexts(edited, tenant), receiptTexts(fresh, tenant));
  }

  // Records a cash payment of `amount` for order `id` as the payment modal does (the order as
  // the customer's mirror holds it), and answers the forgiveness prompt it raises, if any.
  std::optional<state::AppState::ForgivenessPrompt> pay(const std::string& id, double amount) {
    state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {order(id)}; });
    state().pendingForgiveness.set(std::nullopt);
    app.run(state().recordPayment(model::uuidV7String(), "shop", amount, "نقدًا", "", id,
                                  std::nullopt));
    return state().pendingForgiveness.get();
  }

  // Forgives what `prompt` offers and waits until the order's discount has changed.
  bool forgive(const state::AppState::ForgivenessPrompt& prompt) {
    const std::string discount =
        "SELECT discount FROM commerce_orders WHERE id = '" + prompt.order.id + "'";
    const std::vector<std::string> before = app.texts(discount);
    state().resolveForgiveness(prompt);
    return app.waitUntil([&] { return app.texts(discount) != before; });
  }

  model::Shop shop;
  AppContext context;
};

model::TenantSettings tenantOf(std::int64_t decimals, double increment, const char* mode) {
  model::TenantSettings tenant = state::test::roundingTenant(decimals, increment, "₪");
  tenant.roundingMode = mode;
  return tenant;
}

// A tenant's rounding, the prices of an order's lines and a discount the rep typed.
struct Workspace {
  std::int64_t decimals;
  double increment;
  Prices prices;
  double typedDiscount;  // a multiple of the increment, as the footer rounds it
};

// Two workspaces, in every rounding mode, with no discount and with one the rep
// typed; each order edited three times, a line dropped and brought back.
TEST_F(EditKeepsTotals, EveryEditIsPricedAsANewOrderWithTheRepsOwnDiscount) {
  const Workspace workspaces[] = {
      {2, 0.05, {1.1, 1.13}, 0.1},
      {3, 0.005, {2.125, 1.002}, 0.015},
      {2, 0.25, {3.3, 0.4}, 0.5},
  };
  const std::vector<Quantities> edits = {{{"a", 3}}, {{"a", 2}, {"b", 2}}, {{"a", 1}, {"b", 1}}};
  for (const Workspace& w : workspaces) {
    for (const char* mode : {"nearest", "up", "down"}) {
      const model::TenantSettings tenant = tenantOf(w.decimals, w.increment, mode);
      useCatalogue(tenant, w.prices);
      for (const double discount : {0.0, w.typedDiscount}) {
        SCOPED_TRACE(::testing::Message() << w.increment << " steps, " << mode << ", discount "
                                          << discount);
        const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, discount);
        ASSERT_FALSE(id.empty());
        for (const Quantities& lines : edits) {
          const auto cart = openEdit(id);
          // The edit starts from the rep's discount, not from the stored net − total.
          EXPECT_EQ(cart->discount(), discount);
          ASSERT_TRUE(saveEdit(*cart, lines));
          const std::string fresh = placeFromCart(lines, discount);
          ASSERT_FALSE(fresh.empty());
          expectSameAsNewOrder(id, fresh, tenant);
        }
      }
    }
  }
}

// A reported case: 1.1 + 1.13 is charged 2.20 in 0.05 steps, 0.03 of it stored as the
// remainder; three of the first product and none of the second then charge 3.30, with no
// "خصم الطلب" row in the feed.
TEST_F(EditKeepsTotals, TheRemainderOfTheFirstOrderIsNotCarriedOver) {
  const model::TenantSettings tenant = tenantOf(2, 0.05, "nearest");
  useCatalogue(tenant, {1.1, 1.13});
  const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(id.empty());
  EXPECT_NEAR(order(id).discount.value(), 0.03, 1e-9);
  EXPECT_NEAR(order(id).total().value(), 2.2, 1e-9);

  ASSERT_TRUE(saveEdit(*openEdit(id), {{"a", 3}}));
  EXPECT_EQ(order(id).discount, 0);
  EXPECT_NEAR(order(id).total().value(), 3.3, 1e-9);
  EXPECT_EQ(feedTotals(id), "المجموع الفرعي=3.3|الإجمالي=3.3");

  // The three-decimal workspace, rounding up to 0.005: 2.125 + 1.002 is charged 3.125 (never
  // more than the lines), 0.002 stored as the remainder; two edits back to the first product
  // alone charge 2.125, not 2.12.
  const model::TenantSettings omani = tenantOf(3, 0.005, "up");
  useCatalogue(omani, {2.125, 1.002});
  const std::string second = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(order(second).total().value(), 3.125, 1e-9);
  ASSERT_TRUE(saveEdit(*openEdit(second), {{"a", 1}}));
  ASSERT_TRUE(saveEdit(*openEdit(second), {{"a", 1}}));
  EXPECT_NEAR(order(second).total().value(), 2.125, 1e-9);
  EXPECT_EQ(order(second).discount, 0);
}

// An order this device has no record for (placed by another client, or before records were
// kept) starts its edit from the discount its stored amounts show, never from the remainder.
TEST_F(EditKeepsTotals, AnOrderFromElsewhereStartsFromTheDiscountItsAmountsShow) {
  const model::TenantSettings tenant = tenantOf(2, 0.05, "nearest");
  useCatalogue(tenant, {1.1, 1.13});
  const std::string plain = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  const std::string typed = placeFromCart({{"a", 1}, {"b", 1}}, 0.1);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(typed.empty());
  app.exec("DELETE FROM order_rep_discounts");
  EXPECT_EQ(openEdit(plain)->discount(), 0);
  EXPECT_EQ(openEdit(typed)->discount(), 0.1);

  // A record the stored amounts contradict (the order was changed elsewhere) is not trusted.
  app.exec("UPDATE commerce_orders SET discount = 0.53 WHERE id = '" + plain + "'");
  app.exec("INSERT INTO order_rep_discounts (id, order_id, discount) VALUES ('r', '" + plain +
           "', 0.05)");
  // 2.23 charged 1.70: 0.50 would charge 1.75, so 0.55 is the least that charges it.
  EXPECT_EQ(openEdit(plain)->discount(), 0.55);
}

// Forgiving a payment's unpaid remainder writes it off: the order then charges exactly what was
// paid, and the rep's own discount becomes what it was plus what was forgiven, never the old
// rounding remainder. Every later edit is priced as a new order of its lines with that discount.
using ForgivenEditTotals = EditKeepsTotals;

TEST_F(ForgivenEditTotals, EditsAfterAForgivenessArePricedAsANewOrderWithTheForgivenDiscount) {
  const Workspace workspaces[] = {
      {3, 0.005, {28.502, 122.805, 40.003}, 0.015},
      {2, 0.25, {12.37, 35.9, 7.13}, 0.5},
  };
  const std::vector<Quantities> edits = {{{"a", 1}, {"b", 1}, {"c", 1}}, {{"b", 1}, {"c", 2}}};
  for (const Workspace& w : workspaces) {
    for (const char* mode : {"nearest", "up", "down"}) {
      const model::TenantSettings tenant = tenantOf(w.decimals, w.increment, mode);
      useCatalogue(tenant, w.prices);
      for (const double discount : {0.0, w.typedDiscount}) {
        for (const bool onStep : {true, false}) {
          // 3.3 short in 0.005 steps (the reported payment), 3.25 in 0.25 steps; off the step,
          // a payment with a last digit the step does not have.
          const double shortBy = onStep ? w.increment * std::round(3.3 / w.increment)
                                        : 3.3 + w.increment / 5;
          SCOPED_TRACE(::testing::Message() << w.increment << " steps, " << mode
                                            << ", discount " << discount << ", paid "
                                            << shortBy << " short");
          const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, discount);
          ASSERT_FALSE(id.empty());
          const double charged = order(id).total().value();
          const double paid = charged - shortBy;
          const auto prompt = pay(id, paid);
          ASSERT_TRUE(prompt);
          EXPECT_NEAR(prompt->residual, shortBy, 1e-9);
          ASSERT_TRUE(forgive(*prompt));
          // Nothing is left to pay, and nothing was rounded away from what was paid.
          EXPECT_NEAR(order(id).total().value(), paid, 1e-9);
          EXPECT_NEAR(order(id).discount.value(), order(id).subtotal().value() - paid, 1e-9);

          for (const Quantities& lines : edits) {
            const auto cart = openEdit(id);
            EXPECT_NEAR(cart->discount(), discount + shortBy, 1e-9);
            ASSERT_TRUE(saveEdit(*cart, lines));
            const std::string fresh = placeFromCart(lines, discount + shortBy);
            ASSERT_FALSE(fresh.empty());
            expectSameAsNewOrder(id, fresh, tenant);
          }
        }
      }
    }
  }
}

// A reported case: 28.502 + 122.805 = 151.307 is charged 151.305 rounding up to 0.005; a
// payment of 148.005 and 3.3 forgiven. The edit opens with 3.3 (not 3.302, a discount the
// editor's 0.005 steps cannot make) and, with one more line of 40.003, charges what a new order
// of those lines less 3.3 does: 188.01, not 188.005.
TEST_F(ForgivenEditTotals, TheIssuesFiguresRoundingUp) {
  const model::TenantSettings tenant = tenantOf(3, 0.005, "up");
  useCatalogue(tenant, {28.502, 122.805, 40.003});
  const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(id.empty());
  EXPECT_NEAR(order(id).total().value(), 151.305, 1e-9);
  const auto prompt = pay(id, 148.005);
  ASSERT_TRUE(prompt);
  EXPECT_NEAR(prompt->residual, 3.3, 1e-9);
  ASSERT_TRUE(forgive(*prompt));
  EXPECT_NEAR(order(id).total().value(), 148.005, 1e-9);

  const auto cart = openEdit(id);
  EXPECT_NEAR(cart->discount(), 3.3, 1e-9);
  ASSERT_TRUE(saveEdit(*cart, {{"a", 1}, {"b", 1}, {"c", 1}}));
  EXPECT_NEAR(order(id).total().value(), 188.01, 1e-9);
  const std::string fresh = placeFromCart({{"a", 1}, {"b", 1}, {"c", 1}}, 3.3);
  ASSERT_FALSE(fresh.empty());
  EXPECT_NEAR(order(fresh).total().value(), 188.01, 1e-9);
  expectSameAsNewOrder(id, fresh, tenant);

  // A second forgiveness adds to the first: 3.3 + 1.01.
  const auto second = pay(id, 187);
  ASSERT_TRUE(second);
  ASSERT_TRUE(forgive(*second));
  EXPECT_NEAR(order(id).total().value(), 187, 1e-9);
  EXPECT_NEAR(openEdit(id)->discount(), 4.31, 1e-9);
}

// An order written off here and then changed elsewhere (another total) no longer holds what the
// write-off left: its edit starts from the discount its stored amounts show.
TEST_F(ForgivenEditTotals, AWriteOffTheOrderHasMovedOnFromIsNotTrusted) {
  const model::TenantSettings tenant = tenantOf(3, 0.005, "up");
  useCatalogue(tenant, {28.502, 122.805, 40.003});
  const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(id.empty());
  const auto prompt = pay(id, 148.005);
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(forgive(*prompt));
  // Charged 148.0 elsewhere: 151.307 less 3.31 is the least that charges it.
  app.exec("UPDATE commerce_orders SET discount = 3.307 WHERE id = '" + id + "'");
  EXPECT_NEAR(openEdit(id)->discount(), 3.31, 1e-9);
}

// Orders of seven- and eight-digit prices, placed and edited through the app state: an amount
// already on the cash step is charged exactly its lines (no discount stored, nothing owed
// beyond it, the full-amount chip offering all of it and a payment of it leaving nothing to
// forgive); one off the step is charged the step below, the most the lines allow.
using LargeAmountRoundingOrders = EditKeepsTotals;

TEST_F(LargeAmountRoundingOrders, ChargedExactlyTheirLinesOnTheStepAndRoundedOffIt) {
  struct Case {
    std::int64_t decimals;
    double increment;
    const char* mode;
    Prices prices;
    double placed;  // the total of one of each
    double edited;  // the total of two of the first and one of the second
  };
  const Case cases[] = {
      {2, 0.01, "nearest", {2850000.37, 17520000.37}, 20370000.74, 23220001.11},
      {2, 0.01, "up", {2850000.37, 17520000.37}, 20370000.74, 23220001.11},
      {2, 0.01, "down", {2850000.37, 17520000.37}, 20370000.74, 23220001.11},
      {2, 0.25, "nearest", {2850000.37, 17520000.37}, 20370000.5, 23220001},
      {2, 0.25, "up", {2850000.37, 17520000.37}, 20370000.5, 23220001},
      {2, 0.25, "down", {2850000.37, 17520000.37}, 20370000.5, 23220001},
      {2, 0.25, "up", {2850000.25, 17520000.5}, 20370000.75, 23220001},
      {3, 0.001, "up", {3730000.891, 1234567.891}, 4964568.782, 8694569.673},
      {3, 0.001, "down", {3730000.891, 1234567.891}, 4964568.782, 8694569.673},
      {3, 0.005, "nearest", {3730000.891, 1234567.891}, 4964568.78, 8694569.67},
      {3, 0.005, "up", {3730000.891, 1234567.891}, 4964568.78, 8694569.67},
      {3, 0.005, "down", {3730000.891, 1234567.891}, 4964568.78, 8694569.67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.increment << " steps, " << c.mode << ", "
                                      << std::setprecision(12) << c.prices.first << " + "
                                      << c.prices.second);
    const model::TenantSettings tenant = tenantOf(c.decimals, c.increment, c.mode);
    useCatalogue(tenant, c.prices);
    const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
    ASSERT_FALSE(id.empty());
    const model::Order placed = order(id);
    EXPECT_NEAR(placed.total().value(), c.placed, 1e-6);
    const bool onStep = std::fabs(placed.subtotal().value() - c.placed) < 1e-6;
    if (onStep) {
      EXPECT_EQ(placed.discount, 0);
      const std::string amount = model::formatNumber(c.placed, static_cast<int>(c.decimals));
      EXPECT_EQ(feedTotals(id), "المجموع الفرعي=" + amount + "|الإجمالي=" + amount);
    }

    // What the customer owes, what the payment modal offers for it, and what paying it leaves.
    state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {placed}; });
    state().sessionPayments.set({});
    EXPECT_NEAR(state().balance("shop").value(), c.placed, 1e-6);
    const std::vector<QuickAmount> chips = quickAmounts(state().balance("shop").value(), tenant);
    ASSERT_FALSE(chips.empty());
    EXPECT_EQ(chips.front().label.toStdString(), "كامل المبلغ");
    EXPECT_NEAR(chips.front().value, c.placed, 1e-6);
    EXPECT_FALSE(pay(id, chips.front().value));
    const auto shortByOne = pay(id, c.placed - 1);
    ASSERT_TRUE(shortByOne);
    EXPECT_NEAR(shortByOne->residual, 1, 1e-6);

    // An edit starts from no discount and is charged as a new order of its lines.
    const auto cart = openEdit(id);
    EXPECT_EQ(cart->discount(), 0);
    ASSERT_TRUE(saveEdit(*cart, {{"a", 2}, {"b", 1}}));
    EXPECT_NEAR(order(id).total().value(), c.edited, 1e-6);
    if (std::fabs(order(id).subtotal().value() - c.edited) < 1e-6) {
      EXPECT_EQ(order(id).discount, 0);
    }
    const std::string fresh = placeFromCart({{"a", 2}, {"b", 1}}, 0);
    ASSERT_FALSE(fresh.empty());
    expectSameAsNewOrder(id, fresh, tenant);
  }
}

// After a forgiveness, an edit that leaves the order's lines and the rep's discount as they were
// (a new note, on the order or on a line) keeps the total the write-off left: the same total,
// stored discount and feed, and no payment-adjust prompt asking again for what was forgiven. An
// edit that changes a line is then priced as a new order of its lines with the rep's discount
// plus what was forgiven, and asks about the payment as any edit does.
using UnchangedEditAfterForgiveness = EditKeepsTotals;

TEST_F(UnchangedEditAfterForgiveness, ANoteOnlyEditKeepsTheForgivenTotalALineEditIsANewOrder) {
  const struct {
    Workspace workspace;
    double shortBy;  // what the payment leaves unpaid, then forgiven
  } cases[] = {
      // Reported: 1.1 + 1.13 charged 2.20, 2.00 paid; a new note made it 2.05 (nearest, up).
      {{2, 0.05, {1.1, 1.13, 0.4}, 0.1}, 0.2},
      // Reported: 151.307 charged 151.305, 148.005 paid; a new note made it 148.01 (up).
      {{3, 0.005, {28.502, 122.805, 40.003}, 0.015}, 3.3},
  };
  for (const auto& c : cases) {
    const Workspace& w = c.workspace;
    for (const char* mode : {"nearest", "up", "down"}) {
      const model::TenantSettings tenant = tenantOf(w.decimals, w.increment, mode);
      useCatalogue(tenant, w.prices);
      for (const double discount : {0.0, w.typedDiscount}) {
        SCOPED_TRACE(::testing::Message() << w.increment << " steps, " << mode << ", discount "
                                          << discount);
        const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, discount);
        ASSERT_FALSE(id.empty());
        const double paid = order(id).total().value() - c.shortBy;
        const auto prompt = pay(id, paid);
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(forgive(*prompt));
        ASSERT_NEAR(order(id).total().value(), paid, 1e-9);
        // The payments watch brings the payment to the customer's mirror, where the edit's
        // payment check finds it.
        state().applyPaymentRows(app.run(app.store().loadPayments()));
        const double forgivenDiscount = order(id).discount.value();
        const std::string feed = feedTotals(id);

        // Two note-only edits, the second also noting a line: nothing changes but the notes.
        for (const char* note : {"سُدّد الباقي نقدًا", "ملاحظة ثانية"}) {
          const auto cart = openEdit(id);
          EXPECT_NEAR(cart->discount(), discount + c.shortBy, 1e-9);
          cart->setOrderNote(note);
          if (std::string(note) == "ملاحظة ثانية") cart->setLineNote("b", "كرتونة مفتوحة");
          state().pendingPaymentAdjust.set(std::nullopt);
          ASSERT_TRUE(app.run(cart->confirm()));
          EXPECT_EQ(order(id).note, note);
          EXPECT_NEAR(order(id).total().value(), paid, 1e-9);
          EXPECT_NEAR(order(id).discount.value(), forgivenDiscount, 1e-9);
          EXPECT_EQ(feedTotals(id), feed);
          EXPECT_FALSE(state().pendingPaymentAdjust.get());
        }

        // A quantity changed and changed back within one edit leaves the lines as they were.
        {
          const auto cart = openEdit(id);
          cart->setQty("a", 3);
          cart->setQty("a", 1);
          ASSERT_TRUE(app.run(cart->confirm()));
          EXPECT_NEAR(order(id).total().value(), paid, 1e-9);
          EXPECT_FALSE(state().pendingPaymentAdjust.get());
        }

        // A line added: a new order of the lines with the rep's discount and what was forgiven,
        // and the rep is asked whether the payment that settled the old total should follow.
        ASSERT_TRUE(saveEdit(*openEdit(id), {{"a", 1}, {"b", 1}, {"c", 1}}));
        const std::string fresh = placeFromCart({{"a", 1}, {"b", 1}, {"c", 1}}, discount + c.shortBy);
        ASSERT_FALSE(fresh.empty());
        expectSameAsNewOrder(id, fresh, tenant);
        const auto adjust = state().pendingPaymentAdjust.get();
        ASSERT_TRUE(adjust);
        EXPECT_NEAR(adjust->payment.amount.value(), paid, 1e-9);
        EXPECT_NEAR(adjust->newTotal, order(id).total().value(), 1e-9);
      }
    }
  }
}

// An edit of a written-off order that changes only the rep's discount, or a line's price, is a
// new order of its lines with that discount: the write-off's total is kept for nothing else.
TEST_F(UnchangedEditAfterForgiveness, ADiscountOrPriceChangedIsPricedAsANewOrder) {
  const model::TenantSettings tenant = tenantOf(2, 0.05, "nearest");
  useCatalogue(tenant, {1.1, 1.13});
  for (const int change : {0, 1}) {
    SCOPED_TRACE(change == 0 ? "discount" : "price");
    const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
    ASSERT_FALSE(id.empty());
    const auto prompt = pay(id, 2);
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(forgive(*prompt));
    const auto cart = openEdit(id);
    ASSERT_NEAR(cart->discount(), 0.2, 1e-9);
    if (change == 0) {
      cart->setDiscount(0.25);
    } else {
      cart->setPriceOverride("a", 1.15);
    }
    ASSERT_TRUE(app.run(cart->confirm()));
    // 2.23 less 0.25 is 1.98, charged 2.00; 2.28 less 0.2 is 2.08, charged 2.10.
    EXPECT_NEAR(order(id).total().value(), change == 0 ? 2.0 : 2.1, 1e-9);
    EXPECT_NEAR(openEdit(id)->discount(), change == 0 ? 0.25 : 0.2, 1e-9);
  }
}

// Orders placed from the cart in nearest mode whose lines less the rep's discount leave exactly
// half a step: each is charged what exact decimal rounding gives (the lines summed in binary,
// 20.31 + 22.65 + 16.54 is 59.49999999999999, and 0.15 / 0.1 is just under 1.5).
using RoundingHalves = EditKeepsTotals;

TEST_F(RoundingHalves, AnOrderFromTheCartLeavingHalfAStepIsChargedAsExactDecimals) {
  const struct {
    std::int64_t decimals;
    const char* step;
    std::vector<std::pair<const char*, std::int64_t>> lines;  // price of "a", "b", "c", units
    const char* discount;
    const char* charged;
  } cases[] = {
      {2, "0.1", {{"1.35", 2}}, "0.15", "2.5"},
      {2, "0.1", {{"39.45", 3}}, "2.05", "116.3"},
      {2, "0.1", {{"9.83", 2}, {"31.83", 1}, {"16.33", 2}}, "4.04", "80.2"},
      {2, "1", {{"20.31", 1}, {"22.65", 1}, {"16.54", 1}}, "3", "57"},
      {2, "0.5", {{"12.45", 3}, {"2.95", 2}}, "1.96", "41.5"},
      {2, "5", {{"35.72", 2}, {"18.82", 1}, {"8.62", 2}}, "3.83", "105"},
      {3, "0.01", {{"36.055", 1}}, "2.947", "33.11"},
      {3, "0.05", {{"33.742", 1}, {"25.133", 1}}, "3.459", "55.45"},
  };
  const char* const products[] = {"a", "b", "c"};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "less " << c.discount << " in " << c.step);
    const model::TenantSettings tenant = tenantOf(c.decimals, model::test::decimal(c.step),
                                                  "nearest");
    Prices prices;
    double* const priceOf[] = {&prices.first, &prices.second, &prices.third};
    Quantities quantities;
    std::int64_t netMicros = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      *priceOf[i] = model::test::decimal(c.lines[i].first);
      quantities[products[i]] = c.lines[i].second;
      netMicros += model::test::microsOf(c.lines[i].first) * c.lines[i].second;
    }
    useCatalogue(tenant, prices);
    const std::int64_t exact = model::test::cashRoundedTotalMicros(
        netMicros, model::test::microsOf(c.discount), model::test::microsOf(c.step),
        model::RoundingMode::nearest);
    ASSERT_EQ(exact, model::test::microsOf(c.charged));

    const std::string id = placeFromCart(quantities, model::test::decimal(c.discount));
    ASSERT_FALSE(id.empty());
    const model::Order placed = order(id);
    EXPECT_NEAR(placed.total().value(), model::test::fromMicros(exact), 1e-9);
    EXPECT_NEAR(placed.discount.value(), model::test::fromMicros(netMicros - exact), 1e-9);
    EXPECT_NE(feedTotals(id).find("الإجمالي=" + model::formatNumber(
                                                   model::test::fromMicros(exact),
                                                   static_cast<int>(c.decimals))),
              std::string::npos)
        << feedTotals(id);
  }
}

// The payment modal's "النصف" chip over a balance of 2.30 and of 2.50 in 0.1 steps, in every
// mode: half the balance rounded as exact decimals round it (1.15 nearest is 1.2, and 1.25 is
// 1.3). Paying what it offers leaves the rest of the order to forgive.
TEST_F(RoundingHalves, TheHalfChipIsHalfTheBalanceRoundedAsExactDecimals) {
  const struct {
    const char* balance;
    const char* mode;
    const char* half;
  } cases[] = {
      {"2.3", "nearest", "1.2"}, {"2.3", "up", "1.2"}, {"2.3", "down", "1.1"},
      {"2.5", "nearest", "1.3"}, {"2.5", "up", "1.3"}, {"2.5", "down", "1.2"},
      // Any other text is nearest.
      {"2.3", "half-up", "1.2"}, {"2.5", " Nearest ", "1.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "balance " << c.balance << ", " << c.mode);
    const model::TenantSettings tenant = tenantOf(2, 0.1, c.mode);
    useCatalogue(tenant, {model::test::decimal(c.balance), 1});
    const std::string id = placeFromCart({{"a", 1}}, 0);
    ASSERT_FALSE(id.empty());
    state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {order(id)}; });
    state().sessionPayments.set({});
    const double balance = state().balance("shop").value();
    ASSERT_NEAR(balance, model::test::decimal(c.balance), 1e-9);

    const std::int64_t exact = model::test::roundMicros(
        model::roundingModeSetting(c.mode), model::test::microsOf(c.balance) / 2, 100000);
    ASSERT_EQ(exact, model::test::microsOf(c.half));
    const std::vector<QuickAmount> chips = quickAmounts(balance, tenant);
    ASSERT_GE(chips.size(), 2u);
    EXPECT_EQ(chips[1].label.toStdString(), "النصف");
    EXPECT_EQ(chips[1].value, model::test::fromMicros(exact));
    EXPECT_EQ(chips[1].text.toStdString(), std::string("النصف") + c.half);

    const auto prompt = pay(id, chips[1].value);
    ASSERT_TRUE(prompt);
    EXPECT_NEAR(prompt->residual, model::test::fromMicros(model::test::microsOf(c.balance) - exact),
                1e-9);
  }
}

}  // namespace
}  // namespace dz::ui
