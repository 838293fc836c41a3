// A currency written in Arabic letters that ends in a full stop ("ل.ل."), on screen: every text
// that draws it, beside its number (the kit's amounts, a line total), under it (a line whose
// amount is too wide for its place) or alone (the synced settings' summary), draws it in the one
// order the currency has standing alone in a paragraph of its own direction, the stop at its left
// end: the order the thermal receipt and the A4 page draw it in. The wide window and the phone,
// both directions.
#include <QImage>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/theme.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::currency_full_stop {
namespace {

namespace fx = ui::testing;

const bool kWebEngineReady = (useSoftwareRendering(), true);

const char* const kCurrencyText = "\u0644.\u0644.";
// Two decimals; every seeded price p becomes p * 10000000 + 0.5 (nine whole digits, so that
// some amounts stack on the phone); the active customer owes 123,456,789.5.
const fx::ScreenFixture::Tenant kTenant{kCurrencyText, 2,         0,  "Asia/Beirut",
                                        123456789.5,  10000000, 0.5};

// How the currency reads whole from left to right, on paper and on screen: the stop at the left.
const QString kWhole = QString::fromUtf8(".\u0644.\u0644");

// Where the currency stands in the drawn texts of a window.
struct Places {
  int beside = 0;   // after its number, on the same line
  int stacked = 0;  // on a line of its own under its number
  int alone = 0;    // in a text that holds no amount (the settings summary)
};

Places placesIn(const QQuickItem* root, const QString& currency) {
  Places places;
  std::deque<const QQuickItem*> pending{root};
  while (!pending.empty()) {
    const QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    if (probe::isKitStyledMoney(item)) {
      if (item->property("currency").toString() != currency) continue;
      ++(item->property("stacked").toBool() ? places.stacked : places.beside);
      continue;  // its parts are one amount
    }
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
    if (!probe::isTextItem(item)) continue;
    const QString text = item->property("text").toString();
    if (!text.contains(currency)) continue;
    ++(text.contains(QRegularExpression(QStringLiteral("\\d"))) ? places.beside : places.alone);
  }
  return places;
}

// Stacks every shown amount of the kit in `currency` under `root`; how many.
int stackAll(QQuickItem* root, const QString& currency) {
  int stacked = 0;
  std::deque<QQuickItem*> pending{root};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    if (probe::isKitStyledMoney(item)) {
      if (item->property("currency").toString() == currency) {
        item->setProperty("stacked", true);
        ++stacked;
      }
      continue;
    }
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return stacked;
}

class CurrencyWithAFullStop : public ::testing::TestWithParam<Qt::LayoutDirection> {};

TEST_P(CurrencyWithAFullStop, ScreensDrawItOneWayBesideUnderAndAlone) {
  const Qt::LayoutDirection direction = GetParam();
  const QString currency = QString::fromUtf8(kCurrencyText);
  // Alone in its own paragraph, in the kit's face, as paper draws it.
  ASSERT_EQ(probe::currencyDrawn(currency), kWhole);
  ASSERT_EQ(probe::currencyDrawn(currency, ui::Theme::instance().font(10.5)), kWhole);

  Places seen;
  const struct {
    const char* name;
    bool tenantAfterArrangement;  // the screen's arrangement sets settings of its own
  } screens[] = {{"MainShellCart", false},        {"OrderCart", false},
                 {"PriceEditSheet", false},       {"MainShellCustomerHub", false},
                 {"GeneralSettingsSynced", true}};
  for (const auto& [screen, tenantAfterArrangement] : screens) {
    for (const QSize size : {probe::kWideWindow, probe::kCompactWindow}) {
      const auto entry = findScreen(QString::fromLatin1(screen));
      ASSERT_TRUE(entry) << screen;
      ScreenEntry drawn = *entry;
      drawn.arrange = [own = entry->arrange, after = tenantAfterArrangement](
                          fx::ScreenFixture& fixture, QObject* root) {
        if (own && after) own(fixture, root);
        fixture.useTenant(kTenant);
        fixture.harness().waitUntil([&] {
          const auto& row = fixture.app().commerceSettings.get();
          return fixture.app().tenant->currency == kCurrencyText &&
                 (!row || row->defaultCurrency == kCurrencyText);
        });
        if (own && !after) own(fixture, root);
      };
      const QString where = QStringLiteral("%1 %2x%3 %4")
                                .arg(QString::fromLatin1(screen))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(direction == Qt::RightToLeft ? "rtl" : "ltr");
      bool looked = false;
      const RenderResult result =
          renderEntry(drawn, QStringLiteral("seeded"), size, direction, [&](RenderRequest& request) {
            request.inspect = [&](QQuickWindow& window, QQuickItem*) {
              looked = true;
              int checked = 0;
              const QStringList faults =
                  probe::amountReadingFaults(window.contentItem(), currency, where, &checked);
              EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
              EXPECT_GT(checked, 0) << where.toStdString() << " shows no currency";
              const Places places = placesIn(window.contentItem(), currency);
              seen.beside += places.beside;
              seen.stacked += places.stacked;
              seen.alone += places.alone;

              // Under its number as well: the kit's amounts stacked, as a place too narrow for
              // them stacks them, and drawn again.
              if (stackAll(window.contentItem(), currency) == 0) return;
              window.grabWindow();
              const QStringList stackedFaults = probe::amountReadingFaults(
                  window.contentItem(), currency, where + QStringLiteral(" stacked"));
              EXPECT_TRUE(stackedFaults.isEmpty()) << stackedFaults.join('\n').toStdString();
              seen.stacked += placesIn(window.contentItem(), currency).stacked;
            };
          });
      EXPECT_TRUE(looked) << where.toStdString();
      EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
      // For a person to look at.
      QString name = where;
      result.image.save(QString::fromStdString(
          (std::filesystem::current_path() / ("full-stop-" + name.replace(' ', '-').toStdString() +
                                              ".png"))
              .string()));
    }
  }
  // Every way it can stand was seen, so each was checked.
  EXPECT_GT(seen.beside, 0);
  EXPECT_GT(seen.stacked, 0);
  EXPECT_GT(seen.alone, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, CurrencyWithAFullStop,
                         ::testing::Values(Qt::RightToLeft, Qt::LeftToRight),
                         [](const ::testing::TestParamInfo<Qt::LayoutDirection>& info) {
                           return info.param == Qt::RightToLeft ? "rtl" : "ltr";
                         });

}  // namespace
}  // namespace dz::screens::currency_full_stop
