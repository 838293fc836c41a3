// The named screens of the admin family: each admin web screen with its page loaded from the
// development server of the "seeded" fixture, and the reports screen after a failed load. The
// pages are real: the fixture waits until the web view has finished before the frame is taken.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "devserver/dev_server.h"
#include "tools/screens/screen_catalog.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/admin_web_screen_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

// Runs the event loop and the fixture until the screen's page has loaded or failed, then a
// little longer so that the page has painted.
void waitForPage(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto* model = screen->findChild<ui::AdminWebScreenModel*>();
  if (model == nullptr) return;
  fixture.pumpUntil([model] { return !model->isLoading(); }, "the page loaded or failed");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

ScreenEntry adminScreen(const char* name, const char* qml,
                        std::function<void(ui::testing::ScreenFixture&, QObject*)> arrange) {
  return {QString::fromLatin1(name),
          QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/%1.qml").arg(QLatin1String(qml))),
          [](QQmlEngine& engine) { ui::prepareAdminEngine(engine); }, QStringLiteral("seeded"),
          std::move(arrange),
          // The pages come from the fixture's development server.
          [](ui::testing::ScreenFixture& fixture) {
            return fixture.server() == nullptr
                       ? QStringLiteral("its page comes from the development server, which "
                                        "this fixture has not (draw it over \"seeded\")")
                       : QString();
          }};
}

}  // namespace

void appendAdminScreens(QList<ScreenEntry>& entries) {
  entries.append(adminScreen("AdminReceiving", "ReceivingWebScreen", waitForPage));
  entries.append(adminScreen("AdminReports", "ReportsWebScreen", waitForPage));
  entries.append(adminScreen("AdminCommerceSettings", "CommerceSettingsWebScreen", waitForPage));
  entries.append(adminScreen("AdminReportsFailed", "ReportsWebScreen",
                             [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                               fixture.server()->faults().set("webview_session",
                                                              devserver::Fault::dropStream);
                               waitForPage(fixture, screen);
                             }));
}

}  // namespace dz::screens
