// Editing a placed order prices it exactly as a new order of the edited lines with the rep's
// own discount: the earlier cash-rounding remainder is never carried over as a discount, and a
// discount the rep gave stays as given, edit after edit. Orders are placed from the cart and
// edited through the edit cart over the real app state and store file; what is compared is
// what the rep and the customer see: the saved total and discount, the feed's opened order and
// both papers of the receipt.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/cash_rounding.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "printing/a4_page_view.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "state/app_state_edit_host.h"
#include "state/testing/order_test_support.h"
#include "store/edit_cart.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using Quantities = std::map<std::string, std::int64_t>;

// The two products every order here is made of.
struct Prices {
  double first = 0;
  double second = 0;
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

  // Makes "a" and "b" the catalogue at `prices` under `tenant`, as the catalogue watch does.
  void useCatalogue(const model::TenantSettings& tenant, const Prices& prices) {
    state().tenant.set(tenant);
    state().applyCatalogRows({syncedProduct("a", "زيت", "", prices.first, std::nullopt),
                              syncedProduct("b", "أرز", "", prices.second, std::nullopt)});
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
        printing::buildReceiptData(order(id), &shop, "سامي", tenant, {}, {});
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
    EXPECT_NEAR(a.total(), b.total(), 1e-9);
    EXPECT_NEAR(a.discount, b.discount, 1e-9);
    EXPECT_NEAR(a.subtotal() - a.discount, a.total(), 1e-9);  // the stored total is charged
    EXPECT_EQ(feedTotals(edited), feedTotals(fresh));
    EXPECT_EQ(receiptTexts(edited, tenant), receiptTexts(fresh, tenant));
  }

  model::Shop shop;
  AppContext context;
};

model::TenantSettings tenantOf(std::int64_t decimals, double increment, const char* mode) {
  model::TenantSettings tenant = state::test::roundingTenant(decimals, increment, "₪");
  tenant.roundingMode = mode;
  return tenant;
}

// The two workspaces, in every rounding mode, with no discount and with one the rep
// typed; each order edited three times, a line dropped and brought back.
TEST_F(EditKeepsTotals, EveryEditIsPricedAsANewOrderWithTheRepsOwnDiscount) {
  struct Workspace {
    std::int64_t decimals;
    double increment;
    Prices prices;
    double typedDiscount;  // a multiple of the increment, as the footer rounds it
  };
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

// The figures: 1.1 + 1.13 is charged 2.20 in 0.05 steps, 0.03 of it stored as the
// remainder; three of the first product and none of the second then charge 3.30, with no
// "خصم الطلب" row in the feed.
TEST_F(EditKeepsTotals, TheRemainderOfTheFirstOrderIsNotCarriedOver) {
  const model::TenantSettings tenant = tenantOf(2, 0.05, "nearest");
  useCatalogue(tenant, {1.1, 1.13});
  const std::string id = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(id.empty());
  EXPECT_NEAR(order(id).discount, 0.03, 1e-9);
  EXPECT_NEAR(order(id).total(), 2.2, 1e-9);

  ASSERT_TRUE(saveEdit(*openEdit(id), {{"a", 3}}));
  EXPECT_EQ(order(id).discount, 0);
  EXPECT_NEAR(order(id).total(), 3.3, 1e-9);
  EXPECT_EQ(feedTotals(id), "المجموع الفرعي=3.3|الإجمالي=3.3");

  // The three-decimal workspace, rounding up to 0.005: 2.125 + 1.002 is charged 3.125 (never
  // more than the lines), 0.002 stored as the remainder; two edits back to the first product
  // alone charge 2.125, not 2.12.
  const model::TenantSettings omani = tenantOf(3, 0.005, "up");
  useCatalogue(omani, {2.125, 1.002});
  const std::string second = placeFromCart({{"a", 1}, {"b", 1}}, 0);
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(order(second).total(), 3.125, 1e-9);
  ASSERT_TRUE(saveEdit(*openEdit(second), {{"a", 1}}));
  ASSERT_TRUE(saveEdit(*openEdit(second), {{"a", 1}}));
  EXPECT_NEAR(order(second).total(), 2.125, 1e-9);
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

}  // namespace
}  // namespace dz::ui
