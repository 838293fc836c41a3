#include "tools/screens/screen_catalog.h"

#include <memory>

#include "state/app_state.h"
#include "tools/screens/screen_renderer.h"
#include "ui/kit/kit_resources.h"
#include "ui/testing/screen_fixture.h"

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

QStringList fixturesOf(const ScreenEntry& entry) {
  if (entry.name == QLatin1String("RootView")) {
    return {QStringLiteral("empty"), QStringLiteral("seeded"), QStringLiteral("loading"),
            QStringLiteral("load-failed")};
  }
  return {entry.defaultFixture};
}

RenderResult renderEntry(const ScreenEntry& entry, const QString& fixtureName, QSize size,
                         Qt::LayoutDirection direction,
                         const std::function<void(RenderRequest&)>& finish) {
  RenderRequest request;
  request.source = entry.source;
  request.prepareEngine = entry.prepareEngine;
  request.size = size;
  request.direction = direction;
  std::unique_ptr<ui::testing::ScreenFixture> fixture;
  if (!fixtureName.isEmpty()) {
    fixture = ui::testing::ScreenFixture::make(fixtureName.toStdString());
    if (!fixture) return {};
    if (direction == Qt::LeftToRight) {
      model::TenantSettings tenant = fixture->app().tenant.get();
      tenant.localeIdentifier = "en_US";
      tenant.rtl = false;
      fixture->app().tenant.set(tenant);
    }
    request.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    request.pump = [&fixture] { fixture->pump(); };
    if (entry.arrange) request.arrange = [&](QObject* item) { entry.arrange(*fixture, item); };
  }
  if (finish) finish(request);
  return renderScreen(request);
}

}  // namespace dz::screens
