#pragma once
// Test helpers of the shell family: the root view over a screen fixture in an offscreen window
// (the seeded fixture routes to the main shell), and the shell's model inside it.
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QUrl>

#include <vector>

#include "ui/shell/main_shell_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

inline ScreenWindow shellRootWindow(ScreenFixture& fixture, QSize size = {1024, 768}) {
  ScreenOptions options;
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

inline QString textInside(ScreenWindow& window, const QString& scope, const QString& name) {
  QQuickItem* item = inside(window, scope, name);
  return item ? item->property("text").toString() : QString();
}

}  // namespace dz::ui::testing
