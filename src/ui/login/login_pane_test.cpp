// The login screen: which pane it shows, the workspace label, the wide and compact frames at the
// 800-point breakpoint, and the whole way in against the development server: enrol at the web
// sign-in, unlock with the new PIN, lock, unlock again, each time reaching the shell.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/dev_server_web_login.h"
#include "engine/http/http_session.h"
#include "model/tenant_slug.h"
#include "platform/preferences.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"
#include "ui/login/login_view_model.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using state::testing::AppHarness;

using testing::q;

TEST(LoginPane, TheFormWinsOverThePickedRepWhichWinsOverTheRoster) {
  struct Case {
    bool enrolling, picked;
    LoginPane pane;
  };
  // All four combinations of the two flags; the last shows that an open form covers a rep who is
  // still picked.
  for (const Case& c : {Case{false, false, LoginPane::roster}, Case{false, true, LoginPane::pinPad},
                        Case{true, false, LoginPane::enrollForm},
                        Case{true, true, LoginPane::enrollForm}}) {
    EXPECT_EQ(choosePane(c.enrolling, c.picked), c.pane) << c.enrolling << c.picked;
  }
  // The breakpoint itself counts as wide, and fractional widths are not rounded up to it.
  EXPECT_FALSE(isWideLogin(799.5));
  EXPECT_TRUE(isWideLogin(800));
}

// Beside the brand panel the pane keeps its 360: from 800 to 830 points wide the panel gives up
// what the pane lacks, and keeps its 470 from there on.
TEST(LoginPane, TheBrandPanelNarrowsWhereThePaneWouldNotFitBesideIt) {
  // The panel gets the width less 360, capped at 470: 815.5 gives 455.5, 830 gives exactly 470,
  // and 1180 would give 820 but stays at 470.
  const struct {
    double width, brand;
  } cases[] = {{800, 440}, {815.5, 455.5}, {829, 469}, {830, 470}, {1180, 470}, {2560, 470}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(loginBrandWidth(c.width), c.brand) << c.width;
}

TEST(LoginPane, TheWorkspaceLabelIsTheNameElseAValidStoredSlugElseNone) {
  struct Case {
    std::string workspaceName;
    std::optional<std::string> storedSlug;
    std::optional<std::string> label;
  };
  // The name is trimmed before it is judged, so one of spaces only counts as missing and gives way
  // to the slug. A stored slug that is not valid, such as `Acme`, is not shown in any corrected
  // form; the label is simply absent.
  for (const Case& c : {Case{"  متجر النور \n", "acme", "متجر النور"},
                        Case{"   ", "acme", "acme"},
                        Case{"", "my-shop", "my-shop"},
                        Case{"", "My Shop", std::nullopt},
                        Case{"", "Acme", std::nullopt},
                        Case{"", std::nullopt, std::nullopt}}) {
    model::TenantSettings tenant;
    tenant.workspaceName = c.workspaceName;
    platform::MemoryPreferences preferences;
    if (c.storedSlug) preferences.set(model::kTenantSlugKey, *c.storedSlug);
    EXPECT_EQ(workspaceLabel(tenant, preferences), c.label) << c.workspaceName;
  }
}

TEST(LoginPane, ActionsMoveBetweenThePanesAsTheTableSays) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  LoginViewModel login;
  login.setContext(&context);
  QSignalSpy panes(&login, &LoginViewModel::paneChanged);
  // Pane and picked rep are compared together, so a step that changes one but leaves the other
  // stale fails.
  const auto at = [&] { return std::make_pair(login.pane(), login.pickedRepId()); };
  using Step = std::pair<QString, QString>;

  EXPECT_EQ(at(), Step("roster", ""));
  login.pick(QStringLiteral("r-1"));
  EXPECT_EQ(at(), Step("pinPad", "r-1"));
  login.leavePinPad();
  EXPECT_EQ(at(), Step("roster", ""));
  login.enroll();
  EXPECT_EQ(at(), Step("enrollForm", ""));
  login.closeEnrollment();
  EXPECT_EQ(at(), Step("roster", ""));
  login.pick(QStringLiteral("r-2"));
  // Enrolling again from the PIN pad drops the picked rep, which is why closing the form leads to
  // the roster and not back to the pad.
  login.reenroll();
  EXPECT_EQ(at(), Step("enrollForm", ""));
  login.closeEnrollment();
  EXPECT_EQ(at(), Step("roster", ""));
  // Seven actions, seven signals: reenroll both drops the rep and opens the form, yet announces a
  // single change.
  EXPECT_EQ(panes.count(), 7);

  // Neither a workspace name nor a stored slug exists yet, so the line is empty rather than a
  // prefix without a name.
  EXPECT_EQ(login.workspaceLine(), QString());
  harness.preferences().set(model::kTenantSlugKey, "acme");
  login.enroll();  // the label is read again as the screen changes
  EXPECT_EQ(login.workspaceLine(), q("مساحة عمل acme"));
  // Changes a copy and sets it back whole, which keeps the other tenant settings. The line then
  // follows without any action on the login model, and the name wins over the stored slug.
  auto tenant = harness.state().tenant.get();
  tenant.workspaceName = "متجر النور";
  harness.state().tenant.set(tenant);
  EXPECT_EQ(login.workspaceLine(), q("مساحة عمل متجر النور"));
}

TEST(LoginPane, TheBrandPanelStandsOnTheRightFrom800PointsAndTheHeaderAboveBelow) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  // Stored before the window loads, so the first labels already show it and the form opened
  // further down starts locked.
  harness.preferences().set(model::kTenantSlugKey, "acme");
  auto window = testing::rootWindow(&context, [&] { harness.poll(); });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  auto* login = window.root()->findChild<LoginViewModel*>();
  ASSERT_NE(login, nullptr);

  const QRectF panel = window.geometryOf(QStringLiteral("loginBrand"));
  EXPECT_TRUE(window.find(QStringLiteral("loginBrand"))->isVisible());
  // Both brand items exist at either width and only their visibility changes, so the hidden one is
  // looked up and questioned, not expected to be missing.
  EXPECT_FALSE(window.find(QStringLiteral("loginBrandCompact"), false)->isVisible());
  // With the right edge at 1024, a 470-point panel starts at 554. The roster has those 554 points
  // to itself, so its centre is expected at 277.
  EXPECT_NEAR(panel.width(), 470, 0.5);
  EXPECT_NEAR(panel.right(), 1024, 0.5);  // right to left: the panel comes first, on the right
  EXPECT_EQ(window.textOf(QStringLiteral("brandWorkspace")), q("مساحة عمل acme"));
  EXPECT_EQ(window.textOf(QStringLiteral("rosterWorkspace")), q("مساحة عمل acme"));
  // The roster is centred in what is left of the width.
  EXPECT_NEAR(window.geometryOf(QStringLiteral("agentRoster")).center().x(), (1024 - 470) / 2.0, 1);
  // The feature rows, drawn right the first time: each icon on its 38-point tile, the rows 16
  // points apart.
  std::vector<QRectF> tiles;
  // A std::function rather than a plain lambda, because the walk has to call itself by name for
  // the children.
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName() == QStringLiteral("brandFeatureTile")) {
      // Scene coordinates make tiles that sit under different parents comparable.
      tiles.push_back(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    }
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(window.root());
  // Stops here on a wrong count; otherwise the loop below would pass without checking anything if
  // no tile was found.
  ASSERT_EQ(tiles.size(), 3u);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_NEAR(tiles[i].width(), 38, 0.5) << i;
    EXPECT_NEAR(tiles[i].height(), 38, 0.5) << i;
    // The gap is measured from the previous tile's bottom edge, so the first tile has none to
    // check.
    if (i > 0) {
      EXPECT_NEAR(tiles[i].top() - tiles[i - 1].bottom(), 16, 0.5) << i;
    }
  }
  // The word mark reads left to right: the word, then its dot.
  EXPECT_LT(window.geometryOf(QStringLiteral("wordmarkWord")).right(),
            window.geometryOf(QStringLiteral("wordmarkDot")).left() + 0.5);

  // The form is opened while the layout is wide, then the width drops to one point under the
  // breakpoint, so the pane has to outlive the change of frame.
  login->enroll();
  window.resize({799, 900});
  EXPECT_FALSE(window.find(QStringLiteral("loginBrand"), false)->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("loginBrandCompact"))->isVisible());
  EXPECT_EQ(window.textOf(QStringLiteral("brandCompactTitle")), q("نقطة البيع الميدانية"));
  EXPECT_EQ(login->pane(), QStringLiteral("enrollForm"));  // the state survives the rotation
  const QRectF header = window.geometryOf(QStringLiteral("loginBrandCompact"));
  // Half a point of slack allows for fractional layout positions; beyond that the form may not
  // reach under the header.
  EXPECT_GE(window.geometryOf(QStringLiteral("enrollView")).top(), header.bottom() - 0.5);
  // The device belongs to an organisation: the form opens with it, locked.
  EXPECT_EQ(window.textOf(QStringLiteral("slugField")), QStringLiteral("acme"));
  EXPECT_FALSE(window.find(QStringLiteral("slugField"))->isEnabled());
  EXPECT_EQ(window.textOf(QStringLiteral("slugHint")), q("هذا الجهاز مسجّل لهذه المؤسسة ولا يمكن تغييره"));

  // Returns to exactly the breakpoint. Warnings are checked last so that those raised by either
  // change of layout are counted.
  window.resize({800, 900});
  EXPECT_TRUE(window.find(QStringLiteral("loginBrand"))->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The way in as a rep takes it, in the real root view, against the development server.
class LoginPaneLive : public ::testing::Test {
 protected:
  // The harness is built in the body because its options need the server's address and a factory
  // that reaches back into this fixture.
  LoginPaneLive() {
    AppHarness::Options options;
    options.platformBaseURL = server.baseUrl();
    // Reads `harness` when a sign-in starts, by which time the pointer below has been assigned.
    options.webLogin = [this](const platform::WebLoginAnchor&) {
      return std::make_unique<devserver::DevServerWebLogin>(
          harness->main().executor(), engine::http::HttpSession::shared(), kRep);
    };
    harness = std::make_unique<AppHarness>(std::move(options));
    harness->run(harness->state().start());
    context = std::make_unique<AppContext>(harness->statePtr(), nullptr);
  }
  // The context goes first because it refers to the harness's state. The database is disconnected
  // while the harness can still run the work, and the server, a member declared earlier, outlives
  // them all.
  ~LoginPaneLive() override {
    context.reset();
    harness->run(harness->store().db()->disconnect());
    harness.reset();
  }

  // The rep the web sign-in answers with; the same id later names the roster row and is expected
  // as the current agent.
  static constexpr const char* kRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
  devserver::DevServer server;
  std::unique_ptr<AppHarness> harness;
  std::unique_ptr<AppContext> context;
};

TEST_F(LoginPaneLive, EnrolAtTheWebSignInThenUnlockLockAndUnlockIntoTheShell) {
  auto window = testing::rootWindow(context.get(), [this] { harness->poll(); });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  // Looked up again on each call, so a wait that repeats it sees the present route and not an
  // earlier one.
  const auto route = [&] { return window.find(QStringLiteral("rootRoute"))->property("route"); };
  // The prefix picks the keypad: `enrollKey` gives names such as `enrollKey2` on the form,
  // `pinKey` those of the unlock pad. Both take the same four digits, so the PIN chosen at
  // enrolment is the one that unlocks.
  const auto typePin = [&](const char* prefix) {
    for (const char* digit : {"2", "5", "8", "0"}) window.click(q(prefix) + q(digit));
  };
  ASSERT_EQ(route(), QStringLiteral("login"));

  window.click(QStringLiteral("newRepRow"));
  // Typed with a leading space and a capital; the field reading `acme` afterwards shows that the
  // normalised text went back into it.
  window.typeIntoField(QStringLiteral("slugField"), QStringLiteral(" Acme"));
  EXPECT_EQ(window.textOf(QStringLiteral("slugField")), QStringLiteral("acme"));
  typePin("enrollKey");
  window.click(QStringLiteral("enrollSubmit"));
  // The roster comes back only after the enrolment succeeds and the form closes, so its presence
  // marks the end of the web sign-in.
  ASSERT_TRUE(window.waitFor(
      [&] { return window.find(QStringLiteral("agentRoster"), false) != nullptr; }));
  const QString row = QStringLiteral("rosterRow:") + q(kRep);
  ASSERT_NE(window.find(row, false), nullptr);
  EXPECT_EQ(harness->preferences().getString(model::kTenantSlugKey), "acme");
  EXPECT_EQ(window.textOf(QStringLiteral("rosterWorkspace")), q("مساحة عمل acme"));
  EXPECT_EQ(route(), QStringLiteral("login"));  // enrolling does not unlock

  window.click(row);
  typePin("pinKey");
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("shell"); }));
  // The login view is gone from the window, not merely hidden behind the shell.
  EXPECT_EQ(window.find(QStringLiteral("loginView"), false), nullptr);

  harness->state().lockCurrentRep();
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }));
  // The row keeps its name across the lock, so the enrolled rep can be picked again without a new
  // sign-in.
  window.click(row);
  typePin("pinKey");
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("shell"); }));
  // After the second unlock the current agent is the rep whose row was clicked, not just any
  // session that reached the shell.
  EXPECT_EQ(harness->state().currentAgentId.get(), std::optional<std::string>(kRep));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
