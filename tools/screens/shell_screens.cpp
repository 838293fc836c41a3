// The named screens of the shell family.
#include <QObject>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/shell/main_shell_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));

void prepareShellScreen(QQmlEngine& engine) { ui::prepareShellEngine(engine); }

// The shell's model inside the root view (the seeded fixture routes to the shell).
ui::MainShellModel* shellOf(QObject* root) { return root->findChild<ui::MainShellModel*>(); }

// The engine stops connecting and records a failed sync, as after an upload the server refused.
void showFailure(ui::testing::ScreenFixture& fixture) {
  auto& state = fixture.app();
  fixture.harness().run(state.disconnectEngine());
  state.lastSyncError.set(std::string("upload: HTTP 500 internal server error"));
  state.syncWillAutoRetry.set(true);
  state.queueCount.set(3);
  state.pendingDeadLetterCount.set(2);
}

// The fixture's own toasts would stay up (its clock does not move): the pictures start without.
void clearToasts(ui::testing::ScreenFixture& fixture) { fixture.app().toasts.set({}); }

}  // namespace

void appendShellScreens(QList<ScreenEntry>& entries) {
  entries.append({QStringLiteral("RootView"), kRootView, prepareShellScreen, QStringLiteral("empty"), {}});
  // The signed-in shell: a customer with a cart is active.
  entries.append({QStringLiteral("MainShell"), kRootView, prepareShellScreen, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) { clearToasts(fixture); }});
  entries.append({QStringLiteral("MainShellMoveStock"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject*) {
                    clearToasts(fixture);
                    fixture.app().consoleMode.set(state::AppState::ConsoleMode::move);
                  }});
  entries.append({QStringLiteral("MainShellContextMenu"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setContextOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellSyncPanel"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    fixture.app().imageCacheTotal.set(120);
                    fixture.app().imageCacheRemaining.set(35);
                    if (auto* shell = shellOf(root)) shell->setSyncOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellSyncFailure"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    showFailure(fixture);
                    if (auto* shell = shellOf(root)) shell->setSyncOpen(true);
                  }});
  entries.append({QStringLiteral("MainShellToasts"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject*) {
                    clearToasts(fixture);
                    auto& state = fixture.app();
                    state.imageCacheRemaining.set(12);
                    state.reachable.set(false);
                    state.showToast("تم حفظ الطلب محليًا");
                    state.showToast("تعذّر حفظ الطلب");
                    state.showToast("تمت المزامنة");
                  }});
  entries.append({QStringLiteral("MainShellWipeDialog"), kRootView, prepareShellScreen,
                  QStringLiteral("seeded"), [](ui::testing::ScreenFixture& fixture, QObject* root) {
                    clearToasts(fixture);
                    if (auto* shell = shellOf(root)) shell->setConfirmWipe(true);
                  }});
}

}  // namespace dz::screens
