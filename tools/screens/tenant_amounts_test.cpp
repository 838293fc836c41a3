// Amounts under a tenant that is not the seed's: every named screen drawn over a seeded state
// shows them in the tenant's currency and decimals, and a tenant changed while screens are shown
// redraws them. The screens are drawn as dz-screens draws them (right to left, wide), over the
// "seeded-usd" fixture ("$", three decimals, a rounding increment and a time zone far from UTC)
// and over "seeded-omr" (a currency written in Arabic letters with a full stop of its own, "ر.ع.",
// three decimals): the amounts are checked in the order they are drawn, not only in their text.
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

const QString kSeeded = QStringLiteral("seeded");
// The tenants the screens are drawn under: the fixture, its currency, decimals and the debt of
// its active customer (a third decimal that is not zero).
const struct SweptTenant {
  const char* fixture;
  const char* currency;
  int decimals;
  double debt;
} kSweptTenants[] = {
    {"seeded-usd", fx::kForeignCurrency, fx::kForeignDecimals, fx::kForeignDebt},
    {"seeded-omr", fx::kArabicCurrency, fx::kArabicDecimals, fx::kArabicDebt},
};
const QString kShekel = QString::fromUtf8("\u20AA");

// True for an item of the kit's Money component.
bool isKitMoney(const QObject* object) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (QByteArray(meta->className()).startsWith("Money_QMLTYPE")) return true;
  }
  return false;
}

// True when `item` or an item above it is a row of the settings' region presets, which name
// each preset's currency by design.
bool inPresetRow(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem()) {
    if (item->objectName().startsWith(QLatin1String("preset_"))) return true;
  }
  return false;
}

// What a person sees of the settled window: every text of a visible, not fully transparent item,
// and every Money of the kit with the value it shows.
struct Seen {
  struct Text {
    QString where;  // the item's objectName, or its class when it has none
    QString text;
  };
  struct Amount {
    QString name;
    double value;
    QString text;
  };
  std::vector<Text> texts;
  std::vector<Amount> amounts;
  std::map<QString, QString> named;  // text of each visible item with an objectName
};

Seen look(QQuickWindow& window) {
  Seen seen;
  std::deque<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    const QVariant text = item->property("text");
    if (text.metaType() == QMetaType::fromType<QString>() && !inPresetRow(item)) {
      const QString where = item->objectName().isEmpty()
                                ? QString::fromLatin1(item->metaObject()->className())
                                : item->objectName();
      seen.texts.push_back({where, text.toString()});
      if (!item->objectName().isEmpty()) seen.named[item->objectName()] = text.toString();
    }
    if (isKitMoney(item)) {
      seen.amounts.push_back(
          {item->objectName(), item->property("value").toDouble(), text.toString()});
    }
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return seen;
}

QString money(double value, int decimals, const std::string& currency) {
  return QString::fromStdString(model::formatMoney(value, decimals, currency));
}

// The faults of `seen` under a tenant showing `currency` with `decimals`: a text naming another
// currency (`foreign`), and a kit amount not written with the tenant's currency and decimals.
QStringList faultsOf(const Seen& seen, const QString& where, const QString& foreign,
                     int decimals, const std::string& currency) {
  QStringList faults;
  for (const auto& text : seen.texts) {
    if (text.text.contains(foreign)) {
      faults << where + QLatin1String(": ") + text.where + QLatin1String(" shows \"") + text.text +
                    QLatin1Char('"');
    }
  }
  for (const auto& amount : seen.amounts) {
    const QString expected = money(amount.value, decimals, currency);
    if (amount.text != expected) {
      faults << where + QLatin1String(": Money ") + amount.name + QLatin1String(" shows \"") +
                    amount.text + QLatin1String("\", not \"") + expected + QLatin1Char('"');
    }
  }
  return faults;
}

struct Family {
  const char* name;
  void (*append)(QList<ScreenEntry>&);
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

// The families that have screens drawn over a seeded state.
const Family kFamilies[] = {
    {"Shell", appendShellScreens},       {"Catalog", appendCatalogScreens},
    {"Scanning", appendScanningScreens}, {"Order", appendOrderScreens},
    {"Customers", appendCustomersScreens}, {"Van", appendVanScreens},
    {"Settings", appendSettingsScreens}, {"Admin", appendAdminScreens},
};

// The active customer's debt as the fixture leaves it, on the two screens that show it: the
// strip of the shell and the hub over it.
const struct {
  const char* screen;
  const char* item;
} kDebtShown[] = {{"MainShell", "stripBalance"}, {"MainShellCustomerHub", "hubDebtAmount"}};

class TenantAmounts : public ::testing::TestWithParam<Family> {};

// Every screen of the family drawn over a seeded state, under each other tenant: no text holds
// the seed's currency (the region presets excepted), the kit's amounts are in the tenant's
// currency with three decimals, every amount and currency text is drawn whole (the number, one
// space, the currency with its full stops where the tenant wrote them), and the strip and the hub
// draw the active customer's debt alike, with its third decimal.
TEST_P(TenantAmounts, EveryAmountIsInTheTenantsCurrency) {
  const Family& family = GetParam();
  QList<ScreenEntry> entries;
  family.append(entries);
  for (const SweptTenant& tenant : kSweptTenants) {
    SCOPED_TRACE(tenant.fixture);
    const QString currency = QString::fromUtf8(tenant.currency);
    QStringList faults;
    std::map<QString, QString> debts;  // screen -> the debt it draws, left to right
    int drawn = 0;
    int amounts = 0;
    int read = 0;  // amounts and currency texts whose drawing was read
    for (const ScreenEntry& entry : entries) {
      if (!fixturesOf(entry).contains(kSeeded)) continue;
      ++drawn;
      const QString where = entry.name;
      bool looked = false;
      const RenderResult result = renderEntry(
          entry, QString::fromLatin1(tenant.fixture), probe::kWideWindow, Qt::RightToLeft,
          [&](RenderRequest& request) {
            request.inspect = [&](QQuickWindow& window, QQuickItem*) {
              looked = true;
              const Seen seen = look(window);
              amounts += static_cast<int>(seen.amounts.size());
              faults << faultsOf(seen, where, kShekel, tenant.decimals, tenant.currency);
              faults << probe::amountReadingFaults(window.contentItem(), currency, where, &read);
              for (const auto& shown : kDebtShown) {
                if (where != QLatin1String(shown.screen)) continue;
                const QQuickItem* item =
                    probe::visibleItemNamed(window, QString::fromLatin1(shown.item));
                debts[where] = item == nullptr ? QStringLiteral("(not shown)")
                                               : ui::testing::drawnLeftToRight(item);
              }
            };
          });
      EXPECT_TRUE(looked) << where.toStdString();
      EXPECT_TRUE(result.warnings.isEmpty())
          << where.toStdString() << ": " << result.warnings.join('\n').toStdString();
    }
    ASSERT_GT(drawn, 0) << family.name << " has no screen over a seeded state";
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();

    // The strip and the hub draw the active customer's debt alike, with its third decimal,
    // the currency whole after it.
    const QString debt = QString::fromStdString(model::formatNumber(tenant.debt, tenant.decimals)) +
                         QLatin1Char(' ') + probe::currencyDrawn(currency);
    ASSERT_EQ(debt.left(7), QStringLiteral("12.345 "));
    for (const auto& [screen, text] : debts) {
      EXPECT_EQ(text.toStdString(), debt.toStdString()) << screen.toStdString();
    }
    if (std::string_view(family.name) == "Shell") {
      EXPECT_EQ(debts.size(), std::size(kDebtShown)) << "the strip and the hub were drawn";
      EXPECT_GT(amounts, 0);
      EXPECT_GT(read, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, TenantAmounts, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           return std::string(info.param.name);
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
        runFor(fixture, 200);
        // Drawn under the old tenant first.
        auto* window = qobject_cast<QQuickItem*>(screen)->window();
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
