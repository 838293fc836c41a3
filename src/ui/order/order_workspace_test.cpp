// The order workspace: the layout by width, the cart button's count and quantities over either
// kind of cart, and the real workspace QML driven offscreen over a real app state.
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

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

// The visible item named `name` in the window's visual tree (list and grid delegates
// included), else any; null when there is none.
QQuickItem* findItem(ScreenWindow& window, const QString& name) {
  QQuickItem* any = nullptr;
  std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
    if (item->objectName() == name) {
      if (item->isVisible()) return item;
      if (any == nullptr) any = item;
    }
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = walk(child)) return found;
    }
    return nullptr;
  };
  QQuickItem* visible = walk(window.window().contentItem());
  return visible != nullptr ? visible : any;
}

// Types `text` into a kit text field (UIKitTextField) as a keyboard would.
void typeInto(ScreenWindow& window, QQuickItem* field, const QString& text) {
  auto* input = field->property("input").value<QQuickItem*>();
  ASSERT_NE(input, nullptr);
  input->forceActiveFocus();
  window.pump();
  for (const QChar ch : text) {
    const int key = ch.unicode() < 0x80 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&window.window(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&window.window(), &release);
  }
  window.pump();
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
  EXPECT_EQ(window.find("catalogCartCount")->property("text").toString(), QStringLiteral("8"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(OrderWorkspaceScreen, ARepBuildsPricesDiscountsAndConfirmsAnOrder) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  const std::string shopId = app.activeTab.get();
  ASSERT_FALSE(shopId.empty());
  // A product on the first cards with stock at the sales location, not in the cart yet.
  std::string productId;
  double listPrice = 0;
  int shown = 0;
  for (const model::Product& product : model::catalogProducts()) {
    if (++shown > 6) break;  // the cards in view
    if (app.activeCart().count(product.productId) == 0 && app.storeStock(product.productId) >= 5) {
      productId = product.productId;
      listPrice = product.price;
      break;
    }
  }
  ASSERT_FALSE(productId.empty());
  const QString id = QString::fromStdString(productId);

  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();

  // Three taps on the card's "+": the first adds the product, the next two step it up.
  QQuickItem* add = findItem(window, "cardAdd_" + id);
  ASSERT_NE(add, nullptr);
  window.click(add);
  for (int tap = 0; tap < 2; ++tap) {
    QQuickItem* stepper = findItem(window, "cardStepper_" + id);
    ASSERT_NE(stepper, nullptr);
    window.click(stepper->findChild<QQuickItem*>(QStringLiteral("stepperPlus")));
  }
  ASSERT_TRUE(window.waitFor([&] { return app.activeCart()[productId] == 3; }));

  // A new price above the product's minimum, through the price sheet.
  const double newPrice = std::floor(listPrice) + 1;
  // The rep scrolls the lines to the new one, at the end.
  QMetaObject::invokeMethod(findItem(window, "cartLines"), "positionViewAtEnd");
  window.pump();
  ASSERT_NE(findItem(window, "cartLine_" + id), nullptr);
  window.click(findItem(window, "linePrice_" + id));
  // The sheet has risen: its save button stands inside the window.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* save = findItem(window, "priceSave");
    return save != nullptr &&
           save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).bottom() <= 768;
  }));
  typeInto(window, findItem(window, "priceField"), QString::number(newPrice));
  ASSERT_TRUE(findItem(window, "priceSave")->isEnabled());
  window.click(findItem(window, "priceSave"));
  ASSERT_TRUE(app.priceOverride(productId).has_value());
  const double stored = *app.priceOverride(productId);
  EXPECT_NEAR(stored, newPrice, 1.0);  // cash-rounded with the tenant's step

  // A discount of 1 through the footer's editor, once the sheet has gone.
  ASSERT_TRUE(window.waitFor([&] { return !findItem(window, "priceSheet")->isVisible(); }));
  window.click(findItem(window, "addDiscountButton"));
  // The editor's row has been laid out: its buttons no longer stand on one another.
  ASSERT_TRUE(window.waitFor([&] {
    return findItem(window, "discountField")->isVisible() &&
           window.geometryOf("confirmDiscountButton") != window.geometryOf("cancelDiscountButton");
  }));
  typeInto(window, findItem(window, "discountField"), QStringLiteral("1"));
  window.click(findItem(window, "confirmDiscountButton"));
  ASSERT_GT(app.discounts.get().at(shopId), 0);
  const QString totalShown = findItem(window, "footerTotal")->property("text").toString();

  const auto cart = app.activeCart();
  const auto earlier = app.lastPlacedOrderId.get();
  window.click(findItem(window, "confirmOrderButton"));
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
  EXPECT_TRUE(findItem(window, "cartEmpty")->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui

