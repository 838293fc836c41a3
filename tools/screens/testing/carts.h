#pragma once
// For tests of the named screens that reach into a cart as the rep does: the edit screen opened
// over an order from the customer's hub, the pane that shows a cart, and how many ways it
// scrolls. GUI thread only.
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <gtest/gtest.h>

#include <functional>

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

// The first order of the hub's activity that the rep may edit, opened once the activity shows
// one; false when none is.
inline bool editFirstOrder(ui::testing::ScreenFixture& fixture, QObject* root) {
  auto* hub = root->findChild<ui::CustomerHubModel*>();
  if (hub == nullptr) return false;
  hub->setTab(QStringLiteral("activity"));
  return settleUntil(fixture, [&] {
    auto* feed = root->findChild<ui::ActivityFeedModel*>();
    if (feed == nullptr) return false;
    for (const auto& item : feed->feed()) {
      if (!item.isOrder()) continue;
      feed->editOrder(QString::fromStdString(item.rawId()));
      if (!feed->editingOrderId().isEmpty()) return true;
    }
    return false;
  });
}

// Opens the edit screen over an order of the active customer from the hub's activity (drawn as
// "MainShellCustomerHub"), waits for its cart's lines, and gives its workspace model.
inline void editAnOrder(ui::testing::ScreenFixture& fixture, QObject* root, QObject** workspace) {
  if (!editFirstOrder(fixture, root)) {
    // The seed's customer with placed orders, its hub opened again.
    fixture.app().selectCustomer("cus-0003");
    auto* shell = root->findChild<ui::MainShellModel*>();
    ASSERT_NE(shell, nullptr);
    runFor(fixture, 300);
    shell->setCustomerHubOpen(true);
    runFor(fixture, 1200);
    ASSERT_TRUE(editFirstOrder(fixture, root)) << "no order of the customer is editable";
  }
  QQuickItem* screen = nullptr;
  settleUntil(fixture, [&] {
    screen = root->findChild<QQuickItem*>(QStringLiteral("editOrderScreen"));
    return screen != nullptr && screen->isVisible();
  });
  ASSERT_NE(screen, nullptr);
  *workspace = screen->findChild<QObject*>(QStringLiteral("orderWorkspaceModel"));
  ASSERT_NE(*workspace, nullptr);
  settleUntil(fixture, [&] { return !(*workspace)->property("quantities").toMap().isEmpty(); });
  runFor(fixture, 300);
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

}  // namespace dz::screens::probe
