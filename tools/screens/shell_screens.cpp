// The named screens of the shell family.
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/money_sum.h"
#include "model/registries.h"
#include "printing/printer_manager.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/shell/main_shell_model.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/shell/shell_texts.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/van/testing/van_fixture.h"

namespace dz::screens {

namespace {

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
const QUrl kOrderConfirmedModal(QStringLiteral("qrc:/qt/qml/Dz/Shell/OrderConfirmedModal.qml"));

void prepareShellScreen(QQmlEngine& engine) { ui::prepareShellEngine(engine); }

// The shell's model inside the root view (the seeded fixture routes to the shell).
ui::MainShellModel* shellOf(QObject* root) { return root->findChild<ui::MainShellModel*>(); }

// The engine stops connecting and records a failed sync, as after an upload the server refused.
void showFailure(ui::testing::ScreenFixture& fixture) {
  auto& state = fixture.app();
  fixture.harness().run(state.disconnectEngine());
  state.lastSyncError.set(std::string("upload: HTTP 500 internal server error"));
  state.syncWillAutoRetry.set(true);
  state.queueCount.set(3);
  state.pendingDeadLetterCount.set(2);
}

// The fixture's own toasts would stay up (its clock does not move): the pictures start without.
void clearToasts(ui::testing::ScreenFixture& fixture) { fixture.app().toasts.set({}); }


// The order-confirmed card has faded in over `screen`.
void showCard(ui::testing::ScreenFixture& fixture, QObject* screen) {
  fixture.pumpUntil(
      [&] {
        auto* modal = screen->objectName() == QLatin1String("orderConfirmedModal")
                          ? qobject_cast<QQuickItem*>(screen)
                          : screen->findChild<QQuickItem*>(QStringLiteral("orderConfirmedModal"));
        auto* card = modal ? modal->findChild<QQuickItem*>(QStringLiteral("modalCard")) : nullptr;
        return ui::testing::atFullOpacity(card);
      },
      "the order-confirmed card faded in");
}

// A confirmed order placed from the active customer's cart, as a rep confirms it; the card it
// raises, without the placement's toast.
void placeConfirmedOrder(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto& state = fixture.app();
  const auto placed = state.placeOrderFromCart(model::OrderStatus::confirmed);
  if (!placed) {
    ADD_FAILURE() << "the cart's confirmed order was refused";
    return;
  }
  // The placement's own id, set once its write is in: the seeded fixture's placements leave an
  // earlier order's id and status behind.
  fixture.harness().waitUntil([&] { return state.lastPlacedOrderId.get() == placed; },
                              "the confirmed order placed");
  clearToasts(fixture);
  showCard(fixture, screen);
}

// The printer fixture's simulated printer, connected.
void connectPrinter(ui::testing::ScreenFixture& fixture) {
  auto* printer = fixture.context()->printer();
  if (printer == nullptr) return;
  auto& harness = fixture.harness();
  harness.waitUntil([&] { return printer->state().get() == printing::PrinterState::disconnected; },
                    "the simulated printer disconnected");
  printer->startScan();
  harness.waitUntil([&] { return !printer->discovered().get().empty(); },
                    "the simulated printer discovered");
  printer->connect(printer->discovered().get().front());
  harness.waitUntil([&] { return printer->state().get() == printing::PrinterState::ready; },
                    "the simulated printer ready");
}

// A confirmed order's receipt and placement, as the app state leaves them (the printer fixture
// has no rep to place one).
void presentReceipt(ui::testing::ScreenFixture& fixture) {
  state::ReceiptSnapshot receipt;
  receipt.shopName = "سوبرماركت النور";
  receipt.dateText = "2025-06-15";
  receipt.currency = fixture.app().tenant->currency;
  model::MoneySum subtotal;
  for (const auto& [name, qty, price] :
       {std::tuple{"زيت زيتون", 3, 42.5}, std::tuple{"أرز بسمتي", 12, 8.25}}) {
    state::ReceiptSnapshotLine line;
    line.name = name;
    line.qty = qty;
    line.unitPrice = price;
    line.lineTotal = model::moneyProduct(price, qty);
    receipt.lines.push_back(line);
    subtotal.add(line.lineTotal);
  }
  receipt.subtotal = subtotal.value();
  receipt.total = receipt.subtotal;
  auto& state = fixture.app();
  state.lastConfirmedReceipt.set(receipt);
  state.lastPlacedOrderId.set(std::string("ord-screens-1"));
  state.lastPlacedShopId.set(std::string("cus-0001"));
  state.lastPlacedStatus.set(model::OrderStatus::confirmed);
}

// The active customer owes (the overdue banner shows), the fixture's own customer when it does,
// else the seed's customer with a confirmed order larger than its payment; the cart holds the
// first `lines` catalogue products.
void showDebtorsCart(ui::testing::ScreenFixture& fixture, int lines) {
  state::AppState& app = fixture.app();
  if (app.balance(app.activeTab.get()).value_or(0) <= 0) app.selectCustomer("cus-0003");
  for (const auto& line : app.activeCart()) app.setQty(line.first, 0);
  const auto& products = model::catalogProducts();
  for (int i = 0; i < lines && i < static_cast<int>(products.size()); ++i) {
    app.setQty(products[static_cast<std::size_t>(i)].productId, i % 4 + 1);
  }
  fixture.pump();
}

// Raises one of the shell's covers through its flag and waits until the screen named `screen`
// has risen to the top of the window.
void openCover(ui::testing::ScreenFixture& fixture, QObject* root,
               void (ui::MainShellModel::*setFlag)(bool), const char* screen) {
  clearToasts(fixture);
  auto* shell = shellOf(root);
  if (shell == nullptr) return;
  (shell->*setFlag)(true);
  fixture.pumpUntil(
      [&] {
        auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(screen));
        return item != nullptr && item->isVisible() && std::abs(item->mapToScene({0, 0}).y()) < 0.5;
      },
      std::string(screen) + " risen to the top of the window");
  clearToasts(fixture);
}

// The transfer list the shell shows in move mode, once it stands in the window: beside the
// console (wide), or the page the shell lays over it (compact); null when none does.
QQuickItem* shownTransferList(QObject* root) {
  for (QQuickItem* pane : root->findChildren<QQuickItem*>(QStringLiteral("loadListPane"))) {
    if (!pane->isVisible() || pane->window() == nullptr) continue;
    const QRectF area = pane->mapRectToScene(QRectF(0, 0, pane->width(), pane->height()));
    const QRectF window(QPointF(0, 0), QSizeF(pane->window()->size()));
    if (window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area)) return pane;
  }
  return nullptr;
}

// One of the transfer list's sheets (its flag `flag`, its content named `sheet`) risen in the
// shell at its real size, as the rep opens it from the list's toolbar: in move mode, over the
// shell's own transfer list (the page laid over the console on a phone).
void openTransferSheet(ui::testing::ScreenFixture& fixture, QObject* root, const char* flag,
                       const char* sheet) {
  clearToasts(fixture);
  fixture.app().consoleMode.set(state::AppState::ConsoleMode::move);
  auto* shell = shellOf(root);
  if (shell == nullptr) return;
  if (shell->compact()) shell->setLoadListOpen(true);
  fixture.pumpUntil([&] { return shownTransferList(root) != nullptr; },
                    "the transfer list in the window");
  shownTransferList(root)->setProperty(flag, true);
  // Risen: the sheet around the content stands on the window's bottom edge.
  fixture.pumpUntil(
      [&] {
        auto* content = root->findChild<QQuickItem*>(QString::fromLatin1(sheet));
        const QQuickItem* card = content;
        while (card != nullptr && card->objectName() != QLatin1String("bottomSheet")) {
          card = card->parentItem();
        }
        if (card == nullptr || card->window() == nullptr || card->height() <= 0) return false;
        const double bottom = card->mapToScene(QPointF(0, card->height())).y();
        return std::abs(bottom - card->window()->height()) < 0.5;
      },
      std::string(sheet) + " risen in its sheet");
  clearToasts(fixture);
}

// Lets what the arrangement opened or closed finish its transition (menus, dialogs, popovers,
// covers and toasts fade and slide over a few hundred milliseconds), so the frame shows it at
// rest: nothing in the window moves.
void finishTransitions(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto* item = qobject_cast<QQuickItem*>(screen);
  if (item == nullptr || item->window() == nullptr) return;
  settleWindow(fixture, *item->window(), "the arrangement's transitions ended");
}

}  // namespace

std::vector<std::string> placeDeliveryOrders(ui::testing::ScreenFixture& fixture, int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    const std::string shop = "cus-00" + std::to_string(10 + i);
    const std::string product = "prd-00" + std::to_string(40 + i);
    ids.push_back(ui::testing::placeDeliveryOrder(fixture, shop, {{product, 1 + i % 4}}));
    ui::dismissConfirmedOrder(fixture.app());
  }
  return ids;
}

void loadOntoTheVan(ui::testing::ScreenFixture& fixture, const std::vector<std::string>& ids) {
  auto& app = fixture.app();
  app.addSelectedOrdersToLoadDraft({ids.begin(), ids.end()});
  app.loadSourceLocationId.set("loc-warehouse");
  app.loadTargetLocationId.set("loc-van-1");
  app.commitStockTransfer();
  fixture.harness().waitUntil([&] { return app.ordersLoaded("loc-van-1").size() == ids.size(); },
                              "the orders loaded onto the van");
  app.loadSourceLocationId.set("loc-warehouse");
  app.loadTargetLocationId.set("loc-van-1");
}

void appendShellScreens(QList<ScreenEntry>& entries) {
  const qsizetype first = entries.size();
  entries.append({QStringLiteral("RootView"), kRootView, prepareShellScreen, QStringLiteral("empty"), {}});
  // The signed-in shell: a customer with a cart is active.
  entries.append({QStringLiteral("MainShell"), kRootView, prepareShellScreen, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) { clearToasts(fixture); }});
  // The cart of a customer who owes, six lines under the overdue banner: beside the catalogue
  // (wide), or the cart page the shell lays over it (compact).
  entries.append({QStringLiteral("MainShellCart"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    showDebtorsCart(fixture, 6);
                    auto* shell = shellOf(root);
                    if (shell != nullptr && shell->compact()) shell->openCart();
                  }});
  entries.append({QStringLiteral("MainShellMoveStock"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject*) {
                    clearToasts(fixture);
                    fixture.app().consoleMode.set(state::AppState::ConsoleMode::move);
                  }});
  // The header's location chips in move mode, each with its menu open.
  for (const auto& named : {std::pair{"MainShellMoveStockSourceMenu", "source"},
                            std::pair{"MainShellMoveStockTargetMenu", "target"}}) {
    const char* chip = named.second;
    entries.append({QString::fromLatin1(named.first), kRootView, prepareShellScreen,
                    QStringLiteral("seeded"),
                    [chip](ui::testing::ScreenFixture& fixture, QObject* root) {
                      clearToasts(fixture);
                      auto& app = fixture.app();
                      app.consoleMode.set(state::AppState::ConsoleMode::move);
                      app.loadSourceLocationId.set("loc-warehouse");
                      app.loadTargetLocationId.set("loc-van-1");
                      tapNamed(fixture, root, QStringLiteral("%1Chip").arg(QLatin1String(chip)));
                    }});
  }
  // The transfer list's sheets in the shell, each at the height the shell gives it (at most
  // 0.85 of the window), not their content alone: the move-all sheet (and each of its location
  // menus open), the load-from-orders sheet over ten delivery orders (every third ticked) and
  // the van's stock sheet with four orders loaded onto the van.
  entries.append({QStringLiteral("MainShellMoveAllSheet"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    openTransferSheet(fixture, root, "moveAllOpen", "moveAllSheet");
                  }});
  for (const char* row : {"Source", "Target"}) {
    entries.append({QStringLiteral("MainShellMoveAllSheet%1Menu").arg(QLatin1String(row)),
                    kRootView, prepareShellScreen, QStringLiteral("seeded"),
                    [row](ui::testing::ScreenFixture& fixture, QObject* root) {
                      openTransferSheet(fixture, root, "moveAllOpen", "moveAllSheet");
                      tapNamed(fixture, root,
                               QStringLiteral("moveAll%1Button").arg(QLatin1String(row)));
                    }});
  }
  entries.append({QStringLiteral("MainShellLoadFromOrders"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    const auto ids = placeDeliveryOrders(fixture, 10);
                    openTransferSheet(fixture, root, "orderPickerOpen", "orderLoadPicker");
                    auto* picker = root->findChild<QQuickItem*>(QStringLiteral("orderLoadPicker"));
                    auto* model = picker ? picker->property("model").value<QObject*>() : nullptr;
                    if (model == nullptr) return;
                    for (std::size_t i = 0; i < ids.size(); i += 3) {
                      QMetaObject::invokeMethod(model, "toggle",
                                                Q_ARG(QString, QString::fromStdString(ids[i])));
                    }
                  }});
  entries.append({QStringLiteral("MainShellVanManifest"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    fixture.app().consoleMode.set(state::AppState::ConsoleMode::move);
                    loadOntoTheVan(fixture, placeDeliveryOrders(fixture, 4));
                    openTransferSheet(fixture, root, "manifestOpen", "vanManifest");
                  }});
  // The header with no customer chosen: its note in place of the customer chip.
  entries.append({QStringLiteral("MainShellNoCustomer"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject*) {
                    clearToasts(fixture);
                    fixture.app().activeTab.set(std::string());
                  }});
  // The client picker as the header's customer button opens it: its search still empty, so
  // its placeholder shows beside the new-customer button.
  entries.append({QStringLiteral("MainShellClientPicker"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setPickerOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellContextMenu"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setContextOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellSyncPanel"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    fixture.app().imageCacheTotal.set(120);
                    fixture.app().imageCacheRemaining.set(35);
                    if (auto* shell = shellOf(root)) shell->setSyncOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellSyncFailure"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    showFailure(fixture);
                    if (auto* shell = shellOf(root)) shell->setSyncOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellToasts"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject*) {
                    clearToasts(fixture);
                    auto& state = fixture.app();
                    state.imageCacheRemaining.set(12);
                    state.reachable.set(false);
                    state.showToast("تم حفظ الطلب محليًا");
                    state.showToast("تعذّر حفظ الطلب");
                    state.showToast("تمت المزامنة");
                    // The longest toast: on a phone it wraps.
                    state.showToast(ui::shell_texts::kWipeFailed);
                  }});
  // A confirmed order's card over the shell, no printer paired.
  entries.append({QStringLiteral("OrderConfirmedModal"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    placeConfirmedOrder(fixture, root);
                  }});
  // The same with the delivery row open: the day picker and the confirm button.
  entries.append({QStringLiteral("OrderConfirmedModalDelivery"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    placeConfirmedOrder(fixture, root);
                    // Delivery is offered once the placed order is back in the order mirror.
                    if (auto* card = root->findChild<ui::OrderConfirmedModel*>()) {
                      // It comes back through the store's watch: on a loaded machine, or under
                      // a sanitizer, that takes longer than a transition.
                      fixture.pumpUntil([card] { return card->offersDelivery(); },
                                        "the placed order back in the order mirror");
                      card->openDeliverDate();
                    }
                  }});
  // The card alone with the simulated printer connected: the print button instead of the
  // warning.
  entries.append({QStringLiteral("OrderConfirmedModalPrinter"), kOrderConfirmedModal,
                  prepareShellScreen, QStringLiteral("printer"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    connectPrinter(fixture);
                    presentReceipt(fixture);
                    showCard(fixture, screen);
                  },
                  // The print button shows only with the simulated printer connected.
                  [](ui::testing::ScreenFixture& fixture) {
                    return fixture.context()->printer() == nullptr
                               ? QStringLiteral("it needs a printer to connect (the fixture "
                                                "\"printer\")")
                               : QString();
                  }});
  // The shell's covers over the seeded shell: the active customer's hub, a new product and a new
  // customer.
  entries.append({QStringLiteral("MainShellCustomerHub"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    openCover(fixture, root, &ui::MainShellModel::setCustomerHubOpen, "customerHub");
                  }});
  entries.append({QStringLiteral("MainShellNewProduct"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    openCover(fixture, root, &ui::MainShellModel::setNewProductOpen,
                              "productEditorView");
                  }});
  entries.append({QStringLiteral("MainShellNewCustomer"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    openCover(fixture, root, &ui::MainShellModel::setNewCustomerOpen,
                              "customerEditor");
                  }});
  entries.append({QStringLiteral("MainShellWipeDialog"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setConfirmWipe(true);
                  }});
  // The second question of a wipe, when orders or payments are not synced yet.
  entries.append({QStringLiteral("MainShellUnsyncedWipeDialog"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setConfirmUnsyncedWipe(true);
                  }});
  // Every shell screen is taken once its transitions have ended.
  for (qsizetype i = first; i < entries.size(); ++i) {
    auto arrange = entries[i].arrange;
    entries[i].arrange = [arrange](ui::testing::ScreenFixture& fixture, QObject* screen) {
      if (arrange) arrange(fixture, screen);
      finishTransitions(fixture, screen);
    };
  }
}

}  // namespace dz::screens
