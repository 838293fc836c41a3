// An amount the store cannot read is never taken for 0. Rows written straight into the SQLite
// file as a sync could store them: an order line's price and quantity, an order's discount, a
// payment, a product's price and a lot's unit cost holding text, an infinity, a number past the
// bound, or a fraction of a count. For each, what the rep does next over the real app state and
// view models: a new cart of the product for that customer with the price sheet over its line,
// the product card, a payment against the order with its forgiveness, sharing the order's
// receipt, a delivery, a cancel, and the queue a sync sends. No screen shows 0 or a figure for the amount, the stored amount stays
// as it was, and nothing is queued in its place.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/payment_rules.h"
#include "state/testing/app_harness.h"
#include "state/testing/raw_rows.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/product_card_model.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/order_receipt_source.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/cart_backend_ref.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/order_texts.h"
#include "ui/order/price_sheet_model.h"
#include "ui/order/receipt_texts.h"
#include "ui/order/share_receipt_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/harness_events.h"

// Named apart: the test program's unity files join the anonymous namespaces of its files.
namespace dz::ui::amount_never_zero {
namespace {

using state::testing::AppHarness;

QString q(const char* text) { return QString::fromUtf8(text); }

// Which stored amount the case spoils.
enum class Spoiled { linePrice, lineQty, discount, payment, productPrice, lotCost };

struct Case {
  const char* name;
  Spoiled field;
  std::string stored;  // the SQL the column holds

  bool spoilsOrder() const {
    return field == Spoiled::linePrice || field == Spoiled::lineQty ||
           field == Spoiled::discount;
  }
  bool spoilsLine() const { return field == Spoiled::linePrice || field == Spoiled::lineQty; }
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"a line price of text", Spoiled::linePrice, "'abc'"},
      {"an infinite line price", Spoiled::linePrice, "9e999"},
      {"a line price past the bound", Spoiled::linePrice, "5e12"},
      {"a quantity of text", Spoiled::lineQty, "'two'"},
      {"an infinite quantity", Spoiled::lineQty, "9e999"},
      {"a quantity past the bound", Spoiled::lineQty, "5e12"},
      {"half a unit", Spoiled::lineQty, "2.5"},
      {"a discount of text", Spoiled::discount, "'abc'"},
      {"an infinite discount", Spoiled::discount, "9e999"},
      {"a discount past the bound", Spoiled::discount, "5e12"},
      {"a payment of text", Spoiled::payment, "'abc'"},
      {"an infinite payment", Spoiled::payment, "9e999"},
      {"a payment past the bound", Spoiled::payment, "5e12"},
      {"a product price of text", Spoiled::productPrice, "'abc'"},
      {"an infinite product price", Spoiled::productPrice, "9e999"},
      {"a product price past the bound", Spoiled::productPrice, "5e12"},
      {"a lot cost of text", Spoiled::lotCost, "'abc'"},
      {"an infinite lot cost", Spoiled::lotCost, "9e999"},
      {"a lot cost past the bound", Spoiled::lotCost, "5e12"},
  };
  return all;
}

// True when `text` reads as the figure 0 in any form a screen writes it.
bool showsZero(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',')) digits += c;
  }
  if (digits.isEmpty()) return false;
  for (const QChar c : digits) {
    if (c != QLatin1Char('0') && c != QLatin1Char('.') && c != QLatin1Char(',')) return false;
  }
  return true;
}

using ui::testing::settle;

using ui::testing::toastShown;

// Customer "bad" with two confirmed delivery orders of product "q" (catalogue price 5): "o0" two
// days ago, 2 units at 7, and "o1" today, 1 unit at 6, its discount 0 and its line at the van;
// product "p" at 8; both held in one lot each at the van (unit cost 3). The case spoils one of
// those amounts, or adds a payment "pay" of "bad" holding it.
class Shop {
 public:
  explicit Shop(const Case& c) {
    const auto spoiled = [&](Spoiled field, const std::string& readable) {
      return c.field == field ? c.stored : readable;
    };
    state::AppState& s = harness.state();
    const std::string today = model::dayString(s.now());
    const std::string earlier = model::addDaysToDayString(today, -2, "UTC");
    harness.run(harness.store().db()->writeTransaction([&](engine::Transaction& tx) {
      tx.execute("INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
                 "('van', 'سيارة التوزيع', 'van', 1), ('wh', 'المستودع', 'store', 1)");
      tx.execute("INSERT INTO commerce_products (id, name, packaging) VALUES "
                 "('p', 'زيت', 'كرتون'), ('q', 'أرز', 'كيس')");
      tx.execute("INSERT INTO commerce_product_prices (id, product_id, price) VALUES ('pp', 'p', " +
                 spoiled(Spoiled::productPrice, "8") + "), ('pq', 'q', 5)");
      tx.execute("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
                 "('ip', 'p', 'van', 10), ('iq', 'q', 'van', 10)");
      tx.execute("INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
                 "qty_received, qty_remaining, received_at) VALUES "
                 "('lp', 'p', 'van', 3, 10, 10, '" + earlier + "'), ('lq', 'q', 'van', " +
                 spoiled(Spoiled::lotCost, "3") + ", 10, 10, '" + earlier + "')");
      tx.execute("INSERT INTO commerce_customers (id, name) VALUES ('bad', 'بقالة الأمل'), "
                 "('good', 'سوبرماركت النور')");
      tx.execute("INSERT INTO commerce_orders (id, customer_id, order_date, status, discount, "
                 "fulfillment_mode, number) VALUES ('o0', 'bad', '" + earlier +
                 "', 'confirmed', 0, 'delivery', 6), ('o1', 'bad', '" + today +
                 "', 'confirmed', " + spoiled(Spoiled::discount, "0") + ", 'delivery', 7)");
      tx.execute("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, "
                 "unit_price) VALUES ('o0-1', 'o0', 'q', 2, 7), ('o1-1', 'o1', 'q', " +
                 spoiled(Spoiled::lineQty, "1") + ", " + spoiled(Spoiled::linePrice, "6") + ")");
      if (c.field == Spoiled::payment) {
        tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, "
                   "method) VALUES ('pay', 'bad', '" + today + "', " + c.stored + ", 'نقدًا')");
      }
      tx.execute("DELETE FROM ks_crud");
    }));
    state::testing::startMirrorWatches(s);
    const std::size_t payments = c.field == Spoiled::payment ? 1 : 0;
    EXPECT_TRUE(harness.waitUntil([&] {
      return model::catalogProductIndex().contains("p") && !s.storeLocationId().empty() &&
             s.availabilityByProduct->contains("q") && !s.lotsForPlanning({"q"}).empty() &&
             state::testing::mirrorsHold(s, "bad", 2, payments);
    }));
    s.isStoreReady.set(true);
    s.cartSourceByShop.set({{"bad", "van"}, {"good", "van"}});
    s.setDraftFulfillmentMode(model::FulfillmentMode::van);
    s.selectCustomer("bad");
    settle(harness);
  }
  ~Shop() {
    model::setCatalogShops({});
    model::setCatalogProducts({});
  }

  state::AppState& app() { return harness.state(); }

  // Every stored amount of the rows the shop began with, as SQLite quotes it.
  std::vector<std::string> storedAmounts() {
    std::vector<std::string> all;
    for (const char* sql :
         {"SELECT id || '=' || quote(discount) FROM commerce_orders WHERE id IN ('o0', 'o1') "
          "ORDER BY id",
          "SELECT id || '=' || quote(quantity) || '@' || quote(unit_price) FROM "
          "commerce_order_items WHERE id IN ('o0-1', 'o1-1') ORDER BY id",
          "SELECT id || '=' || quote(amount) FROM commerce_payments WHERE id = 'pay'",
          "SELECT id || '=' || quote(price) FROM commerce_product_prices ORDER BY id",
          "SELECT id || '=' || quote(unit_cost) FROM commerce_inventory_lots WHERE id IN "
          "('lp', 'lq') ORDER BY id"}) {
      for (std::string& row : harness.texts(sql)) all.push_back(std::move(row));
    }
    return all;
  }

  // What the queue holds for upload that names `rowId`.
  std::vector<std::string> queuedFor(const std::string& rowId) {
    return harness.texts("SELECT data FROM ks_crud WHERE data LIKE '%\"" + rowId + "\"%'");
  }

  const model::Order& order(const std::string& id) {
    for (const model::Order& order : app().sessionOrders->at("bad")) {
      if (order.id == id) return order;
    }
    static const model::Order kNone;
    ADD_FAILURE() << "no order " << id;
    return kNone;
  }

  AppHarness harness;
  AppContext context{harness.statePtr(), nullptr};
};

// The rep starts a new cart of "q" for the customer and opens the price sheet over its line: the
// line starts at the last price the customer paid, which an unreadable line cannot give; the
// older order's price does not stand in for it.
TEST(AmountNeverZero, ANewCartAndThePriceSheetTakeNoPriceFromAnUnreadableLine) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Shop shop(c);
    const auto before = shop.storedAmounts();
    CartPaneModel pane;
    pane.setContext(&shop.context);
    pane.setQty(QStringLiteral("q"), 1);
    settle(shop.harness);
    ASSERT_EQ(shop.app().activeCart().at("q"), 1);

    // The last sold price: the latest line of "q", unless that line cannot be read.
    const std::optional<double> lastSold =
        c.spoilsLine() ? std::nullopt : std::optional<double>(6.0);
    EXPECT_EQ(shop.app().lastSoldPrice("bad").contains("q"), lastSold.has_value());
    EXPECT_EQ(shop.app().priceOverride("q"), lastSold);
    for (const CartLineRow& row : pane.lines()->rows()) {
      EXPECT_EQ(row.priceText, lastSold ? QStringLiteral("6") : QStringLiteral("5"));
      EXPECT_FALSE(showsZero(row.priceText));
    }

    PriceSheetModel sheet;
    sheet.setContext(&shop.context);
    sheet.setBackend(CartBackendRef::forAppState(shop.context, &sheet));
    sheet.setProductId(QStringLiteral("q"));
    EXPECT_EQ(sheet.hasLastSalePrice(), lastSold.has_value());
    if (lastSold) {
      EXPECT_EQ(sheet.lastSalePriceText(), QStringLiteral("6"));
    }
    EXPECT_EQ(sheet.listPriceText(), QStringLiteral("5"));
    EXPECT_EQ(sheet.currentPriceText(), lastSold ? QStringLiteral("6") : QStringLiteral("5"));

    // Placed, the order is sold at that price and no other; nothing stored before changes.
    const std::optional<std::string> placed =
        shop.app().placeOrderFromCart(model::OrderStatus::confirmed);
    ASSERT_TRUE(placed.has_value());
    const std::string pricesSql =
        "SELECT quote(unit_price) FROM commerce_order_items WHERE order_id = '" + *placed + "'";
    ASSERT_TRUE(shop.harness.waitUntil([&] { return !shop.harness.texts(pricesSql).empty(); }));
    EXPECT_EQ(shop.harness.texts(pricesSql), std::vector<std::string>{lastSold ? "6.0" : "5.0"});
    if (c.field == Spoiled::lotCost) {
      // The sale draws on the lot whose cost cannot be read: its record carries no cost, not 0.
      EXPECT_EQ(shop.harness.texts("SELECT quote(unit_cost) FROM "
                                   "commerce_inventory_lot_consumptions WHERE lot_id = 'lq'"),
                std::vector<std::string>{"NULL"});
      for (const std::string& queued : shop.queuedFor("lq")) {
        EXPECT_EQ(queued.find("\"unit_cost\":0"), std::string::npos) << queued;
      }
    }
    EXPECT_EQ(shop.storedAmounts(), before);
  }
}

// The product card, the price sheet's reference tile and placeholder, and the cart line of a
// product whose price cannot be read show no figure; placing it is refused.
TEST(AmountNeverZero, AProductPriceThatCannotBeReadShowsNoFigureOnTheCardOrTheSheet) {
  for (const Case& c : cases()) {
    if (c.field != Spoiled::productPrice) continue;
    SCOPED_TRACE(c.name);
    Shop shop(c);
    const auto before = shop.storedAmounts();
    ProductCardModel card;
    card.setContext(&shop.context);
    card.setProductId(QStringLiteral("p"));
    settle(shop.harness);
    EXPECT_EQ(card.priceText(), q(catalog_texts::kNoFigure));
    EXPECT_TRUE(card.currency().isEmpty());

    CartPaneModel pane;
    pane.setContext(&shop.context);
    pane.setQty(QStringLiteral("p"), 2);
    settle(shop.harness);
    ASSERT_EQ(shop.app().activeCart().at("p"), 2);
    EXPECT_FALSE(shop.app().priceOverride("p").has_value());
    for (const CartLineRow& row : pane.lines()->rows()) {
      EXPECT_EQ(row.priceText, q(order_texts::kNoFigure));
    }

    PriceSheetModel sheet;
    sheet.setContext(&shop.context);
    sheet.setBackend(CartBackendRef::forAppState(shop.context, &sheet));
    sheet.setProductId(QStringLiteral("p"));
    EXPECT_EQ(sheet.listPriceText(), q(order_texts::kNoFigure));
    EXPECT_EQ(sheet.currentPriceText(), q(order_texts::kNoFigure));

    // A price typed over it is the rep's own, and shows as typed.
    sheet.setText(QStringLiteral("9"));
    ASSERT_TRUE(sheet.canSave());
    sheet.save();
    settle(shop.harness);
    EXPECT_EQ(shop.app().priceOverride("p"), 9.0);
    EXPECT_EQ(sheet.currentPriceText(), QStringLiteral("9"));
    EXPECT_EQ(sheet.listPriceText(), q(order_texts::kNoFigure));

    // Placing still says the catalogue price cannot be read, and writes nothing.
    shop.harness.state().toasts.set({});
    EXPECT_FALSE(shop.app().placeOrderFromCart(model::OrderStatus::confirmed).has_value());
    settle(shop.harness);
    EXPECT_TRUE(toastShown(shop.harness, state::kToastPriceUnreadable));
    EXPECT_EQ(shop.storedAmounts(), before);
    EXPECT_TRUE(shop.harness.texts("SELECT data FROM ks_crud").empty());
  }
}

// A payment against an order whose amounts cannot be read offers no forgiveness, and the
// write-off itself refuses as the edit does: nothing written, nothing queued for the order.
// Sharing its receipt is refused as printing it is, saying the amount cannot be read. The
// delivery is refused alike; the cancel needs no amount and writes none.
TEST(AmountNeverZero, ForgivenessDeliveryAndCancelWriteNothingInPlaceOfTheAmount) {
  for (const Case& c : cases()) {
    if (!c.spoilsOrder()) continue;
    SCOPED_TRACE(c.name);
    Shop shop(c);
    const auto before = shop.storedAmounts();
    const model::Order spoiled = shop.order("o1");
    ASSERT_TRUE(spoiled.unreadable);
    EXPECT_FALSE(spoiled.total().has_value());
    EXPECT_FALSE(state::forgivenessResidual(spoiled, 3).has_value());

    // The feed says the order's total cannot be read; the hub and the header refuse the balance.
    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("bad"));
    feed.setContext(&shop.context);
    CustomerHubModel hub;
    hub.setContext(&shop.context);
    ShellHeaderModel header;
    header.setContext(&shop.context);
    settle(shop.harness);
    EXPECT_TRUE(hub.balanceRefused());
    EXPECT_TRUE(header.balanceRefused());
    for (const QVariantMap& row : feed.entryList().rows()) {
      if (row[QStringLiteral("rawId")].toString() != QStringLiteral("o1")) continue;
      EXPECT_EQ(row[QStringLiteral("total")].toString(), q(customers_texts::kAmountUnreadable));
    }

    // Sharing its receipt: refused because the amount cannot be read, not as a failed export
    // that a retry could mend; no file is made, and the button is free again. The readable
    // order beside it still shares.
    OrderReceiptSource source;
    source.setFeed(&feed);
    ShareReceiptModel share;
    share.setContext(&shop.context);
    share.setSource(&source);
    for (const char* orderId : {"o1", "o0"}) {
      SCOPED_TRACE(orderId);
      const bool refused = std::string(orderId) == "o1";
      source.setOrderId(QString::fromUtf8(orderId));
      shop.harness.state().toasts.set({});
      share.startExport();
      settle(shop.harness);
      EXPECT_EQ(share.sheetOpen(), !refused);
      EXPECT_EQ(share.exporting(), !refused);
      EXPECT_EQ(toastShown(shop.harness, state::kAmountUnreadable), refused);
      EXPECT_FALSE(toastShown(shop.harness, receipt_texts::kExportFailed));
      share.closeSheet();
    }

    // A payment of 3 against it: recorded, with no prompt to forgive a remainder.
    shop.harness.state().toasts.set({});
    shop.harness.run(shop.app().recordPayment("pay-3", "bad", 3, "نقدًا", "",
                                              std::string("o1"), std::nullopt));
    settle(shop.harness);
    EXPECT_FALSE(shop.app().pendingForgiveness.get().has_value());

    // The write-off asked for all the same is refused as the edit is.
    shop.harness.exec("DELETE FROM ks_crud");
    shop.harness.state().toasts.set({});
    const auto lines = state::forgivenessLines(spoiled).value_or(
        std::vector<store::OrderItemWrite>{{"q", 1, 6, ""}});
    EXPECT_FALSE(shop.harness.run(shop.app().writeOffResidual(spoiled, lines, 3)));
    settle(shop.harness);
    EXPECT_TRUE(toastShown(shop.harness, state::kAmountUnreadable));
    EXPECT_FALSE(toastShown(shop.harness, state::kToastOrderEdited));
    EXPECT_EQ(shop.storedAmounts(), before);
    EXPECT_TRUE(shop.queuedFor("o1").empty());

    // The delivery: refused, the order still confirmed.
    shop.harness.state().toasts.set({});
    std::optional<bool> delivered;
    shop.app().deliverOrder(spoiled, "bad", std::nullopt, [&](bool ok) { delivered = ok; });
    ASSERT_TRUE(shop.harness.waitUntil([&] { return delivered.has_value(); }));
    EXPECT_FALSE(*delivered);
    EXPECT_TRUE(toastShown(shop.harness, state::kAmountUnreadable));
    EXPECT_EQ(shop.harness.texts("SELECT status FROM commerce_orders WHERE id = 'o1'"),
              std::vector<std::string>{"confirmed"});
    EXPECT_TRUE(shop.queuedFor("o1").empty());
    EXPECT_EQ(shop.storedAmounts(), before);

    // The cancel: the order is cancelled, its stored amounts left as they are, and what is
    // queued for it carries none of them.
    shop.app().cancelOrder(spoiled);
    ASSERT_TRUE(shop.harness.waitUntil([&] {
      return shop.harness.texts("SELECT status FROM commerce_orders WHERE id = 'o1'") ==
             std::vector<std::string>{"cancelled"};
    }));
    settle(shop.harness);
    EXPECT_EQ(shop.storedAmounts(), before);
    for (const std::string& queued : shop.queuedFor("o1")) {
      for (const char* column : {"\"discount\"", "\"unit_price\"", "\"quantity\""}) {
        EXPECT_EQ(queued.find(column), std::string::npos) << queued;
      }
    }
  }
}

// A payment whose amount cannot be read: the feed, the delete question and the payment editor
// show no figure for it, and a payment against its order leaves it as it is.
TEST(AmountNeverZero, APaymentThatCannotBeReadIsNeitherShownNorRewritten) {
  for (const Case& c : cases()) {
    if (c.field != Spoiled::payment) continue;
    SCOPED_TRACE(c.name);
    Shop shop(c);
    const auto before = shop.storedAmounts();
    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("bad"));
    feed.setContext(&shop.context);
    CustomerHubModel hub;
    hub.setContext(&shop.context);
    settle(shop.harness);
    EXPECT_TRUE(hub.balanceRefused());
    for (const QVariantMap& row : feed.entryList().rows()) {
      if (row[QStringLiteral("rawId")].toString() != QStringLiteral("pay")) continue;
      EXPECT_EQ(row[QStringLiteral("amount")].toString(), q(customers_texts::kAmountUnreadable));
    }

    PaymentModalModel editor;
    editor.setContext(&shop.context);
    editor.setEditingPaymentId(QStringLiteral("pay"));
    settle(shop.harness);
    EXPECT_TRUE(editor.amountText().isEmpty()) << editor.amountText().toStdString();
    EXPECT_FALSE(editor.confirmEnabled());

    // A payment of 3 against "o1" (6): the forgiveness of 3 is offered on the readable order.
    shop.harness.run(shop.app().recordPayment("pay-3", "bad", 3, "نقدًا", "",
                                              std::string("o1"), std::nullopt));
    settle(shop.harness);
    ASSERT_TRUE(shop.app().pendingForgiveness.get().has_value());
    EXPECT_EQ(shop.app().pendingForgiveness.get()->residual, 3.0);
    EXPECT_EQ(shop.storedAmounts(), before);
    EXPECT_TRUE(shop.queuedFor("pay").empty());
  }
}

// Payments each within the bound whose sum passes it: the balance cannot be read on the hub,
// the header, the cart's banner and the payment modal alike.
TEST(AmountNeverZero, ABalanceSummedPastTheBoundIsRefusedOnEveryScreen) {
  Shop shop({"readable", Spoiled::payment, "3000000000000"});
  const std::string today = model::dayString(shop.app().now());
  shop.harness.run(shop.harness.store().db()->writeTransaction([&](engine::Transaction& tx) {
    tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method) "
               "VALUES ('pay-2', 'bad', '" + today + "', 3000000000000, 'نقدًا')");
    tx.execute("DELETE FROM ks_crud");
  }));
  ASSERT_TRUE(shop.harness.waitUntil([&] {
    const auto paid = shop.app().sessionPayments->find("bad");
    return paid != shop.app().sessionPayments->end() && paid->second.size() == 2;
  }));
  settle(shop.harness);
  EXPECT_FALSE(shop.app().balance("bad").has_value());
  CustomerHubModel hub;
  hub.setContext(&shop.context);
  ShellHeaderModel header;
  header.setContext(&shop.context);
  CartPaneModel pane;
  pane.setContext(&shop.context);
  settle(shop.harness);
  // The shell opens the payment modal with the header's balance.
  PaymentModalModel modal;
  modal.setContext(&shop.context);
  modal.setShopName(q("بقالة الأمل"));
  modal.setBalance(header.ledgerBalance());
  EXPECT_TRUE(hub.balanceRefused());
  EXPECT_EQ(hub.debtLabel(), q(customers_texts::kBalanceRefused));
  EXPECT_TRUE(header.balanceRefused());
  EXPECT_TRUE(pane.bannerRefused());
  EXPECT_TRUE(modal.subtitle().contains(q(customers_texts::kBalanceRefused)))
      << modal.subtitle().toStdString();
}

}  // namespace
}  // namespace dz::ui::amount_never_zero
