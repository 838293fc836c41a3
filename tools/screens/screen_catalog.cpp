#include "tools/screens/screen_catalog.h"

#include "ui/kit/kit_resources.h"
#include "ui/shell/shell_resources.h"

namespace dz::screens {

namespace {

QList<ScreenEntry> makeCatalog() {
  QList<ScreenEntry> entries;
  entries.append({QStringLiteral("KitGallery"), QUrl(QStringLiteral("qrc:/screens/KitGallery.qml")),
                  [](QQmlEngine& engine) { ui::prepareKitEngine(engine); }, QString(), {}});
  entries.append({QStringLiteral("RootView"),
                  QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml")),
                  [](QQmlEngine& engine) { ui::prepareShellEngine(engine); },
                  QStringLiteral("empty"), {}});
  return entries;
}

}  // namespace

const QList<ScreenEntry>& screenCatalog() {
  static const QList<ScreenEntry> catalog = makeCatalog();
  return catalog;
}

std::optional<ScreenEntry> findScreen(const QString& name) {
  for (const ScreenEntry& entry : screenCatalog()) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

}  // namespace dz::screens
