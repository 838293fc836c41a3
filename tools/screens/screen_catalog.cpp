#include "tools/screens/screen_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "state/app_state.h"
#include "testing/wait_limit.h"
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

namespace {

// True when `object` is one of the kit's presentations (Presence: the life of a sheet, modal,
// cover or popover) that stands open and fully shown.
bool presentationRisen(const QObject* object) {
  const QMetaObject* type = object->metaObject();
  if (type->indexOfProperty("progress") < 0 || type->indexOfProperty("present") < 0 ||
      type->indexOfProperty("freshOnReopen") < 0 || type->indexOfProperty("open") < 0) {
    return false;
  }
  return object->property("open").toBool() && object->property("present").toBool() &&
         object->property("progress").toDouble() >= 1.0;
}

// Whether `object` or anything under it (QObject children and child items both) is a risen
// presentation.
bool anyPresentationRisen(const QObject* object, QSet<const QObject*>& seen) {
  if (seen.contains(object)) return false;
  seen.insert(object);
  if (presentationRisen(object)) return true;
  for (const QObject* child : object->children()) {
    if (anyPresentationRisen(child, seen)) return true;
  }
  if (const auto* item = qobject_cast<const QQuickItem*>(object)) {
    for (const QQuickItem* child : item->childItems()) {
      if (anyPresentationRisen(child, seen)) return true;
    }
  }
  return false;
}

// Turns in a row on which a settled window must be found so: a change the last turn set off
// (a binding, a queued signal) starts its transition on the next.
constexpr int kRestfulTurns = 3;

}  // namespace

bool settleWindowUntil(ui::testing::ScreenFixture& fixture, QQuickWindow& window,
                       const std::function<bool()>& done, std::string_view what,
                       std::source_location where) {
  const auto limit = dz::testing::waitLimit();
  QElapsedTimer clock;
  clock.start();
  int restful = 0;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    fixture.pump();
    const bool held = !done || done();
    restful = held && stillMoving(window).isEmpty() ? restful + 1 : 0;
    if (restful >= kRestfulTurns) return true;
    if (clock.elapsed() > limit.count()) break;
    QThread::msleep(1);
  }
  QString failure = QString::fromStdString(dz::testing::waitFailure(what, limit));
  const QStringList moving = stillMoving(window);
  if (!moving.isEmpty()) failure += QStringLiteral(" (still moving: %1)").arg(moving.join(", "));
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << failure.toStdString();
  qWarning("%s", qPrintable(failure));
  return false;
}

bool settleWindow(ui::testing::ScreenFixture& fixture, QQuickWindow& window, std::string_view what,
                  std::source_location where) {
  return settleWindowUntil(fixture, window, {}, what, where);
}

bool waitForSheetToRise(ui::testing::ScreenFixture& fixture, QQuickWindow& window,
                        std::source_location where) {
  return settleWindowUntil(
      fixture, window,
      [&] {
        QSet<const QObject*> seen;
        return anyPresentationRisen(window.contentItem(), seen);
      },
      "a sheet risen to its end", where);
}

bool waitForSheetToRise(ui::testing::ScreenFixture& fixture, QObject* screen,
                        std::source_location where) {
  auto* item = qobject_cast<QQuickItem*>(screen);
  if (item == nullptr || item->window() == nullptr) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "a sheet to rise over a screen that is not in a window";
    return false;
  }
  return waitForSheetToRise(fixture, *item->window(), where);
}

void tapNamed(ui::testing::ScreenFixture& fixture, QObject* screen, const QString& objectName) {
  auto* item = qobject_cast<QQuickItem*>(screen);
  if (item == nullptr || item->window() == nullptr) return;
  QQuickWindow& window = *item->window();
  QQuickItem* found = nullptr;
  const std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
    if (found == nullptr && at->objectName() == objectName && at->isVisible()) found = at;
    for (QQuickItem* child : at->childItems()) find(child);
  };
  // Shown and laid out, so the opener stands where the rep sees it.
  const std::string shown = "the item named " + objectName.toStdString() + " shown at rest";
  if (!settleWindowUntil(
          fixture, window,
          [&] {
            found = nullptr;
            find(window.contentItem());
            return found != nullptr;
          },
          shown)) {
    // A drawing that should show what the tap opens would show it closed: say so.
    qWarning("tapNamed: no shown item named %s", qPrintable(objectName));
    return;
  }
  QMetaObject::invokeMethod(found, "clicked");
  settleWindow(fixture, window, "what the tap on " + objectName.toStdString() + " opens at rest");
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
