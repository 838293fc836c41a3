// The named screens of the order family: the workspace over a cart of 12 lines (with a price
// override, a discount and notes), the cart as the compact page, the empty cart, the price
// sheet, the two stock-source sheets, the clear and oversell confirmations and the editor of a
// placed order (also with its scanner).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <string>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/order/order_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {
namespace {

using ui::testing::ScreenFixture;

// The active customer's cart: 12 lines of the first catalogue products, the second priced
// below its catalogue price (but not below its minimum), a line note, a discount and an order
// note.
void arrangeCart(ScreenFixture& fixture) {
  state::AppState& app = fixture.app();
  const auto& products = model::catalogProducts();
  for (std::size_t i = 0; i < 12 && i < products.size(); ++i) {
    app.setQty(products[i].productId, static_cast<std::int64_t>(i % 4) + 1);
  }
  if (products.size() > 1) {
    const model::Product& lowered = products[1];
    const double floor = app.minPrice(lowered.productId).value_or(0);
    app.setPriceOverride(std::max(floor, lowered.price.value_or(0) - 1), lowered.productId);
    app.persistCart(app.activeTab.get(), app.activeCart(),
                    {{products[0].productId, "التسليم مع الطلبية القادمة"}});
  }
  app.setDiscount(5);
  auto& notes = app.cartOrderNotes;
  state::AppState::mutate(notes, [&](auto& all) { all[app.activeTab.get()] = "الاتصال قبل الوصول"; });
  fixture.pump();
}

// Lets the screen's transitions (a sheet rising, a page sliding in) finish.
void settle(ScreenFixture& fixture) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 400) {
    QCoreApplication::processEvents();
    fixture.pump();
  }
}

// Opens the cart page of a workspace that shows it itself, then calls `action` on the pane's
// model.
void openPaneThen(ScreenFixture& fixture, QObject* screen, const char* action,
                  const QString& argument = {}) {
  screen->setProperty("showsSourceControls", QVariant(true));
  screen->setProperty("embedsCartDrawer", QVariant(true));
  screen->setProperty("cartOpen", QVariant(true));
  settle(fixture);
  for (QObject* pane : screen->findChildren<QObject*>(QStringLiteral("cartPaneModel"))) {
    if (action == nullptr) break;
    if (argument.isEmpty()) {
      QMetaObject::invokeMethod(pane, action);
    } else {
      QMetaObject::invokeMethod(pane, action, Q_ARG(QString, argument));
    }
  }
  settle(fixture);
}

QString secondProduct() {
  const auto& products = model::catalogProducts();
  return products.size() > 1 ? QString::fromStdString(products[1].productId) : QString();
}

// Opens the editor on the seeded customer's confirmed order and lets its earlier stock sources
// load, so the save button shows as the rep finds it.
void arrangeEditOrder(ScreenFixture& fixture, QObject* screen) {
  const char* shop = "cus-0003";
  const auto& byShop = fixture.app().sessionOrders.get();
  const auto orders = byShop.find(shop);
  if (orders == byShop.end()) return;
  for (const model::Order& order : orders->second) {
    if (order.status != model::OrderStatus::confirmed) continue;
    screen->setProperty("shopId", QString::fromUtf8(shop));
    screen->setProperty("orderId", QString::fromStdString(order.id));
    break;
  }
  settle(fixture);
}

}  // namespace

void appendOrderScreens(QList<ScreenEntry>& entries) {
  const auto prepare = [](QQmlEngine& engine) { ui::prepareOrderEngine(engine); };
  const QUrl workspace(QStringLiteral("qrc:/qt/qml/Dz/Order/OrderWorkspace.qml"));
  const QString seeded = QStringLiteral("seeded");

  // Wide: the catalogue beside the pane; compact: the catalogue alone.
  entries.append({QStringLiteral("OrderWorkspace"), QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/OrderView.qml")),
                  prepare, seeded, [](ScreenFixture& fixture, QObject*) { arrangeCart(fixture); }});
  // The cart of 12 lines as the page over the catalogue (compact) or beside it (wide).
  entries.append({QStringLiteral("OrderCart"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    openPaneThen(fixture, screen, nullptr);
                  }});
  entries.append({QStringLiteral("OrderCartEmpty"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    fixture.app().selectCustomer("cus-0005");
                    openPaneThen(fixture, screen, nullptr);
                  }});
  entries.append({QStringLiteral("PriceEditSheet"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    openPaneThen(fixture, screen, "openPriceEdit", secondProduct());
                  }});
  entries.append({QStringLiteral("CartSourcePicker"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    openPaneThen(fixture, screen, "openSourcePicker");
                  }});
  entries.append({QStringLiteral("LineSourcePicker"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    openPaneThen(fixture, screen, "openLineSource", secondProduct());
                  }});
  // The cart's confirmations: clearing the cart, and confirming with more than the stock holds.
  entries.append({QStringLiteral("CartClearDialog"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    openPaneThen(fixture, screen, "requestClear");
                  }});
  entries.append({QStringLiteral("CartOversellDialog"), workspace, prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeCart(fixture);
                    const auto& products = model::catalogProducts();
                    if (!products.empty()) fixture.app().setQty(products[0].productId, 9999);
                    fixture.pump();
                    openPaneThen(fixture, screen, "tapConfirm");
                  }});
  // The editor of a placed order: its title bar over the workspace on the order's own cart.
  entries.append({QStringLiteral("EditOrderScreen"),
                  QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/EditOrderScreen.qml")), prepare, seeded,
                  arrangeEditOrder});
  // The same with its scanner sheet open.
  entries.append({QStringLiteral("EditOrderScanner"),
                  QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/EditOrderScreen.qml")), prepare, seeded,
                  [](ScreenFixture& fixture, QObject* screen) {
                    arrangeEditOrder(fixture, screen);
                    const auto name = QStringLiteral("editOrderScreenModel");
                    if (auto* model = screen->findChild<QObject*>(name)) {
                      QMetaObject::invokeMethod(model, "openScanner");
                    }
                    settle(fixture);
                  }});
}

}  // namespace dz::screens
