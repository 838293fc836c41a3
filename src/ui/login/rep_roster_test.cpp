// The rep roster: the line under each name, rows that follow the app state's roster and expired
// sessions in place, and the pane as a rep sees it (empty card, rows, taps).
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "services/auth/enrolled_rep.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/login_view_model.h"
#include "ui/login/rep_roster_model.h"
#include "ui/login/testing/login_test_support.h"

namespace dz::ui {
namespace {

using services::auth::EnrolledRep;
using state::testing::AppHarness;

using testing::q;

EnrolledRep rep(std::string id, std::string name, std::string role = "مندوب",
                std::string route = "—") {
  // A set high bit in the first byte takes two bytes, enough for an Arabic letter in UTF-8,
  // otherwise one: "Amal" gives "A". Names passed here must therefore start with a one- or
  // two-byte character. This is computed before the next statement moves `name` away.
  const std::string initial = name.empty() ? "" : name.substr(0, name[0] & 0x80 ? 2 : 1);
  return {std::move(id), std::move(name), std::move(role), std::move(route), initial, 0.54, 0.1,
          120};
}

// Checks the precedence as a table: an expired id wins even when the rep has a role and route, and
// another rep's expired id ("b") has no effect. The later cases also pin what the detail line
// leaves out: the role "مندوب", the route "—" and empty texts, with no line at all once both parts
// drop out.
TEST(RepRoster, TheSecondLineIsTheExpiredNoticeElseTheDetailLineElseNone) {
  struct Case {
    EnrolledRep rep;
    std::set<std::string> expired;
    std::optional<RosterSecondLine> line;
  };
  const Case cases[] = {
      {rep("a", "Amal", "مشرف", "خط الشمال"), {"a"}, RosterSecondLine{"انتهت الجلسة · سجّل الدخول من جديد", true}},
      {rep("a", "Amal"), {"a"}, RosterSecondLine{"انتهت الجلسة · سجّل الدخول من جديد", true}},
      {rep("a", "Amal", "مشرف", "خط الشمال"), {"b"}, RosterSecondLine{"مشرف · خط الشمال", false}},
      {rep("a", "Amal", "مندوب", "خط الشمال"), {}, RosterSecondLine{"خط الشمال", false}},
      {rep("a", "Amal", "مشرف", ""), {}, RosterSecondLine{"مشرف", false}},
      {rep("a", "Amal", "مندوب", "—"), {}, std::nullopt},
      {rep("a", "Amal", "", ""), {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rosterSecondLine(c.rep, c.expired), c.line) << c.rep.role << "/" << c.rep.route;
  }
}

// Drives the rows through the app state alone: the test never calls setReps, so passing needs the
// view-model to carry roster additions and expiry marks over to the model.
TEST(RepRoster, RowsFollowTheRosterAndTheExpiredSessionsInPlace) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  LoginViewModel login;
  login.setContext(&context);
  RepRosterModel& rows = *login.roster();
  EXPECT_EQ(rows.rowCount(), 0);

  QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
  // Counting starts before the additions, so the single dataChanged required further down also
  // means that the additions emitted none; each changes the number of rows and so resets the list.
  QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
  harness.addRosterEntry(rep("b", "Basel", "مشرف", "خط 3"));
  harness.addRosterEntry(rep("a", "Amal"));
  harness.addRosterEntry(rep("c", "Amal"));  // equal names keep the roster's order
  ASSERT_EQ(rows.rowCount(), 3);
  const auto column = [&](int role) {
    std::vector<QString> values;
    for (int i = 0; i < rows.rowCount(); ++i) {
      values.push_back(rows.data(rows.index(i), role).toString());
    }
    return values;
  };
  // Read from the rows because the test leaves open which of the two reps named Amal comes first.
  // Index 2 is certain to be "b", the only Basel.
  const auto ids = column(RepRosterModel::RepIdRole);
  EXPECT_EQ(column(RepRosterModel::NameRole),
            (std::vector<QString>{"Amal", "Amal", "Basel"}));
  EXPECT_EQ(column(RepRosterModel::SecondLineRole), (std::vector<QString>{"", "", q("مشرف · خط 3")}));

  // The additions have already caused resets, so the expiry is measured against this count and not
  // against zero.
  const int resetsBefore = resets.count();
  harness.state().auth->markExpired(ids[2].toStdString());
  EXPECT_EQ(resets.count(), resetsBefore);  // updated in place
  // Fatal on failure, since the next check takes the front of the recorded signals, which must not
  // be empty. The first argument of that signal is the top-left index, here Basel's row.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.front().front().value<QModelIndex>().row(), 2);
  EXPECT_EQ(column(RepRosterModel::SecondLineRole)[2], q("انتهت الجلسة · سجّل الدخول من جديد"));
  EXPECT_TRUE(rows.data(rows.index(2), RepRosterModel::SecondLineExpiredRole).toBool());
  // No row's second line depends on this id, so the rows stay equal to the held ones.
  harness.state().auth->markExpired("nobody");  // an id of no listed rep changes nothing
  EXPECT_EQ(changes.count(), 1);
}

// Member order matters: the context is built from the harness's state, so the harness must be
// declared first, and it is then destroyed last.
class RepRosterScreen : public ::testing::Test {
 protected:
  AppHarness harness;
  AppContext context{harness.statePtr(), nullptr};
};

TEST_F(RepRosterScreen, AnEmptyRosterShowsTheCardTheNewRepRowAndTheFooter) {
  auto window = testing::loginWindow(&context, [&] { harness.poll(); });
  // The collected warnings are printed on failure because they can tell why the QML did not load.
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  EXPECT_EQ(window.textOf(QStringLiteral("rosterTitle")), q("اختر حسابك"));
  EXPECT_FALSE(window.find(QStringLiteral("rosterWorkspace"), false)->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("rosterEmpty"))->isVisible());
  EXPECT_EQ(window.textOf(QStringLiteral("rosterEmptyText")),
            q("لا يوجد مندوبون مسجّلون على هذا الجهاز بعد"));
  EXPECT_TRUE(window.find(QStringLiteral("newRepRow"))->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("rosterFooter"))->isVisible());
  EXPECT_NEAR(window.geometryOf(QStringLiteral("agentRoster")).width(), 360, 0.5);

  window.click(QStringLiteral("newRepRow"));
  EXPECT_NE(window.find(QStringLiteral("enrollView")), nullptr);
  // Checked last, so warnings raised by opening the enroll view also fail the test.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The reps and the expiry are in place before the window loads, so this covers the first rendering
// of the rows. It then taps the expired rep, goes back, and taps the other one, which must replace
// the earlier pick.
TEST_F(RepRosterScreen, RowsShowTheirRepsAndATapPicksTheRepExpiredOrNot) {
  harness.addRosterEntry(rep("r-1", "Amal", "مشرف", "خط 3"));
  harness.addRosterEntry(rep("r-2", "Basel"));
  harness.state().auth->markExpired("r-2");
  auto window = testing::loginWindow(&context, [&] { harness.poll(); });
  ASSERT_TRUE(window.loaded());
  // The screen's own view-model, looked up under the root object, so the checks on pane and picked
  // rep see what the taps did.
  auto* login = window.root()->findChild<LoginViewModel*>();
  EXPECT_FALSE(window.find(QStringLiteral("rosterEmpty"), false)->isVisible());

  const QQuickItem* first = window.find(QStringLiteral("rosterRow:r-1"), false);
  const QQuickItem* second = window.find(QStringLiteral("rosterRow:r-2"), false);
  ASSERT_TRUE(first && second);
  // Compared in scene coordinates, which do not depend on each row's parent item; y grows
  // downwards, so Amal's row must be above Basel's.
  EXPECT_LT(first->mapToScene({0, 0}).y(), second->mapToScene({0, 0}).y());
  // Searches inside a single row, because the same object names occur in both rows.
  const auto texts = [](const QQuickItem* row, const char* name) {
    return row->findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
  };
  EXPECT_EQ(texts(first, "rosterRowName"), QStringLiteral("Amal"));
  EXPECT_EQ(texts(first, "rosterRowSecondLine"), q("مشرف · خط 3"));
  EXPECT_EQ(texts(second, "rosterRowSecondLine"), q("انتهت الجلسة · سجّل الدخول من جديد"));

  window.click(QStringLiteral("rosterRow:r-2"));
  EXPECT_EQ(login->pane(), QStringLiteral("pinPad"));
  EXPECT_EQ(login->pickedRepId(), QStringLiteral("r-2"));
  EXPECT_TRUE(window.find(QStringLiteral("sessionExpiredCard"))->isVisible());
  // The roster has to be showing again before the other rep's row can be tapped.
  window.click(QStringLiteral("expiredBack"));
  EXPECT_EQ(login->pane(), QStringLiteral("roster"));
  window.click(QStringLiteral("rosterRow:r-1"));
  EXPECT_EQ(login->pickedRepId(), QStringLiteral("r-1"));
  EXPECT_EQ(window.textOf(QStringLiteral("pinRepDetail")), q("مشرف · خط 3"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
