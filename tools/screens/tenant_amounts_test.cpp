// Amounts under a tenant that is not the seed's: every named screen drawn over a seeded state
// shows them in the tenant's currency and decimals, and a tenant changed while screens are shown
// redraws them. The screens are drawn as dz-screens draws them (right to left, wide), over the
// "seeded-usd" fixture ("$", three decimals, a rounding increment and a time zone far from UTC)
// and over "seeded-omr" (a currency written in Arabic letters with a full stop of its own, "ر.ع.",
// three decimals; that sweep shares its drawings with the audit, in screen_audit_test.cpp): the
// amounts are checked in the order they are drawn, not only in their text.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/number_format.h"
#include "model/tenant_settings.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/screen_probe.h"
#include "tools/screens/testing/screen_sweep.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/settings/general_settings_model.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit, beside the audit's helpers.
namespace dz::screens::tenant_amounts {
namespace {

namespace fx = ui::testing;

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kWebEngineReady = (useSoftwareRendering(), true);

using sweep::faultsOf;
using sweep::look;
using sweep::Seen;
using sweep::Slice;

// Every screen of the family drawn over a seeded state, under another tenant: no text holds the
// seed's currency (the region presets excepted), the kit's amounts are in the tenant's currency
// with three decimals, every amount and currency text is drawn whole (the number, one space, the
// currency with its full stops where the tenant wrote them), and the strip and the hub draw the
// active customer's debt alike, with its third decimal (sweep::AmountChecks). Under "seeded-omr"
// the same drawings are audited too: those run as TenantAmounts/AuditOtherTenant.* in
// screen_audit_test.cpp, drawn once for both.
class TenantAmounts : public ::testing::TestWithParam<Slice> {};

TEST_P(TenantAmounts, EveryAmountIsInTheTenantsCurrency) {
  const Slice& slice = GetParam();
  const sweep::SweptTenant* tenant = sweep::sweptTenant(slice.fixture);
  ASSERT_NE(tenant, nullptr) << slice.fixture.toStdString();
  sweep::sweep(slice, {.amounts = tenant, .seededScreensOnly = true});
}

std::vector<Slice> usdSlices() {
  std::vector<Slice> slices;
  for (const sweep::Family& family : sweep::seededFamilies()) {
    slices.push_back({family, probe::kWideWindow, Qt::RightToLeft, QStringLiteral("seeded-usd")});
  }
  return slices;
}

INSTANTIATE_TEST_SUITE_P(Families, TenantAmounts, ::testing::ValuesIn(usdSlices()),
                         [](const ::testing::TestParamInfo<Slice>& info) {
                           return sweep::sliceName(info.param);
                         });

// ---- A tenant changed while the screens are shown

struct Change {
  const char* what;
  const char* fixture;  // the tenant the screens are first drawn under
  // Changes the tenant as the app does, and waits until the app state has it.
  std::function<void(fx::ScreenFixture&)> apply;
  std::string oldCurrency;
  std::string newCurrency;
  int newDecimals;
};

// The platform's store settings change: the row comes down with the sync.
void syncForeignSettings(fx::ScreenFixture& fixture) {
  fixture.useForeignTenant();
  fixture.harness().waitUntil(
      [&] { return fixture.app().tenant->currency == fx::kForeignCurrency; });
}

// The rep picks the first region preset on the general settings page (in local mode, where the
// page offers them).
void pickFirstPreset(fx::ScreenFixture& fixture) {
  fixture.app().commerceSettings.set(std::nullopt);
  ui::GeneralSettingsModel page;
  page.setContext(fixture.context());
  page.applyPreset(0);
}

TEST(TenantFollowed, AmountsShownRedrawInTheNewCurrencyAndDecimals) {
  const Change changes[] = {
      {"a synced settings row", "seeded", syncForeignSettings, "\u20AA", fx::kForeignCurrency,
       fx::kForeignDecimals},
      {"a region preset", "seeded-usd", pickFirstPreset, fx::kForeignCurrency, "\u20AA", 2},
  };
  // The shell with the customer hub over it (the strip and the hub), and the feed with an
  // order open (its totals).
  const struct {
    const char* name;
    std::function<void(fx::ScreenFixture&, QObject*)> arrange;  // the catalogue's when empty
  } screens[] = {{"MainShellCustomerHub", {}}, {"ActivityFeed", probe::openFirstStoredOrder}};
  for (const Change& change : changes) {
    for (const auto& [name, ownArrangement] : screens) {
      const auto entry = findScreen(QString::fromLatin1(name));
      ASSERT_TRUE(entry) << name;
      const QString where = QStringLiteral("%1 after %2").arg(name, change.what);
      const QString oldCurrency = QString::fromStdString(change.oldCurrency);
      int amountsBefore = 0;  // the kit's amounts
      int shownBefore = 0;    // texts naming the old currency
      ScreenEntry changing = *entry;
      changing.arrange = [&, arrange = ownArrangement ? ownArrangement : entry->arrange](
                             fx::ScreenFixture& fixture,
                                                        QObject* screen) {
        if (arrange) arrange(fixture, screen);
        // Drawn under the old tenant first, at rest.
        auto* window = qobject_cast<QQuickItem*>(screen)->window();
        settleWindow(fixture, *window, "the screen at rest under the old tenant");
        const Seen before = look(*window);
        amountsBefore = static_cast<int>(before.amounts.size());
        for (const auto& text : before.texts) shownBefore += text.text.contains(oldCurrency) ? 1 : 0;
        change.apply(fixture);
      };
      bool looked = false;
      const RenderResult result = renderEntry(
          changing, QString::fromLatin1(change.fixture), probe::kWideWindow, Qt::RightToLeft,
          [&](RenderRequest& request) {
            request.inspect = [&](QQuickWindow& window, QQuickItem*) {
              looked = true;
              const Seen after = look(window);
              EXPECT_EQ(after.amounts.size(), static_cast<std::size_t>(amountsBefore))
                  << where.toStdString();
              const QStringList faults = faultsOf(after, where, oldCurrency, change.newDecimals,
                                                  change.newCurrency);
              EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
              int shown = 0;
              for (const auto& text : after.texts) {
                shown += text.text.contains(QString::fromStdString(change.newCurrency)) ? 1 : 0;
              }
              EXPECT_GE(shown, shownBefore) << where.toStdString();
              if (std::string_view(name) == "ActivityFeed") {
                // The open order's totals write their currency from the feed's own rows.
                const QQuickItem* total =
                    probe::visibleItemNamed(window, QStringLiteral("totalAmount"));
                ASSERT_NE(total, nullptr) << where.toStdString();
                EXPECT_EQ(total->property("currency").toString().toStdString(),
                          change.newCurrency);
                EXPECT_TRUE(ui::testing::drawnLeftToRight(total).endsWith(
                    QLatin1Char(' ') +
                    probe::currencyDrawn(QString::fromStdString(change.newCurrency))))
                    << ui::testing::drawnLeftToRight(total).toStdString();
              }
            };
          });
      EXPECT_TRUE(looked) << where.toStdString();
      EXPECT_GT(shownBefore, 0) << where.toStdString() << " showed no amount before the change";
      EXPECT_TRUE(result.warnings.isEmpty())
          << where.toStdString() << ": " << result.warnings.join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace dz::screens::tenant_amounts
