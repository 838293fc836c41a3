// The order workspace: the layout by width, the cart button's count and quantities over either
// kind of cart, and the real workspace QML driven offscreen over a real app state.
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "store/edit_cart.h"
#include "store/testing/fake_edit_cart_host.h"
#include "ui/order/order_resources.h"
#include "ui/order/order_workspace_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

class OrderWorkspace : public testing::OrderStateFixture {};

TEST_F(OrderWorkspace, EightHundredPointsIsWideAndAnythingNarrowerCompact) {
  EXPECT_FALSE(isCompactWidth(800));
  EXPECT_FALSE(isCompactWidth(1366));
  EXPECT_TRUE(isCompactWidth(799.5));
  EXPECT_TRUE(isCompactWidth(390));

  OrderWorkspaceModel workspace;
  workspace.setContext(&context);
  workspace.setWidth(800);
  workspace.setCartOpen(true);
  EXPECT_FALSE(workspace.compact());
  EXPECT_FALSE(workspace.showCartPage());   // the flag changes nothing in the wide layout
  EXPECT_FALSE(workspace.catalogueHidden());
  workspace.setWidth(799.5);
  EXPECT_TRUE(workspace.compact());
  EXPECT_TRUE(workspace.catalogueHidden());
  EXPECT_FALSE(workspace.showCartPage());   // the shell's drawer shows it
  workspace.setEmbedsCartDrawer(true);
  EXPECT_TRUE(workspace.showCartPage());

  QSignalSpy requests(&workspace, &OrderWorkspaceModel::cartOpenRequested);
  workspace.closeCart();
  workspace.openCart();
  ASSERT_EQ(requests.count(), 2);
  EXPECT_FALSE(requests[0][0].toBool());
  EXPECT_TRUE(requests[1][0].toBool());
}

TEST_F(OrderWorkspace, TheCartButtonCountsUnitsOfEitherKindOfCart) {
  OrderWorkspaceModel workspace;
  workspace.setContext(&context);
  EXPECT_EQ(workspace.toggleCount(), 0);
  workspace.setQty("p", 3);
  workspace.setQty("q", 2);
  EXPECT_EQ(workspace.toggleCount(), 5);
  EXPECT_EQ(workspace.quantities().value("p").toInt(), 3);
  workspace.setQty("p", 0);
  EXPECT_EQ(workspace.toggleCount(), 2);
  EXPECT_FALSE(workspace.quantities().contains("p"));

  // The same workspace over an edited order writes to that order's cart only.
  auto host = std::make_shared<store::FakeEditCartHost>(h.main().executor());
  model::Order order;
  order.id = "o-1";
  order.items = {{"r", 4, 12.5, ""}};
  model::Shop shop;
  shop.id = "c1";
  auto edit = std::make_shared<store::EditCart>(host, order, shop);
  OrderWorkspaceModel editing;
  editing.setBackend(CartBackendRef::forEditCart(edit, &editing));
  editing.setContext(&context);
  EXPECT_EQ(editing.toggleCount(), 4);
  editing.setQty("p", 1);
  EXPECT_EQ(editing.toggleCount(), 5);
  EXPECT_EQ(edit->qty("p"), 1);
  EXPECT_EQ(app().activeCart().count("p"), 0u);
  h.poll();
}

// ---- The real QML

ScreenWindow workspaceWindow(ScreenFixture& fixture, QSize size) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/OrderView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareOrderEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return ScreenWindow(std::move(options));
}

TEST(OrderWorkspaceScreen, ThePaneIs364PointsWideFrom800AndGivesWayToTheCatalogueBelow) {
  auto fixture = ScreenFixture::make("seeded");
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  QQuickItem* pane = window.find("widePane");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_DOUBLE_EQ(pane->width(), 364);
  // Right to left: the catalogue on the right, the pane on the left.
  EXPECT_LT(window.geometryOf("widePane").x(), window.geometryOf("catalogGrid").x());
  EXPECT_FALSE(window.find("cartCloseButton")->isVisible());
  EXPECT_FALSE(window.find("catalogCartToggle")->isVisible());
  EXPECT_EQ(window.textOf("cartTitle"), fixture->app().activeShop()->name.c_str());

  window.resize({800, 768});
  EXPECT_TRUE(window.find("widePane")->isVisible());
  EXPECT_DOUBLE_EQ(window.find("widePane")->width(), 364);
  window.resize({799, 768});
  EXPECT_FALSE(window.find("widePane")->isVisible());
  EXPECT_TRUE(window.find("catalogCartToggle")->isVisible());
  // The cart button's badge counts the cart's units.
  QQuickItem* badge = window.find("catalogCartBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->isVisible());
  QString badgeText;
  for (QQuickItem* child : badge->childItems()) {
    if (child->property("text").isValid()) badgeText = child->property("text").toString();
  }
  EXPECT_EQ(badgeText, QStringLiteral("8"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(OrderWorkspaceScreen, ARepBuildsPricesDiscountsAndConfirmsAnOrder) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  const std::string shopId = app.activeTab.get();
  ASSERT_FALSE(shopId.empty());
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();

  // A product on a card in view with stock at the sales location, not in the cart yet.
  std::vector<QString> shownIds;
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName().startsWith(QStringLiteral("cardAdd_")) && item->isVisible()) {
      const QRectF shape = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (shape.top() >= 0 && shape.bottom() <= 768) shownIds.push_back(item->objectName().mid(8));
    }
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(window.window().contentItem());
  std::string productId;
  double listPrice = 0;
  for (const QString& shown : shownIds) {
    const std::string candidate = shown.toStdString();
    if (app.activeCart().count(candidate) != 0 || app.storeStock(candidate) < 5) continue;
    for (const model::Product& product : model::catalogProducts()) {
      if (product.productId == candidate) {
        productId = candidate;
        listPrice = product.price;
      }
    }
    if (!productId.empty()) break;
  }
  ASSERT_FALSE(productId.empty());
  const QString id = QString::fromStdString(productId);

  // Three taps on the card's "+": the first adds the product, the next two step it up.
  QQuickItem* add = window.find("cardAdd_" + id, false);
  ASSERT_NE(add, nullptr);
  window.click(add);
  for (int tap = 0; tap < 2; ++tap) {
    QQuickItem* stepper = window.find("cardStepper_" + id, false);
    ASSERT_NE(stepper, nullptr);
    window.click(stepper->findChild<QQuickItem*>(QStringLiteral("stepperPlus")));
  }
  ASSERT_TRUE(window.waitFor([&] { return app.activeCart()[productId] == 3; }));

  // A new price above the product's minimum, through the price sheet.
  const double newPrice = std::floor(listPrice) + 1;
  // The rep scrolls the lines to the new one, at the end.
  QMetaObject::invokeMethod(window.find("cartLines", false), "positionViewAtEnd");
  window.pump();
  ASSERT_NE(window.find("cartLine_" + id, false), nullptr);
  window.click("linePrice_" + id);
  // The sheet has risen: its save button stands inside the window.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* save = window.find("priceSave", false);
    return save != nullptr &&
           save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).bottom() <= 768;
  }));
  window.typeIntoField("priceField", QString::number(newPrice));
  ASSERT_TRUE(window.find("priceSave", false)->isEnabled());
  window.click("priceSave");
  ASSERT_TRUE(app.priceOverride(productId).has_value());
  const double stored = *app.priceOverride(productId);
  EXPECT_NEAR(stored, newPrice, 1.0);  // cash-rounded with the tenant's step

  // A discount of 1 through the footer's editor, once the sheet has gone.
  ASSERT_TRUE(window.waitFor([&] { return !window.find("priceSheet", false)->isVisible(); }));
  // A short pane's footer scrolls: the rep brings each control into view before tapping it.
  const auto reveal = [&](const char* name) {
    QQuickItem* scroller = window.find(QStringLiteral("cartFooterScroller"));
    QQuickItem* item = window.find(QString::fromLatin1(name));
    if (scroller == nullptr || item == nullptr) return;
    auto* content = scroller->property("contentItem").value<QQuickItem*>();
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double end = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
    scroller->setProperty("contentY", std::clamp(top - 8, 0.0, end));
    window.pump();
  };
  reveal("addDiscountButton");
  window.click("addDiscountButton");
  // The editor's row has been laid out: its buttons no longer stand on one another.
  ASSERT_TRUE(window.waitFor([&] {
    return window.find("discountField", false)->isVisible() &&
           window.geometryOf("confirmDiscountButton") != window.geometryOf("cancelDiscountButton");
  }));
  window.typeIntoField("discountField", QStringLiteral("1"));
  reveal("confirmDiscountButton");
  window.click("confirmDiscountButton");
  ASSERT_GT(app.discounts.get().at(shopId), 0);
  const QString totalShown = window.find("footerTotal", false)->property("text").toString();

  const auto cart = app.activeCart();
  const auto earlier = app.lastPlacedOrderId.get();
  reveal("confirmOrderButton");
  window.click("confirmOrderButton");
  ASSERT_TRUE(window.waitFor([&] { return app.lastPlacedOrderId.get() != earlier; }));
  const std::string orderId = *app.lastPlacedOrderId.get();
  EXPECT_TRUE(app.activeCart().empty());

  auto& h = fixture->harness();
  const auto text = [&](const std::string& sql) {
    const auto values = h.texts(sql);
    return values.empty() ? std::string("<none>") : values.front();
  };
  ASSERT_TRUE(window.waitFor([&] {
    return text("SELECT count(*) FROM commerce_orders WHERE id = '" + orderId + "'") == "1";
  }));
  EXPECT_EQ(text("SELECT customer_id || ' ' || status FROM commerce_orders WHERE id = '" +
                 orderId + "'"),
            shopId + " confirmed");
  EXPECT_EQ(text("SELECT count(*) FROM commerce_order_items WHERE order_id = '" + orderId + "'"),
            std::to_string(cart.size()));
  EXPECT_EQ(text("SELECT quantity || ' ' || unit_price FROM commerce_order_items WHERE order_id = '" +
                 orderId + "' AND product_id = '" + productId + "'"),
            "3 " + text("SELECT CAST(" + std::to_string(stored) + " AS REAL)"));
  EXPECT_EQ(text("SELECT sum(qty) FROM commerce_inventory_movements WHERE type = 'sale' AND "
                 "ref_id = '" + orderId + "' AND product_id = '" + productId + "'"),
            "3");
  EXPECT_NE(text("SELECT count(*) FROM commerce_inventory_movements WHERE type = 'sale' AND "
                 "ref_id = '" + orderId + "'"),
            "0");
  // The order's total is the one the footer showed.
  ASSERT_TRUE(app.lastConfirmedReceipt.get().has_value());
  EXPECT_EQ(QString::fromStdString(model::formatNumber(
                app.lastConfirmedReceipt.get()->total,
                static_cast<int>(app.tenant->currencyDecimals))),
            totalShown);
  EXPECT_TRUE(window.find("cartEmpty", false)->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui

