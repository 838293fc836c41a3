#include "tools/screens/screen_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <functional>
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

// Findings the screens show by design, each with why. A finding is known when its line
// ("<screen> <fixture> <WxH> <rtl|ltr>: <rule>: <item path> — <measure>") contains one of these.
const char* const kKnownFindings[] = {
    // A cart line's total stands over its stepper, lined up with the stepper's outer edge as
    // drawn: a placement, not a leading edge (the column holds the two only).
    "/Num#lineTotal — stands at the left of its column",
    // The gallery's skeleton bars of uneven length start at the left of their column.
    "KitGallery - 1000x1400 rtl: leading: galleryColumnB/Rectangle — stands at the left",
    // The gallery's icon sheet shows every symbol of the vocabulary side by side: its chevrons
    // stand wherever the sheet's flow puts them, in no row that leads anywhere.
    "KitGallery - 1000x1400 rtl: chevron: galleryColumnA/dz::ui::Icon — ",
    // The gallery's number row shows a Num with a currency in Arabic letters ("د.أ") beside the
    // tenant's amounts, to show how such a currency keeps its order in a number's run: a sample
    // of drawing, not an amount of the tenant's.
    "formatted: galleryColumnA/numbersRow/arabicCurrencyAmount/",
};

}  // namespace

QString auditWhere(const QString& screen, const QString& fixture, QSize size,
                   Qt::LayoutDirection direction) {
  return QStringLiteral("%1 %2 %3x%4 %5")
      .arg(screen, fixture.isEmpty() ? QStringLiteral("-") : fixture)
      .arg(size.width())
      .arg(size.height())
      .arg(direction == Qt::RightToLeft ? QLatin1String("rtl") : QLatin1String("ltr"));
}

bool isKnownFinding(const QString& line) {
  for (const char* part : kKnownFindings) {
    if (line.contains(QString::fromUtf8(part))) return true;
  }
  return false;
}

void runFor(ui::testing::ScreenFixture& fixture, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    fixture.pump();
    QThread::msleep(5);
  }
}

void waitForSheetToRise(ui::testing::ScreenFixture& fixture) { runFor(fixture, 600); }

void tapNamed(ui::testing::ScreenFixture& fixture, QObject* screen, const QString& objectName) {
  auto* item = qobject_cast<QQuickItem*>(screen);
  if (item == nullptr || item->window() == nullptr) return;
  runFor(fixture, 100);  // laid out, so the opener stands where the rep sees it
  QQuickItem* found = nullptr;
  const std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
    if (found == nullptr && at->objectName() == objectName && at->isVisible()) found = at;
    for (QQuickItem* child : at->childItems()) find(child);
  };
  find(item->window()->contentItem());
  if (found == nullptr) {
    // A drawing that should show what the tap opens would show it closed: say so.
    qWarning("tapNamed: no shown item named %s", qPrintable(objectName));
    return;
  }
  QMetaObject::invokeMethod(found, "clicked");
  runFor(fixture, 500);
}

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
    if (const QString why = entry.refuses ? entry.refuses(*fixture) : QString(); !why.isEmpty()) {
      RenderResult refused;
      refused.warnings << QStringLiteral("%1 cannot be drawn over the fixture %2: %3")
                              .arg(entry.name, fixtureName, why);
      return refused;
    }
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
