// The header, the context menu and the customer strip over a real app state: the sync pill's
// states, the menu's rows, the customer chip's debt and the switch button, the workspace name
// and the placeholder rep.
#include <gtest/gtest.h>

#include <chrono>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_rules.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using state::testing::AppHarness;

// toStdString gives UTF-8, so the Arabic titles compare byte for byte with plain literals and a
// failed check prints as readable text.
std::string text(const QString& value) { return value.toStdString(); }

// One header stays attached through the whole table, and its getters are read straight after the
// state is set, with no wait. The test therefore also requires the model to refresh synchronously
// on each change.
TEST(ShellHeader, SyncPillForEachStateWithTheQueueBadgeFromOne) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  ShellHeaderModel header;
  header.setContext(&context);
  auto& s = harness.state();
  struct Case {
    bool online, connecting, reachable;
    std::optional<std::string> error;
    bool sessionReady;
    std::int64_t queue;
    int code;
    const char* title;
    const char* icon;
    bool problem;
    const char* badge;
  };
  // The rows fix which condition wins. An error beats being online (code 3 with online true), an
  // unreachable server beats the error (code 5 with "boom"), and a session that isn't ready gives
  // 5 even without an error. While online and free of errors, the queue alone decides: 0 gives
  // code 0, while 1 and 1234 give code 1.
  const Case cases[] = {
      {true, false, true, std::nullopt, true, 0, 0, "متزامن", "cloudCheck", false, ""},
      {true, false, true, std::nullopt, true, 1, 1, "بانتظار المزامنة", "refresh", false, "1"},
      {true, false, true, std::nullopt, true, 1234, 1, "بانتظار المزامنة", "refresh", false, "1,234"},
      {false, true, true, std::nullopt, true, 0, 2, "جارٍ الاتصال…", "refresh", false, ""},
      {false, false, true, "boom", true, 2, 3, "تعذّرت المزامنة", "cloudOff", true, "2"},
      {true, false, true, "boom", true, 0, 3, "تعذّرت المزامنة", "cloudOff", true, ""},
      {false, false, true, std::nullopt, true, 0, 4, "جاهز للمزامنة", "cloudOff", false, ""},
      {false, false, false, "boom", true, 0, 5, "غير متصل", "cloudOff", true, ""},
      {false, false, true, std::nullopt, false, 0, 5, "غير متصل", "cloudOff", true, ""},
  };
  for (const auto& c : cases) {
    // Each row sets all six values, so nothing carries over from the row before. The header passes
    // through mixed states between the sets; only the state after the last one is checked.
    s.online.set(c.online);
    s.connecting.set(c.connecting);
    s.reachable.set(c.reachable);
    s.lastSyncError.set(c.error);
    s.sessionReady.set(c.sessionReady);
    s.queueCount.set(c.queue);
    // Codes 1, 3 and 5 each stand in two rows, so the trace narrows a failure to a pair and the
    // compared values tell which.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(header.syncCode(), c.code);
    EXPECT_EQ(text(header.syncTitle()), c.title);
    EXPECT_EQ(text(header.syncIcon()), c.icon);
    EXPECT_EQ(header.syncProblem(), c.problem);
    EXPECT_EQ(text(header.queueBadge()), c.badge);
    // The label carries the title alone: a queue of 1,234 shows in the badge but isn't part of
    // this text.
    EXPECT_EQ(text(header.syncLabel()), std::string("المزامنة: ") + c.title);
  }
}

// Flattens the rows to their keys with "|" for a divider, so one comparison checks the order, the
// grouping and that no row is extra.
std::vector<std::string> rowKeys(bool moveMode, bool canPurchase) {
  std::vector<std::string> keys;
  for (const auto& row : contextMenuRows(moveMode, canPurchase)) {
    keys.push_back(row.kind == ContextMenuRow::Kind::divider ? "|" : row.key);
  }
  return keys;
}

TEST(ShellHeader, MenuRowsFollowThePurchasePermissionAndTheConsoleMode) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(rowKeys(false, true), (Keys{"rep", "|", "sell", "move", "receiving", "|", "newProduct",
                                        "customers", "reports", "settings", "|", "logout", "wipe"}));
  // Without the permission the divider follows "تحويل المخزون" directly.
  EXPECT_EQ(rowKeys(false, false), (Keys{"rep", "|", "sell", "move", "|", "newProduct", "customers",
                                         "reports", "settings", "|", "logout", "wipe"}));
  // In either mode exactly one of "sell" and "move" is selected, and the mode must not change
  // which rows are destructive.
  for (const bool move : {false, true}) {
    for (const auto& row : contextMenuRows(move, true)) {
      if (row.key == "sell") {
        EXPECT_EQ(row.selected, !move);
      }
      if (row.key == "move") {
        EXPECT_EQ(row.selected, move);
      }
      EXPECT_EQ(row.destructive, row.key == "logout" || row.key == "wipe") << row.key;
    }
  }
  const auto rows = contextMenuRows(false, true);
  // Index 3 is "move": rep, divider and "sell" come before it.
  EXPECT_EQ(rows[3].title, "تحويل المخزون");
  EXPECT_EQ(rows[3].icon, "truck");
  EXPECT_EQ(rows.back().title, "تسجيل الخروج ومسح بيانات الجهاز");

  // The model reads the app state's permission.
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  ShellHeaderModel header;
  header.setContext(&context);
  // Looks the row up by key, since its index would shift with any row added above it.
  const auto hasReceiving = [&] {
    for (const auto& row : header.menuRows()) {
      if (row.toMap().value("key").toString() == QStringLiteral("receiving")) return true;
    }
    return false;
  };
  EXPECT_FALSE(hasReceiving());
  // The header is already attached here, so the row appears only if the model reads the permission
  // again when it changes.
  harness.state().canPurchase.set(true);
  EXPECT_TRUE(hasReceiving());
}

TEST(ShellHeader, WorkspaceNameFallsBackToTheSlugAndNoRepShowsThePlaceholder) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  ShellHeaderModel header;
  header.setContext(&context);
  // This is a local copy: an edit reaches the header only through the set that follows it.
  auto tenant = harness.state().tenant.get();
  // A name of spaces and a newline trims to nothing, which must count as no name.
  tenant.workspaceName = " \n ";
  harness.state().tenant.set(tenant);
  EXPECT_EQ(text(header.workspaceName()), "test-organization");
  tenant.workspaceName = "  شركة الريف ";
  harness.state().tenant.set(tenant);
  EXPECT_EQ(text(header.workspaceName()), "شركة الريف");

  EXPECT_EQ(text(header.agentName()), "—");
  EXPECT_EQ(text(header.agentInitial()), "—");
  // With no current rep, only the separator between the detail's two parts is left.
  EXPECT_EQ(text(header.agentDetail()), " · ");
}

TEST(ShellHeader, ChipAndStripFollowTheActiveCustomersBalance) {
  using namespace std::chrono_literals;
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& s = fixture->app();
  ShellHeaderModel header;
  header.setContext(fixture->context());

  // cus-0002 has a cart but no orders: a balance of exactly 0 is no debt.
  ASSERT_EQ(s.activeTab.get(), "cus-0002");
  ASSERT_EQ(s.balance("cus-0002").value(), 0);
  // Taken while cus-0002 is active; the checks after the switch compare label endings instead, as
  // the name differs by then.
  const std::string name = text(header.shopName());
  EXPECT_FALSE(header.hasDebt());
  EXPECT_EQ(text(header.chipLabel()), name + "، لا مديونية");
  EXPECT_FALSE(header.stripDebt());
  EXPECT_EQ(header.stripBalance(), 0);
  EXPECT_EQ(text(header.switchTitle()), "تبديل");
  EXPECT_EQ(text(header.switchIcon()), "store");
  EXPECT_EQ(text(header.switchLabel()), "تبديل الزبون");
  EXPECT_EQ(text(header.stripLabel()), "تفاصيل الزبون، " + name);

  // cus-0003 owes on its confirmed order.
  s.selectCustomer("cus-0003");
  // Kept from before the payment: paying owed + 5 brings the balance to -5, which the strip must
  // show as 5.
  const double owed = s.balance("cus-0003").value();
  ASSERT_GT(owed, 0);
  EXPECT_TRUE(header.hasDebt());
  EXPECT_TRUE(text(header.chipLabel()).ends_with("، عليه مديونية"));
  EXPECT_TRUE(header.stripDebt());
  EXPECT_DOUBLE_EQ(header.stripBalance(), header.ledgerBalance());

  // Overpaid: the absolute value, no debt.
  fixture->harness().run(
      s.recordPayment("pay-over", "cus-0003", owed + 5, "نقدي", "", std::nullopt, std::nullopt));
  // The header is read only once the payment has reached the balance; before that it could still
  // show the debt.
  fixture->harness().waitUntil([&] { return s.balance("cus-0003").value() < 0; });
  EXPECT_FALSE(header.hasDebt());
  EXPECT_FALSE(header.stripDebt());
  // Adding 5 to the debt and subtracting it again in doubles can leave a rounding error, hence the
  // tolerance.
  EXPECT_NEAR(header.stripBalance(), 5, 1e-9);
  EXPECT_TRUE(text(header.chipLabel()).ends_with("، لا مديونية"));

  // Closing the customer leaves none: the choose button.
  s.closeCustomerTab("cus-0003");
  // cus-0002 was active earlier, yet it doesn't take the closed customer's place.
  EXPECT_FALSE(header.hasShop());
  EXPECT_EQ(text(header.switchTitle()), "اختر زبون");
  EXPECT_EQ(text(header.switchIcon()), "plus");
  EXPECT_EQ(text(header.switchLabel()), "اختر زبون");
  EXPECT_EQ(text(header.noCustomerText()), "لا يوجد زبون مختار");
}

}  // namespace
}  // namespace dz::ui
