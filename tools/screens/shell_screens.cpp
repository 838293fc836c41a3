// The named screens of the shell family.
#include "tools/screens/screen_catalog.h"
#include "ui/shell/shell_resources.h"

namespace dz::screens {

void appendShellScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
  entries.append({QStringLiteral("RootView"),
                  QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml")),
                  [](QQmlEngine& engine) { ui::prepareShellEngine(engine); },
                  QStringLiteral("empty"), {}});
}

}  // namespace dz::screens
