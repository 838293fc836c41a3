// The main shell over a real app state: its layout at the width breakpoints, its flags and
// their reactions to the app state, the floating cart button, the context menu, the covers it
// opens (the settings console and the admin web screens), the order-confirmed modal, the payment
// prompts and sync now against the loopback development server.
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "devserver/dev_server.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/image_colour.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

TEST(MainShell, LoadsOverTheSeededFixtureWithoutAWarning) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  EXPECT_NE(window.find(QStringLiteral("mainShell")), nullptr);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}


// The model over the seeded fixture (a customer with a cart is active), laid out at `width`.
struct AttachedShell {
  explicit AttachedShell(qreal width = 1024) : fixture(ScreenFixture::make("seeded")) {
    model.setWidth(width);
    model.setContext(fixture->context());
  }
  state::AppState& s() { return fixture->app(); }
  std::unique_ptr<ScreenFixture> fixture;
  MainShellModel model;
};

TEST(MainShell, ReactionsToTheAppStateButNotToItsFirstValues) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  // Values the shell finds when it is made are not changes.
  s.pendingContextMenu.set(true);
  s.canPurchase.set(false);
  MainShellModel shell;
  shell.setWidth(390);
  shell.setContext(fixture->context());
  EXPECT_FALSE(shell.contextOpen());
  s.pendingContextMenu.set(false);

  const auto openAll = [&] {
    shell.setCartOpen(true);
    shell.setLoadListOpen(true);
    shell.setCustomerHubOpen(true);
    shell.setPayOpen(true);
    shell.setReceivingWebOpen(true);
  };
  // The same value assigned again is no change.
  openAll();
  s.activeTab.set(s.activeTab.get());
  s.consoleMode.set(s.consoleMode.get());
  EXPECT_TRUE(shell.cartOpen() && shell.loadListOpen() && shell.customerHubOpen());

  // Another customer: both drawers and the customer's details close; the payment flag stays.
  s.selectCustomer("cus-0003");
  EXPECT_FALSE(shell.cartOpen());
  EXPECT_FALSE(shell.loadListOpen());
  EXPECT_FALSE(shell.customerHubOpen());
  EXPECT_TRUE(shell.payOpen());

  // The console mode: both drawers close, nothing else.
  openAll();
  s.consoleMode.set(state::AppState::ConsoleMode::move);
  EXPECT_FALSE(shell.cartOpen());
  EXPECT_FALSE(shell.loadListOpen());
  EXPECT_TRUE(shell.customerHubOpen());

  // The purchase permission: gaining it opens nothing, losing it closes goods receiving.
  s.canPurchase.set(true);
  EXPECT_TRUE(shell.receivingWebOpen());
  s.canPurchase.set(false);
  EXPECT_FALSE(shell.receivingWebOpen());

  // A console's brand mark: the menu opens and the request is taken back; again while open.
  s.pendingContextMenu.set(true);
  EXPECT_FALSE(s.pendingContextMenu.get());
  EXPECT_TRUE(shell.contextOpen());
  s.pendingContextMenu.set(true);
  EXPECT_FALSE(s.pendingContextMenu.get());
  EXPECT_TRUE(shell.contextOpen());
}

TEST(MainShell, WidthBreakpointDrawersAndTheFloatingCartButton) {
  AttachedShell shell(799);
  auto& model = shell.model;
  ASSERT_GT(model.cartQuantity(), 0);
  EXPECT_TRUE(model.compact());
  EXPECT_TRUE(model.cartButtonShown());
  EXPECT_TRUE(model.cartButtonRoom());
  EXPECT_EQ(model.cartBadge().toStdString(), "8");
  EXPECT_EQ(model.cartButtonLabel().toStdString(), "عرض السلة، ٨ قطعة");
  model.openCart();
  EXPECT_TRUE(model.cartOpen());
  EXPECT_FALSE(model.cartButtonShown());
  // The catalogue under the open drawer keeps the button's room: it does not move beneath it.
  EXPECT_TRUE(model.cartButtonRoom());
  EXPECT_TRUE(model.columnCovered());
  model.setLoadListOpen(true);

  // Exactly 800 is regular: both drawers close, and shrinking back reopens neither.
  model.setWidth(800);
  EXPECT_FALSE(model.compact());
  EXPECT_FALSE(model.cartOpen());
  EXPECT_FALSE(model.loadListOpen());
  EXPECT_FALSE(model.cartButtonShown());
  EXPECT_FALSE(model.cartButtonRoom());
  model.setWidth(700);
  EXPECT_FALSE(model.cartOpen());
  EXPECT_TRUE(model.cartButtonShown());
  EXPECT_TRUE(model.cartButtonRoom());
  EXPECT_TRUE(model.workspacePillShown());
  model.setWidth(390);
  EXPECT_FALSE(model.workspacePillShown());

  // Moving stock or an empty cart: no button.
  shell.s().consoleMode.set(state::AppState::ConsoleMode::move);
  EXPECT_FALSE(model.cartButtonShown());
  EXPECT_FALSE(model.cartButtonRoom());
  shell.s().consoleMode.set(state::AppState::ConsoleMode::sell);
  EXPECT_TRUE(model.cartButtonShown());
  shell.s().selectCustomer("cus-0003");  // an empty cart
  EXPECT_EQ(model.cartQuantity(), 0);
  EXPECT_FALSE(model.cartButtonShown());
  EXPECT_FALSE(model.cartButtonRoom());

  // The payment modal needs an active customer; it shows as soon as one is active again.
  model.setPayOpen(true);
  EXPECT_TRUE(model.paymentShown());
  shell.s().closeCustomerTab("cus-0003");
  EXPECT_TRUE(model.payOpen());
  EXPECT_FALSE(model.paymentShown());
  shell.s().selectCustomer("cus-0001");
  EXPECT_TRUE(model.paymentShown());
}

TEST(MainShell, MenuEntriesCloseTheMenuFirstAndSetTheirFlag) {
  AttachedShell shell(390);
  auto& model = shell.model;
  shell.s().canPurchase.set(true);
  struct Case {
    const char* key;
    bool (MainShellModel::*flag)() const;
  };
  for (const Case& c : {Case{"receiving", &MainShellModel::receivingWebOpen},
                        Case{"newProduct", &MainShellModel::newProductOpen},
                        Case{"customers", &MainShellModel::customersOpen},
                        Case{"reports", &MainShellModel::reportsOpen},
                        Case{"settings", &MainShellModel::settingsConsoleOpen},
                        Case{"wipe", &MainShellModel::confirmWipe}}) {
    model.toggleContextMenu();
    ASSERT_TRUE(model.contextOpen());
    model.chooseMenuEntry(QString::fromLatin1(c.key));
    EXPECT_FALSE(model.contextOpen()) << c.key;
    EXPECT_TRUE((model.*c.flag)()) << c.key;
  }

  // "البيع" leaves the cart drawer; "تحويل المخزون" closes it, also when already moving stock.
  model.setCartOpen(true);
  model.chooseMenuEntry(QStringLiteral("sell"));
  EXPECT_TRUE(model.cartOpen());
  model.chooseMenuEntry(QStringLiteral("move"));
  EXPECT_FALSE(model.cartOpen());
  EXPECT_EQ(shell.s().consoleMode.get(), state::AppState::ConsoleMode::move);
  EXPECT_TRUE(state::moveModeActive());
  model.setCartOpen(true);
  model.chooseMenuEntry(QStringLiteral("move"));
  EXPECT_FALSE(model.cartOpen());
  model.chooseMenuEntry(QStringLiteral("sell"));
  EXPECT_FALSE(state::moveModeActive());

  // Plain logout locks the rep and keeps the data.
  model.chooseMenuEntry(QStringLiteral("logout"));
  EXPECT_EQ(shell.s().currentAgentId.get(), std::nullopt);
  EXPECT_FALSE(shell.s().syncedCustomers->empty());
}

TEST(MainShell, ForgivenessAndPaymentAdjustPrompts) {
  AttachedShell shell;
  auto& model = shell.model;
  auto& s = shell.s();
  s.selectCustomer("cus-0003");
  const auto orders = s.activeShopOrders();
  ASSERT_FALSE(orders.empty());
  const model::Order order = orders.front();

  s.pendingForgiveness.set(state::AppState::ForgivenessPrompt{model::randomUuid(), order, "cus-0003", 2.5});
  EXPECT_TRUE(model.forgivenessShown());
  EXPECT_EQ(model.forgivenessMessage().toStdString(),
            "المتبقي على الطلب \u20662.5\u00A0\u2068₪\u2069\u2069 — إعفاؤه يجعل الطلب مسدّدًا بالكامل.");
  EXPECT_EQ(model.forgivenessAction().toStdString(), "إعفاء \u20662.5 \u2068₪\u2069\u2069");
  // "تجاهل": the prompt goes, the order stays as it was.
  model.dismissForgiveness();
  EXPECT_FALSE(model.forgivenessShown());
  shell.fixture->pump();
  for (const auto& o : s.activeShopOrders()) {
    if (o.id == order.id) {
      EXPECT_EQ(o.discount, order.discount);
    }
  }

  model::Payment payment;
  payment.id = "pay-fixture-1";
  payment.amount = 20;
  s.pendingPaymentAdjust.set(
      state::AppState::PaymentAdjustPrompt{model::randomUuid(), payment, "cus-0003", 17.25});
  EXPECT_EQ(model.paymentAdjustMessage().toStdString(),
            "عُدّل الطلب إلى \u206617.25\u00A0\u2068₪\u2069\u2069 — هل تعدّل الدفعة المرتبطة لتطابق الإجمالي الجديد؟");
  EXPECT_EQ(model.paymentAdjustAction().toStdString(), "تعديل إلى \u206617.25 \u2068₪\u2069\u2069");
  model.adjustPayment();
  EXPECT_FALSE(model.paymentAdjustShown());

  // Writing the remainder off raises the order's discount by it.
  s.pendingForgiveness.set(state::AppState::ForgivenessPrompt{model::randomUuid(), order, "cus-0003", 2.5});
  model.forgiveRemainder();
  EXPECT_FALSE(model.forgivenessShown());
  shell.fixture->harness().waitUntil([&] {
    for (const auto& o : s.activeShopOrders()) {
      if (o.id == order.id) return o.discount.value() >= order.discount.value() + 2.5 - 1e-9;
    }
    return false;
  });
}

TEST(MainShell, TheMenusStockTransferClearsTheCartAndTurnsTheAccent) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture, {390, 844});
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  const QColor selling = Theme::instance().accentTint(0.56, 0.115, false);
  const QColor moving = Theme::instance().accentTint(0.56, 0.115, true);
  EXPECT_TRUE(testing::imageHasColour(window.grab(), selling));
  EXPECT_FALSE(testing::imageHasColour(window.grab(), moving));
  window.click(QStringLiteral("cartButton"));
  EXPECT_TRUE(shell->cartOpen());
  EXPECT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("orderCartDrawer"))->isVisible(); }));

  // On regular width the cart flag lives on without a drawer (the order workspace sets it).
  window.resize({1024, 768});
  window.pump();
  EXPECT_FALSE(shell->cartOpen());
  shell->setCartOpen(true);
  // The menu's rows are delegates: found in the visual tree.
  const auto row = [&](const char* name) {
    QQuickItem* item = window.find(QString::fromLatin1(name), false);
    EXPECT_NE(item, nullptr) << name;
    return item;
  };
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(window.find(QStringLiteral("contextMenu"))->isVisible());
  EXPECT_EQ(row("menuAgentName")->property("text").toString().toStdString(),
            fixture->app().currentAgent()->name);
  window.click(row("menu_move"));
  EXPECT_FALSE(shell->contextOpen());
  EXPECT_FALSE(shell->cartOpen());
  window.pump();
  EXPECT_TRUE(window.find(QStringLiteral("moveDirectionBar"))->isVisible());
  const QImage image = window.grab();
  EXPECT_TRUE(testing::imageHasColour(image, moving));
  EXPECT_FALSE(testing::imageHasColour(image, selling));

  // Back to selling with the menu.
  window.click(QStringLiteral("menuButton"));
  window.click(row("menu_sell"));
  window.pump();
  EXPECT_TRUE(testing::imageHasColour(window.grab(), selling));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// Each menu entry opens its screen over the shell, and the screen's own close button closes it.
TEST(MainShell, MenuEntriesShowTheRealCoversAndTheirCloseButtonsCloseThem) {
  auto fixture = ScreenFixture::make("seeded");
  fixture->app().canPurchase.set(true);
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  const auto find = [&](const QString& name) { return window.find(name, false); };
  struct Case {
    const char* entry;
    const char* screen;
    const char* close;
    bool (MainShellModel::*flag)() const;
  };
  for (const Case& c : {Case{"settings", "settingsConsole", "settingsClose",
                             &MainShellModel::settingsConsoleOpen},
                        Case{"reports", "reportsWebScreen", "adminWebClose",
                             &MainShellModel::reportsOpen},
                        Case{"receiving", "receivingWebScreen", "adminWebClose",
                             &MainShellModel::receivingWebOpen}}) {
    window.click(QStringLiteral("menuButton"));
    QQuickItem* row = find(QStringLiteral("menu_") + QString::fromLatin1(c.entry));
    ASSERT_NE(row, nullptr) << c.entry;
    window.click(row);
    ASSERT_TRUE(window.waitFor([&] { return find(QString::fromLatin1(c.screen)) != nullptr; }))
        << c.entry;
    EXPECT_TRUE((shell->*c.flag)()) << c.entry;
    // The cover has risen when its close button lies inside the window.
    QQuickItem* close = nullptr;
    ASSERT_TRUE(window.waitFor([&] {
      close = find(QString::fromLatin1(c.close));
      if (close == nullptr) return false;
      const QRectF rect = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
      return QRectF(QPointF(0, 0), window.window().size()).contains(rect);
    })) << c.entry;
    window.click(close);
    EXPECT_FALSE((shell->*c.flag)()) << c.entry;
    ASSERT_TRUE(window.waitFor([&] { return find(QString::fromLatin1(c.screen)) == nullptr; }))
        << c.entry;
  }
}

// A confirmed order leaves its modal over the shell; a tap on the dimmed backdrop closes it and
// clears the last placement, so the shell takes taps again.
TEST(MainShell, TheOrderConfirmedModalClosesOnItsBackdropAndClearsThePlacement) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  s.selectCustomer("cus-0001");
  ASSERT_GT(s.cart("cus-0001"), 0);
  ASSERT_TRUE(s.placeOrderFromCart(model::OrderStatus::confirmed).has_value());
  auto* confirmed = window.root()->findChild<OrderConfirmedModel*>();
  ASSERT_NE(confirmed, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return confirmed->presented(); }));
  QQuickItem* modal = window.find(QStringLiteral("orderConfirmedModal"));
  ASSERT_NE(modal, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return modal->isVisible(); }));

  // A tap on the menu button lands on the backdrop: the modal goes, the menu stays shut.
  window.click(QStringLiteral("menuButton"));
  EXPECT_FALSE(shell->contextOpen());
  EXPECT_FALSE(confirmed->presented());
  EXPECT_FALSE(s.lastConfirmedReceipt.get().has_value());
  EXPECT_FALSE(s.lastPlacedOrderId.get().has_value());
  EXPECT_FALSE(s.lastPlacedShopId.get().has_value());
  EXPECT_FALSE(s.lastPlacedStatus.get().has_value());
  ASSERT_TRUE(window.waitFor([&] { return !modal->isVisible(); }));
  window.click(QStringLiteral("menuButton"));
  EXPECT_TRUE(shell->contextOpen());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The switch button opens the customers family's picker: a tapped row becomes the active
// customer and the picker closes. The strip's payment button then opens the payment form of that
// customer, under its name, and its cancel closes it.
TEST(MainShell, TheCustomerPickerAndThePaymentFormAreTheRealOnes) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture, {1024, 900});
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  // The item named `name`, a visible one first.
  const auto find = [&](const char* name) -> QQuickItem* {
    QQuickItem* any = nullptr;
    std::vector<QQuickItem*> pending{window.window().contentItem()};
    while (!pending.empty()) {
      QQuickItem* item = pending.back();
      pending.pop_back();
      if (item->objectName() == QString::fromUtf8(name)) {
        if (item->isVisible()) return item;
        if (any == nullptr) any = item;
      }
      for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    return any;
  };
  // Shown, and inside every clipping item around it (where a finger reaches it).
  const auto reachable = [&](QQuickItem* item) {
    if (item == nullptr || !item->isVisible()) return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem* around = item->parentItem(); around; around = around->parentItem()) {
      if (around->clip() &&
          !around->mapRectToScene(QRectF(0, 0, around->width(), around->height())).contains(rect)) {
        return false;
      }
    }
    return QRectF(0, 0, 1024, 900).contains(rect);
  };
  const auto shown = [&](const char* name) { return reachable(find(name)); };
  EXPECT_FALSE(shown("pickerSearch"));
  window.click(QStringLiteral("switchCustomer"));
  EXPECT_TRUE(shell->pickerOpen());
  // The first customer row the list shows.
  QQuickItem* row = nullptr;
  ASSERT_TRUE(window.waitFor([&] {
    std::vector<QQuickItem*> pending{window.window().contentItem()};
    while (row == nullptr && !pending.empty()) {
      QQuickItem* item = pending.back();
      pending.pop_back();
      if (item->objectName().startsWith(QStringLiteral("pickerRow_")) && reachable(item)) {
        row = item;
      }
      for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    return row != nullptr;
  }));
  const std::string chosen = row->objectName().mid(10).toStdString();
  window.click(row);
  EXPECT_EQ(s.activeTab.get(), chosen);
  EXPECT_FALSE(shell->pickerOpen());
  ASSERT_TRUE(window.waitFor([&] { return !shown("pickerSearch"); }));

  // A debt (an order for delivery) shows the payment button.
  s.setDraftFulfillmentMode(model::FulfillmentMode::delivery);
  s.setQty("prd-0001", 2);
  ASSERT_TRUE(s.placeOrderFromCart(model::OrderStatus::confirmed).has_value());
  auto* confirmed = window.root()->findChild<OrderConfirmedModel*>();
  ASSERT_NE(confirmed, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return confirmed->presented(); }));
  confirmed->dismiss();
  ASSERT_TRUE(window.waitFor([&] { return shown("recordPayment"); }));
  EXPECT_FALSE(shown("paymentConfirm"));
  window.click(find("recordPayment"));
  ASSERT_TRUE(window.waitFor([&] { return shown("paymentConfirm"); }));
  EXPECT_TRUE(find("paymentHeader")->property("subtitle").toString().contains(
      QString::fromStdString(s.activeShop()->name)));
  window.click(find("paymentCancel"));
  EXPECT_FALSE(shell->payOpen());
  ASSERT_TRUE(window.waitFor([&] { return !shown("paymentConfirm"); }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(MainShell, LayoutAtTheBreakpoint) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture, {800, 700});
  ASSERT_TRUE(window.loaded());
  // 800 is regular: the customer strip under the header, the wordmark, the pill's title.
  EXPECT_TRUE(window.find(QStringLiteral("customerStrip"))->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("wordmark"))->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("syncPillTitle"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("cartButton"))->isVisible());
  EXPECT_NEAR(window.geometryOf(QStringLiteral("customerStrip")).top(), 56, 0.5);
  // Right to left: the brand at the right, the sync pill at the left.
  EXPECT_GT(window.geometryOf(QStringLiteral("menuButton")).left(), 700);
  EXPECT_LT(window.geometryOf(QStringLiteral("syncPill")).right(), 200);

  window.resize({799, 700});
  window.pump();
  EXPECT_FALSE(window.find(QStringLiteral("customerStrip"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("wordmark"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("syncPillTitle"))->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("workspacePill"))->isVisible());  // a regular size class
  // The compact pill still says what it is.
  EXPECT_TRUE(testing::headerModel(window)->syncLabel().startsWith(QStringLiteral("المزامنة: ")));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(MainShell, SyncNowFromThePanelBringsThePillToSynced) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  ShellHeaderModel* header = testing::headerModel(window);
  ASSERT_NE(header, nullptr);

  // The engine is disconnected and a payment waits in the queue.
  fixture->harness().run(s.disconnectEngine());
  fixture->harness().run(
      s.recordPayment("pay-sync-now", "cus-0002", 7, "نقدي", "", std::nullopt, std::nullopt));
  ASSERT_TRUE(window.waitFor([&] { return !s.online.get() && s.queueCount.get() >= 1; }));
  window.pump();
  EXPECT_NE(header->syncCode(), 0);
  EXPECT_TRUE(window.find(QStringLiteral("syncPillBadge"))->isVisible());

  window.click(QStringLiteral("syncPill"));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("syncPanel"), false) != nullptr; }));
  EXPECT_TRUE(window.find(QStringLiteral("syncQueueSection"))->isVisible());
  QQuickItem* syncNow = window.find(QStringLiteral("syncNow"));
  EXPECT_TRUE(syncNow->isEnabled());
  window.click(syncNow);

  ASSERT_TRUE(window.waitFor([&] { return header->syncCode() == 0; }));
  EXPECT_EQ(header->syncLabel().toStdString(), "المزامنة: متزامن");
  EXPECT_EQ(window.textOf(QStringLiteral("syncPillTitle")).toStdString(), "متزامن");
  EXPECT_FALSE(window.find(QStringLiteral("syncPillBadge"))->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("syncAllSynced"))->isVisible());
  // The payment reached the development server.
  bool uploaded = false;
  for (const auto& request : fixture->server()->recorder().matching("/")) {
    uploaded |= request.body.find("pay-sync-now") != std::string::npos;
  }
  EXPECT_TRUE(uploaded);
  // Tapping the pill again closes the panel.
  window.click(QStringLiteral("syncPill"));
  EXPECT_FALSE(testing::shellModel(window)->syncOpen());
  ASSERT_TRUE(window.waitFor([&] { return !window.find(QStringLiteral("syncPopover"))->isVisible(); }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// Compact, the cart drawer open and the picker over it: the picker's new-customer action opens
// the customer editor; the saved customer is the active one and the drawer, the picker and the
// editor have closed.
TEST(MainShell, ANewCustomerFromThePickerBecomesTheActiveOneAndClosesTheCart) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture, {390, 844});
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  const std::string before = s.activeTab.get();
  shell->setCartOpen(true);
  shell->setPickerOpen(true);
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* add = window.find(QStringLiteral("pickerNewCustomer"), false);
    return add != nullptr && add->isVisible();
  }));
  window.click(QStringLiteral("pickerNewCustomer"));
  EXPECT_FALSE(shell->pickerOpen());
  EXPECT_TRUE(shell->newCustomerOpen());
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* save = window.find(QStringLiteral("customerEditorSave"), false);
    return save != nullptr && save->isVisible() &&
           save->mapToScene(QPointF(0, 0)).y() >= 0;
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("customerEditorTitle")).toStdString(), "زبون جديد");
  window.typeIntoField(QStringLiteral("customerField_name"), QStringLiteral("سوق الخليل"));
  window.click(QStringLiteral("customerEditorSave"));
  ASSERT_TRUE(window.waitFor([&] { return !shell->newCustomerOpen(); }));
  ASSERT_TRUE(s.activeShop().has_value());
  EXPECT_NE(s.activeTab.get(), before);
  EXPECT_EQ(s.activeShop()->name, "سوق الخليل");
  EXPECT_FALSE(shell->cartOpen());
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("customerEditor"), false) == nullptr; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(ConsoleView, TheConsoleModeChoosesTheScreenAndTheDrawerFlagsStayTheShells) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  QQuickItem* workspace = window.find(QStringLiteral("orderView"));
  ASSERT_NE(workspace, nullptr);
  // The order workspace is the active customer's: its cart pane bears the customer's name.
  ASSERT_TRUE(s.activeShop().has_value());
  EXPECT_EQ(s.activeShop()->id, "cus-0002");
  EXPECT_EQ(window.textOf(QStringLiteral("cartTitle")), QString::fromStdString(s.activeShop()->name));
  EXPECT_EQ(window.find(QStringLiteral("stockTransferScreen"), false), nullptr);

  // What the order workspace asks of the shell reaches the shell's flags.
  QMetaObject::invokeMethod(workspace, "cartOpenRequested", Q_ARG(bool, true));
  EXPECT_TRUE(shell->cartOpen());
  EXPECT_TRUE(workspace->property("cartOpen").toBool());
  QMetaObject::invokeMethod(workspace, "scanRequested");
  EXPECT_TRUE(shell->scanOpen());
  shell->setScanOpen(false);
  QMetaObject::invokeMethod(workspace, "selectCustomerRequested");
  EXPECT_TRUE(shell->pickerOpen());
  shell->setPickerOpen(false);

  // No active customer: the workspace gets none.
  s.closeCustomerTab("cus-0002");
  window.pump();
  EXPECT_EQ(window.textOf(QStringLiteral("cartTitle")), QStringLiteral("طلب جديد"));

  s.consoleMode.set(state::AppState::ConsoleMode::move);
  EXPECT_TRUE(window.waitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.find(QStringLiteral("orderView"), false) == nullptr;
  }));
  QQuickItem* transfer = window.find(QStringLiteral("stockTransferScreen"));
  ASSERT_NE(transfer, nullptr);
  shell->setLoadListOpen(true);
  EXPECT_TRUE(transfer->property("listOpen").toBool());
  QMetaObject::invokeMethod(transfer, "listOpenRequested", Q_ARG(bool, false));
  EXPECT_FALSE(shell->loadListOpen());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}
}  // namespace
}  // namespace dz::ui
