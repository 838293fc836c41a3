#pragma once

// Test support: the options of a window that shows one of the app's screens over a fixture's app
// state, on an engine prepared as the shell prepares its own.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::app::testing {

// `qml` (a qrc URL) with `properties` and the fixture's app context, in a 1180x820 window whose
// waits turn the fixture's app state too.
inline ui::testing::ScreenOptions shellScreenOptions(ui::testing::ScreenFixture& fixture,
                                                     const char* qml, QVariantMap properties) {
  properties.insert(QStringLiteral("context"), QVariant::fromValue<QObject*>(fixture.context()));
  ui::testing::ScreenOptions options;
  options.source = QUrl(QString::fromLatin1(qml));
  options.initialProperties = properties;
  options.size = {1180, 820};
  options.prepareEngine = [](QQmlEngine& engine) { ui::prepareShellEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return options;
}

}  // namespace dz::app::testing
