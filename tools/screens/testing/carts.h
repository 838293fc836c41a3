#pragma once
// For tests of the named screens that reach into a cart as the rep does: the edit screen opened
// over an order from the customer's hub, the pane that shows a cart, and how many ways it
// scrolls. GUI thread only.
#include <QObject>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <source_location>
#include <string>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "store/cart_backend.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/order/cart_backend_ref.h"
#include "ui/order/cart_pane_model.h"
#include "ui/shell/main_shell_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens::probe {

// The first order of the hub's activity that the rep may edit, opened once the activity lists
// one: true. A test failure naming the wait, and false, when none is within the tests' limit.
inline bool editFirstOrder(ui::testing::ScreenFixture& fixture, QObject* root,
                           std::source_location where = std::source_location::current()) {
  auto* hub = root->findChild<ui::CustomerHubModel*>();
  if (hub == nullptr) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no customer hub";
    return false;
  }
  hub->setTab(QStringLiteral("activity"));
  return settleUntil(
      fixture,
      [&] {
        auto* feed = root->findChild<ui::ActivityFeedModel*>();
        if (feed == nullptr) return false;
        for (const auto& item : feed->feed()) {
          if (!item.isOrder()) continue;
          feed->editOrder(QString::fromStdString(item.rawId()));
          if (!feed->editingOrderId().isEmpty()) return true;
        }
        return false;
      },
      "an editable order in the hub's activity opened for editing", where);
}

// Over "MainShellCustomerHub": makes `customerId` the active customer, its hub open (the hub the
// screen opened is the active customer's), opens the edit screen over the first of its orders
// the rep may edit, waits for its cart's lines, and gives its workspace model. `customerId` is a
// customer with an editable order in the fixture drawn over ("cus-0003" in every seeded
// fixture; "cus-0002", the active one, in those under a tenant of their own). Fails the test
// at the wait that runs out.
inline void editAnOrder(ui::testing::ScreenFixture& fixture, QObject* root,
                        const std::string& customerId, QObject** workspace) {
  auto* shell = root->findChild<ui::MainShellModel*>();
  ASSERT_NE(shell, nullptr);
  auto* screenItem = qobject_cast<QQuickItem*>(root);
  ASSERT_TRUE(screenItem != nullptr && screenItem->window() != nullptr);
  QQuickWindow& window = *screenItem->window();
  const QString customer = QString::fromStdString(customerId);
  if (fixture.app().activeTab.get() != customerId) {
    // Another customer chosen closes the hub; the rep opens the new one's.
    fixture.app().selectCustomer(customerId);
    ASSERT_TRUE(settleWindowUntil(
        fixture, window,
        [&] { return shell->activeShopId() == customer && !shell->customerHubOpen(); },
        "the customer chosen, its predecessor's hub closed"));
    shell->setCustomerHubOpen(true);
  }
  ASSERT_TRUE(settleWindowUntil(
      fixture, window,
      [&] {
        auto* hub = root->findChild<ui::CustomerHubModel*>();
        auto* cover = root->findChild<QQuickItem*>(QStringLiteral("customerHub"));
        return hub != nullptr && hub->shownShopId() == customer && cover != nullptr &&
               cover->isVisible();
      },
      "the customer's hub risen"));
  ASSERT_TRUE(editFirstOrder(fixture, root)) << "no order of " << customerId << " is editable";
  QQuickItem* screen = nullptr;
  ASSERT_TRUE(settleUntil(
      fixture,
      [&] {
        screen = root->findChild<QQuickItem*>(QStringLiteral("editOrderScreen"));
        return screen != nullptr && screen->isVisible();
      },
      "the edit screen shown"));
  *workspace = screen->findChild<QObject*>(QStringLiteral("orderWorkspaceModel"));
  ASSERT_NE(*workspace, nullptr);
  ASSERT_TRUE(settleUntil(
      fixture, [&] { return !(*workspace)->property("quantities").toMap().isEmpty(); },
      "the edited order's lines in its cart"));
  ASSERT_TRUE(settleWindow(fixture, window, "the edit screen at rest"));
}

// The shown cart pane over an edited order (`edit`) or over the active customer's new order,
// standing in the window; null when none does.
inline QQuickItem* cartPaneOf(QQuickWindow& window, bool edit) {
  for (QQuickItem* pane : visibleItemsNamed(
           window, [](const QString& n) { return n == QLatin1String("cartPane"); })) {
    auto* model = pane->findChild<ui::CartPaneModel*>();
    if (model == nullptr) continue;
    const bool edits =
        model->backend() != nullptr && !model->backend()->cart().isNewOrder();
    if (edits != edit) continue;
    if (windowRect(pane).intersects(windowArea(window))) return pane;
  }
  return nullptr;
}

// The edit cart's own cart, through the pane that shows it.
inline store::CartBackend* editCartOf(QQuickWindow& window) {
  QQuickItem* pane = cartPaneOf(window, true);
  return pane != nullptr ? &pane->findChild<ui::CartPaneModel*>()->backend()->cart() : nullptr;
}

// The ways the pane scrolls: its shown Flickables that a wheel or a finger moves.
inline int scrollersIn(QQuickItem* pane) {
  int count = 0;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (!child->isVisible()) continue;
      if (child->inherits("QQuickFlickable") && child->property("interactive").toBool()) ++count;
      walk(child);
    }
  };
  walk(pane);
  return count;
}

// The rep adds the first `cartLines` catalogue products to the edit cart `pane` shows, and, unless
// `orderNote` is empty, the cart takes it as the order's note (as it holds it from the stored
// order); waits until both show. Fails the test at the wait that runs out.
inline void fillEditCart(ui::testing::ScreenFixture& fixture, ui::CartPaneModel& pane,
                         int cartLines, const QString& orderNote) {
  store::CartBackend& cart = pane.backend()->cart();
  const auto& products = model::catalogProducts();
  for (int i = 0; i < cartLines && i < static_cast<int>(products.size()); ++i) {
    const std::string& id = products[static_cast<std::size_t>(i)].productId;
    if (cart.qty(id) == 0) cart.setQty(id, 1);
  }
  if (!orderNote.isEmpty()) cart.setOrderNote(orderNote.toStdString());
  ASSERT_TRUE(settleUntil(
      fixture,
      [&] {
        return static_cast<int>(cart.lines().size()) >= cartLines &&
               (orderNote.isEmpty() || pane.orderNote() == orderNote);
      },
      "the added lines and the order's note in the edit cart"));
}

// The rep's note on the first cart line `pane` shows: the cart keeps `note` for that line, as it
// keeps a typed one, and the wheel brings the line's note button into view. Gives the line and
// the middle of its note button in the window, for the test to tap or click as its rep does.
// Fails the test at what does not hold.
inline void noteTheFirstLine(QQuickWindow& window, ui::testing::ScreenFixture& fixture,
                             QQuickItem* pane, ui::CartPaneModel& model, const QString& note,
                             QQuickItem** row, QPoint* noteButton) {
  *row = nullptr;
  for (QQuickItem* item : visibleItemsNamed(window, [](const QString& n) {
         return n.startsWith(QLatin1String("cartLine_"));
       })) {
    if (pane->isAncestorOf(item)) {
      *row = item;
      break;
    }
  }
  ASSERT_NE(*row, nullptr);
  QQuickItem* line = *row;
  const QString productId = line->objectName().mid(int(std::strlen("cartLine_")));
  model.backend()->cart().setLineNote(productId.toStdString(), note.toStdString());
  ASSERT_TRUE(settleUntil(
      fixture, [&] { return line->property("note") == note; }, "the line's note kept"));
  const auto button = [&] {
    return childNamed(pane, QStringLiteral("lineNoteButton_") + productId);
  };
  std::string why;
  ASSERT_TRUE(reachByWheel(window, fixture, button, &why)) << why;
  *noteButton = windowRect(button()).center().toPoint();
}

// Draws the cart a note test looks at and runs `look` there: with `edited`, the edit screen over
// "cus-0003"'s first editable order in the shell's customer hub (its workspace model in
// `*workspace`); otherwise the shell's new-order cart, filled up to `cartLines` lines of the
// catalogue, with `orderNote` as its note unless it is empty (a line's note is set by `look`).
inline void lookAtCartWithNote(
    bool edited, int cartLines, const std::string& orderNote, QSize size,
    Qt::LayoutDirection direction,
    const std::function<void(QQuickWindow&, ui::testing::ScreenFixture&)>& look,
    QObject** workspace) {
  if (edited) {
    lookAtWithFixture(QStringLiteral("MainShellCustomerHub"), QStringLiteral("seeded"), size,
                      direction, look,
                      [&](ui::testing::ScreenFixture& fixture, QObject* root) {
                        editAnOrder(fixture, root, "cus-0003", workspace);
                      });
    return;
  }
  lookAtWithFixture(
      QStringLiteral("MainShellCart"), QStringLiteral("seeded"), size, direction, look,
      [&](ui::testing::ScreenFixture& fixture, QObject*) {
        state::AppState& app = fixture.app();
        const auto& products = model::catalogProducts();
        for (int i = 0; i < cartLines && i < static_cast<int>(products.size()); ++i) {
          const std::string& id = products[static_cast<std::size_t>(i)].productId;
          if (app.activeCart().count(id) == 0) app.setQty(id, 1);
        }
        if (!orderNote.empty()) {
          state::AppStateCart(fixture.harness().statePtr()).setOrderNote(orderNote);
        }
        fixture.pump();
      });
}

}  // namespace dz::screens::probe
