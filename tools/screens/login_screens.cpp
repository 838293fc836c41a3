// The named screens of the login family: the roster, the PIN pad after a wrong PIN and while
// locked, and the enrolment form on a device that already belongs to an organisation. Each is
// drawn over the "empty" fixture (the store loaded, nobody signed in); render them wide
// (1024x768) and compact (390x844).
#include <chrono>
#include <string>

#include "model/tenant_slug.h"
#include "services/auth/enrolled_rep.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "tools/screens/screen_catalog.h"
#include "ui/login/login_resources.h"
#include "ui/login/login_view_model.h"
#include "ui/login/pin_pad_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

using namespace std::chrono_literals;

constexpr const char* kPinRep = "rep-ahmad";

// Three reps on the device, one of them with an ended session; the device belongs to "acme".
void threeReps(ui::testing::ScreenFixture& fixture) {
  auto& harness = fixture.harness();
  harness.preferences().set(model::kTenantSlugKey, "acme");
  state::testing::enrolDirectly(harness.keychain(), kPinRep, "refresh-ahmad", "2580");
  harness.addRosterEntry({kPinRep, "أحمد خليل", "مندوب", "خط الشمال", "أ", 0.54, 0.1, 250});
  harness.addRosterEntry({"rep-sara", "سارة يوسف", "مشرفة", "خط الوسط", "س", 0.54, 0.1, 320});
  harness.addRosterEntry({"rep-omar", "عمر حداد", "مندوب", "—", "ع", 0.54, 0.1, 140});
  fixture.app().auth->markExpired("rep-omar");
}

ui::LoginViewModel* loginOf(QObject* screen) { return screen->findChild<ui::LoginViewModel*>(); }

// Picks the PIN rep and enters `pin` on its pad.
ui::PinPadModel* enterPin(QObject* screen, const std::string& pin) {
  loginOf(screen)->pick(QString::fromLatin1(kPinRep));
  auto* pad = screen->findChild<ui::PinPadModel*>();
  if (pad == nullptr) return nullptr;
  for (char digit : pin) pad->press(QString(QChar(digit)));
  return pad;
}

ScreenEntry loginScreen(const char* name,
                        std::function<void(ui::testing::ScreenFixture&, QObject*)> arrange) {
  return {QString::fromLatin1(name), QUrl(QStringLiteral("qrc:/qt/qml/Dz/Login/LoginView.qml")),
          [](QQmlEngine& engine) { ui::prepareLoginEngine(engine); }, QStringLiteral("empty"),
          std::move(arrange)};
}

}  // namespace

void appendLoginScreens(QList<ScreenEntry>& entries) {
  entries.append(loginScreen("LoginRoster", [](ui::testing::ScreenFixture& fixture, QObject*) {
    threeReps(fixture);
  }));
  entries.append(
      loginScreen("LoginPinWrong", [](ui::testing::ScreenFixture& fixture, QObject* screen) {
        threeReps(fixture);
        enterPin(screen, "1111");
      }));
  entries.append(
      loginScreen("LoginPinLocked", [](ui::testing::ScreenFixture& fixture, QObject* screen) {
        threeReps(fixture);
        // Four wrong PINs in a row, each after the pad settled and any short lock ended; the
        // fifth locks entry for five minutes.
        for (int attempt = 0; attempt < 5; ++attempt) {
          if (attempt > 0) fixture.harness().advance(20s);
          if (attempt == 0) {
            enterPin(screen, "1111");
          } else if (auto* pad = screen->findChild<ui::PinPadModel*>()) {
            for (char digit : std::string("1111")) pad->press(QString(QChar(digit)));
          }
        }
      }));
  entries.append(
      loginScreen("LoginEnrollLocked", [](ui::testing::ScreenFixture& fixture, QObject* screen) {
        threeReps(fixture);
        loginOf(screen)->enroll();
      }));
}

}  // namespace dz::screens
