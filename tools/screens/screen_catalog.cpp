#include "tools/screens/screen_catalog.h"

#include "ui/kit/kit_resources.h"

namespace dz::screens {

namespace {

QList<ScreenEntry> makeCatalog() {
  QList<ScreenEntry> entries;
  entries.append({QStringLiteral("KitGallery"), QUrl(QStringLiteral("qrc:/screens/KitGallery.qml")),
                  [](QQmlEngine& engine) { ui::prepareKitEngine(engine); }, QString(), {}});
  appendShellScreens(entries);
  appendLoginScreens(entries);
  appendCatalogScreens(entries);
  appendScanningScreens(entries);
  appendOrderScreens(entries);
  appendCustomersScreens(entries);
  appendVanScreens(entries);
  appendSettingsScreens(entries);
  appendAdminScreens(entries);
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
