#pragma once
// Test helpers of the shell family: the root view over a screen fixture in an offscreen window
// (the seeded fixture routes to the main shell), and the shell's model inside it.
#include <QQuickItem>
#include <QSize>
#include <QTest>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "state/app_state.h"
#include "ui/shell/main_shell_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// Left to right, the tenant reads left to right too ("en_US"), as such a tenant's app does.
inline ScreenWindow shellRootWindow(ScreenFixture& fixture, QSize size = {1024, 768},
                                    Qt::LayoutDirection direction = Qt::RightToLeft) {
  if (direction == Qt::LeftToRight) {
    auto tenant = fixture.app().tenant.get();
    tenant.rtl = false;
    tenant.localeIdentifier = "en_US";
    fixture.app().tenant.set(tenant);
  }
  ScreenOptions options;
  options.direction = direction;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return ScreenWindow(std::move(options));
}

// The shell's model in the window; null while the root shows another screen.
inline MainShellModel* shellModel(ScreenWindow& window) {
  QQuickItem* shell = window.find(QStringLiteral("mainShell"), false);
  return shell ? shell->findChild<MainShellModel*>() : nullptr;
}

inline ShellHeaderModel* headerModel(ScreenWindow& window) {
  QQuickItem* shell = window.find(QStringLiteral("mainShell"), false);
  return shell ? shell->findChild<ShellHeaderModel*>() : nullptr;
}

// The item named `name` inside the item named `scope` (one kit dialog's own title, message or
// buttons, whose names every dialog shares); null when there is none.
inline QQuickItem* inside(ScreenWindow& window, const QString& scope, const QString& name) {
  QQuickItem* root = window.find(scope, false);
  std::vector<QQuickItem*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (item != root && item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  return nullptr;
}

// Escape pressed and let go over the window, as a keyboard sends it.
inline void escape(ScreenWindow& window) {
  QTest::keyClick(&window.window(), Qt::Key_Escape);
  window.pump();
}

// An item named `name` exists and is visible.
inline bool shows(ScreenWindow& window, const QString& name) {
  QQuickItem* item = window.find(name, false);
  return item != nullptr && item->isVisible();
}

// Every item under `item` in the order the window paints them (children by z, then in order;
// a child of negative z before its parent).
inline void paintOrder(QQuickItem* item, std::vector<QQuickItem*>& out) {
  const QList<QQuickItem*> childItems = item->childItems();
  std::vector<QQuickItem*> children(childItems.begin(), childItems.end());
  std::stable_sort(children.begin(), children.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  auto child = children.begin();
  for (; child != children.end() && (*child)->z() < 0; ++child) paintOrder(*child, out);
  out.push_back(item);
  for (; child != children.end(); ++child) paintOrder(*child, out);
}

// Where `item` comes in the window's paint order: what comes later is drawn over it.
inline std::ptrdiff_t paintIndex(ScreenWindow& window, const QQuickItem* item) {
  std::vector<QQuickItem*> order;
  paintOrder(window.window().contentItem(), order);
  return std::find(order.begin(), order.end(), item) - order.begin();
}

inline QString textInside(ScreenWindow& window, const QString& scope, const QString& name) {
  QQuickItem* item = inside(window, scope, name);
  return item ? item->property("text").toString() : QString();
}

}  // namespace dz::ui::testing
