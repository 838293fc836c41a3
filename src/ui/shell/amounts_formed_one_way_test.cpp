// Prices with more decimals than the currency shows, where a line's exact amount sits on a half
// of the last shown decimal: every figure the rep reads for one amount reads the same, on the
// cart's lines and footer, the order-confirmed card, the receipt printed at placement, the
// stored order with its feed entry and a reprint, and each is the display of the exact decimal,
// worked out here with integers (half to even at the tenant's decimals, as the formatter does).
// A table over both kinds of tenant, each rounding direction, with and without a cash step,
// through the view-models; a few of its orders through the real cart pane and card.
#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/registries.h"
#include "model/testing/exact_decimal.h"
#include "printing/amount_text.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "state/app_state.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/order/cart_lines_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using model::RoundingMode;
using model::test::fromMicros;
using model::test::microsOf;
using model::test::modeName;

std::int64_t tenPower(int exponent) {
  std::int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// What the app writes for the decimal `micros` millionths at `decimals` places: rounded half to
// even, grouped by thousands, without trailing zeros, "-" before a negative amount.
std::string shown(std::int64_t micros, int decimals) {
  const std::int64_t unit = tenPower(6 - decimals);
  const bool negative = micros < 0;
  const std::int64_t magnitude = negative ? -micros : micros;
  std::int64_t units = magnitude / unit;
  const std::int64_t rest = magnitude % unit;
  if (2 * rest > unit || (2 * rest == unit && units % 2 == 1)) ++units;
  std::string whole = std::to_string(units / tenPower(decimals));
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  std::string fraction = decimals > 0 ? std::to_string(units % tenPower(decimals)) : "";
  fraction.insert(0, decimals - static_cast<int>(fraction.size()), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (negative && units != 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

struct Line {
  std::string list;  // the catalogue price
  std::string unit;  // the price charged; empty: the catalogue price
  std::int64_t qty = 0;
};

struct OrderCase {
  std::string name;
  std::vector<Line> lines;
  std::string discount = "0";  // the order discount the rep asks for
};

struct Tenant {
  int decimals = 2;
  std::string step;  // the cash step; "0" for none
  RoundingMode mode = RoundingMode::nearest;

  model::TenantSettings settings() const {
    model::TenantSettings t;
    t.timezone = "UTC";
    t.currency = "₪";
    t.currencyDecimals = decimals;
    t.roundingIncrement = fromMicros(microsOf(step));
    t.roundingMode = modeName(mode);
    return t;
  }
  std::string name() const {
    return std::to_string(decimals) + " decimals, step " + step + ", " + modeName(mode);
  }
};

// A price of `units` of the currency's last shown decimal and a half: x.xx5 at two decimals,
// x.xxx5 at three.
std::string halfPrice(std::int64_t units, int decimals) {
  return model::test::microsText(units * tenPower(6 - decimals) + tenPower(6 - decimals) / 2);
}

// The orders of a tenant of `decimals`: the examples a rep met, then 1 to 12 units of prices on
// a half, some of them lowered, with an order discount.
std::vector<OrderCase> ordersAt(int decimals) {
  std::vector<OrderCase> orders;
  if (decimals == 2) {
    orders.push_back({"3 x 5.075", {{"5.075", "", 3}}});
    orders.push_back({"3 x 5.085, 3 x 10.045, 7 x 5.035",
                      {{"5.085", "", 3}, {"10.045", "", 3}, {"5.035", "", 7}}});
    orders.push_back({"5.025 less 0.3", {{"5.025", "", 1}}, "0.3"});
    orders.push_back({"3 x 0.145 and 9 x 0.075", {{"0.145", "", 3}, {"0.075", "", 9}}});
    orders.push_back({"lowered lines and an order discount",
                      {{"12.345", "11.115", 5}, {"7.005", "6.995", 11}, {"1.2345", "", 4}},
                      "1.005"});
  } else {
    orders.push_back({"3 x 5.0775", {{"5.0775", "", 3}}});
    orders.push_back({"1.0025 less 0.3", {{"1.0025", "", 1}}, "0.3"});
    orders.push_back({"lowered lines and an order discount",
                      {{"12.3455", "11.1115", 5}, {"7.0005", "6.9995", 11}, {"1.245", "", 4}},
                      "0.0105"});
  }
  OrderCase sweep{"1 to 12 units of prices on a half", {}, decimals == 2 ? "2.345" : "0.2345"};
  for (std::int64_t qty = 1; qty <= 12; ++qty) {
    Line line{halfPrice(37 * qty + 101, decimals), "", qty};
    // Every third line is charged below its catalogue price, on a half too.
    if (qty % 3 == 0) line.unit = halfPrice(37 * qty + 101 - 2 * qty - 1, decimals);
    sweep.lines.push_back(line);
  }
  orders.push_back(sweep);
  return orders;
}

std::vector<Tenant> tenants() {
  std::vector<Tenant> all;
  for (const int decimals : {2, 3}) {
    for (const char* step : {"0", decimals == 2 ? "0.05" : "0.005"}) {
      for (const RoundingMode mode : model::test::kRoundingModes) {
        all.push_back({decimals, step, mode});
      }
    }
  }
  return all;
}

// The exact amounts of an order, in millionths, as the rule prices it: a line at max(list,
// unit), its discount max(list − unit, 0) × qty, the cash-rounded total.
struct Expected {
  struct Amounts {
    std::int64_t gross = 0;
    std::int64_t discount = 0;
    std::int64_t net = 0;
  };
  std::map<std::string, Amounts> lines;  // by product id
  std::int64_t gross = 0;
  std::int64_t lineDiscounts = 0;
  std::int64_t net = 0;
  std::int64_t total = 0;
  std::int64_t orderDiscount = 0;
  std::int64_t receiptDiscount = 0;
};

Expected expect(const OrderCase& order, const std::vector<std::string>& ids, const Tenant& tenant) {
  Expected e;
  for (std::size_t i = 0; i < order.lines.size(); ++i) {
    const Line& line = order.lines[i];
    const std::int64_t list = microsOf(line.list);
    const std::int64_t unit = line.unit.empty() ? list : microsOf(line.unit);
    Expected::Amounts a;
    a.gross = std::max(list, unit) * line.qty;
    a.discount = std::max<std::int64_t>(list - unit, 0) * line.qty;
    a.net = unit * line.qty;
    e.lines[ids[i]] = a;
    e.gross += a.gross;
    e.lineDiscounts += a.discount;
    e.net += a.net;
  }
  e.total = model::test::cashRoundedTotalMicros(e.net, microsOf(order.discount),
                                                microsOf(tenant.step), tenant.mode);
  e.orderDiscount = e.net - e.total;
  e.receiptDiscount = e.lineDiscounts + e.orderDiscount;
  return e;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// The texts of the thermal receipt as it is laid out for the printer.
std::set<QString> printedTexts(const printing::ReceiptData& receipt,
                               const model::TenantSettings& tenant) {
  std::set<QString> texts;
  const printing::DisplayList list =
      printing::ReceiptView{receipt}.layout(printing::kThermalReceiptWidth, tenant);
  for (const printing::DisplayItem& item : list.items) {
    if (const auto* text = std::get_if<printing::TextRun>(&item)) texts.insert(text->text);
  }
  return texts;
}

// The shop of the order screens with a catalogue of one product per line of every order, and
// the cart pane, the order-confirmed card and the customer's feed over its app state.
class AmountsFormedOneWay : public testing::OrderStateFixture {
 protected:
  AmountsFormedOneWay() {
    app().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
    app().currentAgentId.set("rep-1");
    // The orders placed reach the customer's feed through the order watch, as in the app.
    app().startWatchTask(app().orderSyncTask, &state::AppState::runOrderSync);
    pane.setContext(&context);
    card.setContext(&context);
    feed.setContext(&context);
    feed.setShopId(QStringLiteral("c1"));
  }

  // Products for `orders`, each line its own product ("<prefix>o<order>-l<line>") at its
  // catalogue price, held at the van in plenty; the ids, order by order.
  std::vector<std::vector<std::string>> stock(const std::vector<OrderCase>& orders,
                                              const std::string& prefix = "") {
    std::vector<store::SyncedProduct> rows;
    std::vector<store::InventoryCacheRow> held;
    std::vector<std::vector<std::string>> ids;
    for (std::size_t o = 0; o < orders.size(); ++o) {
      ids.emplace_back();
      for (std::size_t l = 0; l < orders[o].lines.size(); ++l) {
        // Line numbers of two digits keep the receipt's order (by product id) the table's.
        const std::string id = prefix + "o" + std::to_string(o) + "-l" + (l < 10 ? "0" : "") +
                               std::to_string(l);
        rows.push_back(product(id, kNamePrefix + id, "",
                               fromMicros(microsOf(orders[o].lines[l].list)), std::nullopt));
        held.push_back({"held-" + id, id, "van", 1000});
        ids.back().push_back(id);
      }
    }
    app().applyCatalogRows(std::move(rows));
    app().applyInventoryCacheRows(std::move(held));
    settle();
    return ids;
  }

  void settle() {
    h.poll();
    QCoreApplication::sendPostedEvents();
    h.poll();
  }

  // Fills the active cart with `order`.
  void fill(const OrderCase& order, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
      const Line& line = order.lines[i];
      app().setQty(ids[i], line.qty);
      if (!line.unit.empty()) app().setPriceOverride(fromMicros(microsOf(line.unit)), ids[i]);
    }
    app().setDiscount(fromMicros(microsOf(order.discount)));
    settle();
  }

  // The cart pane's line total and footer.
  void checkCart(const Expected& e, int d) {
    ASSERT_EQ(pane.lines()->rows().size(), e.lines.size());
    for (const CartLineRow& row : pane.lines()->rows()) {
      const Expected::Amounts& line = e.lines.at(row.productId.toStdString());
      EXPECT_EQ(row.lineTotalText.toStdString(), shown(line.net, d))
          << "cart line " << row.productId.toStdString();
    }
    EXPECT_EQ(pane.subtotalText().toStdString(), shown(e.gross, d)) << "cart subtotal";
    EXPECT_EQ(pane.showItemDiscount(), shown(e.lineDiscounts, d) != "0");
    if (pane.showItemDiscount()) {
      EXPECT_EQ(pane.itemDiscountText().toStdString(), shown(-e.lineDiscounts, d)) << "cart item discount";
    }
    EXPECT_EQ(pane.totalText().toStdString(), shown(e.total, d)) << "cart total";
    EXPECT_TRUE(pane.confirmAmount().startsWith(q("\u2066" + shown(e.total, d) + " ")))
        << "confirm button " << pane.confirmAmount().toStdString();
  }

  // The receipt printed at placement: lines at max(list, unit) with their discounts.
  void checkPlacementReceipt(const printing::ReceiptData& receipt, const Expected& e,
                             const model::TenantSettings& tenant,
                             const std::vector<std::string>& ids) {
    const int d = static_cast<int>(tenant.currencyDecimals);
    const auto number = [&](double value) {
      return printing::receiptAmountParts(value, tenant, receipt.currency).number.toStdString();
    };
    const std::set<QString> printed = printedTexts(receipt, tenant);
    ASSERT_EQ(receipt.lines.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const printing::ReceiptLine& line = receipt.lines[i];
      const Expected::Amounts& a = e.lines.at(ids[i]);
      EXPECT_EQ(number(line.lineTotal), shown(a.gross, d)) << "placement line " << ids[i];
      EXPECT_TRUE(printed.contains(q(shown(a.gross, d)))) << "printed line " << ids[i];
      EXPECT_EQ(number(-line.discount), shown(-a.discount, d))
          << "placement line discount " << ids[i];
    }
    EXPECT_EQ(number(receipt.subtotal), shown(e.gross, d)) << "placement subtotal";
    EXPECT_EQ(number(receipt.discount), shown(e.receiptDiscount, d)) << "placement discount";
    EXPECT_EQ(number(receipt.total), shown(e.total, d)) << "placement total";
    EXPECT_TRUE(printed.contains(q(shown(e.total, d)))) << "printed total";
  }

  // A reprint of the stored order: lines at the unit price charged, the stored discount.
  void checkReprint(const printing::ReceiptData& receipt, const Expected& e,
                    const model::TenantSettings& tenant, const std::vector<std::string>& ids) {
    const int d = static_cast<int>(tenant.currencyDecimals);
    const auto number = [&](double value) {
      return printing::receiptAmountParts(value, tenant, receipt.currency).number.toStdString();
    };
    const std::set<QString> printed = printedTexts(receipt, tenant);
    ASSERT_EQ(receipt.lines.size(), ids.size());
    for (const printing::ReceiptLine& line : receipt.lines) {
      const std::string id = line.name.substr(std::string(kNamePrefix).size());
      const Expected::Amounts& a = e.lines.at(id);
      EXPECT_EQ(number(line.lineTotal), shown(a.net, d)) << "reprint line " << id;
      EXPECT_TRUE(printed.contains(q(shown(a.net, d)))) << "reprinted line " << id;
    }
    EXPECT_EQ(number(receipt.subtotal), shown(e.net, d)) << "reprint subtotal";
    EXPECT_EQ(number(receipt.discount), shown(e.orderDiscount, d)) << "reprint discount";
    EXPECT_EQ(number(receipt.total), shown(e.total, d)) << "reprint total";
  }

  // The stored order and its entry in the customer's feed.
  void checkStored(const std::string& orderId, const Expected& e, int d) {
    const std::optional<model::Order> order = h.run(h.store().loadOrder(orderId));
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->subtotal(), fromMicros(e.net)) << "stored subtotal";
    EXPECT_EQ(order->discount, fromMicros(e.orderDiscount)) << "stored discount";
    EXPECT_EQ(order->total(), fromMicros(e.total)) << "stored total";
    while (feed.hasMore()) feed.showMore();
    const auto& rows = feed.entryList().rows();
    const auto entry = std::find_if(rows.begin(), rows.end(), [&](const QVariantMap& row) {
      return row.value("rawId").toString() == q(orderId);
    });
    ASSERT_NE(entry, rows.end());
    EXPECT_EQ(entry->value("total").toString().toStdString(), shown(e.total, d)) << "feed total";
  }

  // Places the cart through the pane's commit and checks every figure of `order`.
  void placeAndCheck(const OrderCase& order, const std::vector<std::string>& ids,
                     const Tenant& tenant) {
    const model::TenantSettings settings = tenant.settings();
    app().tenant.set(settings);
    fill(order, ids);
    const Expected e = expect(order, ids, tenant);
    const int d = tenant.decimals;
    ASSERT_NO_FATAL_FAILURE(checkCart(e, d));

    pane.commitOrder();
    ASSERT_TRUE(h.waitUntil([&] { return app().lastPlacedOrderId.get().has_value(); }));
    const std::string orderId = *app().lastPlacedOrderId.get();
    const auto snapshot = app().lastConfirmedReceipt.get();
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(card.presented());
    EXPECT_EQ(card.totalText().toStdString(), shown(e.total, d)) << "order-confirmed card";
    ASSERT_NO_FATAL_FAILURE(
        checkPlacementReceipt(printing::receiptDataFromSnapshot(*snapshot), e, settings, ids));

    ASSERT_TRUE(h.waitUntil([&] {
      settle();
      return feed.receiptFor(q(orderId)).has_value();
    })) << "the feed lists the order";
    ASSERT_NO_FATAL_FAILURE(checkStored(orderId, e, d));
    ASSERT_NO_FATAL_FAILURE(checkReprint(*feed.receiptFor(q(orderId)), e, settings, ids));
    card.dismiss();
    settle();
  }

  static constexpr const char* kNamePrefix = "صنف ";

  CartPaneModel pane;
  OrderConfirmedModel card;
  ActivityFeedModel feed;
};

TEST_F(AmountsFormedOneWay, EveryFigureOfAnAmountIsItsExactDecimalInEveryTenant) {
  for (const int decimals : {2, 3}) {
    const std::vector<OrderCase> orders = ordersAt(decimals);
    int tenantNumber = 0;
    for (const Tenant& tenant : tenants()) {
      if (tenant.decimals != decimals) continue;
      // Each tenant its own products, so no order leaves a last sold price to the next.
      const auto ids = stock(orders, "t" + std::to_string(decimals) + std::to_string(tenantNumber++));
      for (std::size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(tenant.name() + ": " + orders[o].name);
        ASSERT_NO_FATAL_FAILURE(placeAndCheck(orders[o], ids[o], tenant));
      }
    }
  }
}

// ---- The real QML

// Two of the table's orders drawn: 3 × 5.075 on the cart's line and in its subtotal, and
// one unit at 5.025 less 0.3 on the cart and on the order-confirmed card.
TEST_F(AmountsFormedOneWay, TheDrawnCartAndCardShowTheExactDecimal) {
  const std::vector<OrderCase> orders = {{"3 x 5.075", {{"5.075", "", 3}}},
                                         {"5.025 less 0.3", {{"5.025", "", 1}}, "0.3"}};
  const auto ids = stock(orders);
  const Tenant tenant{2, "0", RoundingMode::nearest};
  app().tenant.set(tenant.settings());

  const auto options = [&](const char* source, QSize size) {
    testing::ScreenOptions o;
    o.source = QUrl(QString::fromUtf8(source));
    o.initialProperties = {{"context", QVariant::fromValue<QObject*>(&context)}};
    o.size = size;
    o.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    o.pump = [this] { h.poll(); };
    return o;
  };
  testing::ScreenWindow cartWindow(options("qrc:/qt/qml/Dz/Order/CartPane.qml", {420, 820}));
  ASSERT_TRUE(cartWindow.loaded()) << cartWindow.warnings().join('\n').toStdString();
  testing::ScreenWindow cardWindow(
      options("qrc:/qt/qml/Dz/Shell/OrderConfirmedModal.qml", {1024, 768}));
  ASSERT_TRUE(cardWindow.loaded()) << cardWindow.warnings().join('\n').toStdString();

  struct Drawn {
    const char* line;
    const char* subtotal;
    const char* total;
  };
  const Drawn drawn[] = {{"15.22", "15.22", "15.22"}, {"5.02", "5.02", "4.72"}};
  for (std::size_t o = 0; o < orders.size(); ++o) {
    SCOPED_TRACE(orders[o].name);
    fill(orders[o], ids[o]);
    ASSERT_TRUE(cartWindow.waitFor(
        [&] { return testing::shownItem(cartWindow.window(), QStringLiteral("lineTotal")) != nullptr; }));
    EXPECT_EQ(cartWindow.textOf("lineTotal").toStdString(), drawn[o].line);
    EXPECT_EQ(cartWindow.textOf("footerSubtotal").toStdString(), drawn[o].subtotal);
    EXPECT_EQ(cartWindow.textOf("footerTotal").toStdString(), drawn[o].total);

    ASSERT_TRUE(cartWindow.click(QStringLiteral("confirmOrderButton")));
    ASSERT_TRUE(cardWindow.waitFor([&] {
      QQuickItem* total = cardWindow.find(QStringLiteral("confirmedTotal"), false);
      return total != nullptr && total->isVisible();
    }));
    EXPECT_EQ(cardWindow.textOf("confirmedTotal").toStdString(), drawn[o].total);
    dismissConfirmedOrder(app());
    ASSERT_TRUE(cardWindow.waitFor([&] { return !cardWindow.root()->isVisible(); }));
  }
  EXPECT_TRUE(cartWindow.warnings().isEmpty()) << cartWindow.warnings().join('\n').toStdString();
  EXPECT_TRUE(cardWindow.warnings().isEmpty()) << cardWindow.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
