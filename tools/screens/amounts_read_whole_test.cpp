// Amounts read whole under a tenant whose currency is written in Arabic letters, with a full stop
// of its own ("ر.ع.", three decimals): the strip, the customer hub, the catalogue's cards, the
// cart, the payment modal and the feed with an order open, each drawn right to left and left to
// right over the "seeded-omr" fixture. What is checked is the order the glyphs are drawn in: each
// amount is the number, one space and the currency whole ("12.345" then "ر.ع.", never ".ر.ع"),
// and a card's price line keeps its price beside its currency and its pack in one piece, read
// as the badge reads it.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/view_kit.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::amounts_read_whole {
namespace {

namespace fx = ui::testing;

const bool kWebEngineReady = (useSoftwareRendering(), true);

const QString kFixture = QStringLiteral("seeded-omr");
const QString kCurrency = QString::fromUtf8(fx::kArabicCurrency);

// The currency drawn whole, from left to right: its last full stop stands at the left end.
const QString kCurrencyWhole = QString::fromUtf8("." "\u0639" "." "\u0631");

// Draws `screen` over seeded-omr in `direction` (arranged by `arrange` when given, else by the
// screen's own arrangement) and runs `look` in the settled window.
void drawOmr(const char* screen, Qt::LayoutDirection direction,
             const std::function<void(QQuickWindow&)>& look,
             const std::function<void(fx::ScreenFixture&, QObject*)>& arrange = {}) {
  probe::lookAt(QString::fromLatin1(screen), kFixture, probe::kWideWindow, direction, look, arrange);
}

QString omrMoney(double value) {
  return QString::fromStdString(
      model::formatMoney(value, fx::kArabicDecimals, fx::kArabicCurrency));
}

// The debt of seeded-omr as it is drawn: "12.345 ر.ع." read left to right.
QString debtDrawn() {
  return QString::fromStdString(model::formatNumber(fx::kArabicDebt, fx::kArabicDecimals)) +
         QLatin1Char(' ') + kCurrencyWhole;
}

class AmountsReadWhole : public ::testing::TestWithParam<Qt::LayoutDirection> {
 protected:
  std::string dir() const { return probe::directionName(GetParam()); }
  // Every amount and currency text of the window reads whole; at least `least` were looked at.
  void expectWindowReadsWhole(QQuickWindow& window, const char* screen, int least) {
    int checked = 0;
    const QStringList faults = probe::amountReadingFaults(
        window.contentItem(), kCurrency, QString::fromLatin1(screen), &checked);
    EXPECT_TRUE(faults.isEmpty()) << dir() << ":\n" << faults.join('\n').toStdString();
    EXPECT_GE(checked, least) << screen << " " << dir();
  }
};

// The reading helper itself on the texts the kit writes: an amount is one left-to-right unit in a
// paragraph of either direction, the currency whole inside it.
TEST_P(AmountsReadWhole, TheKitsAmountTextIsDrawnAsOneUnit) {
  ASSERT_EQ(probe::currencyDrawn(kCurrency).toStdString(), kCurrencyWhole.toStdString());
  const QString amount = omrMoney(fx::kArabicDebt);
  const QString sentence = QString::fromUtf8("\u062A\u0623\u0643\u064A\u062F \u00B7 ") + amount;
  const QString mark = GetParam() == Qt::RightToLeft ? QStringLiteral("\u200F")
                                                     : QStringLiteral("\u200E");
  for (const QString& text : {amount, mark + amount, sentence, mark + sentence}) {
    const QString drawn = fx::drawnLeftToRight(text, QFont());
    EXPECT_TRUE(drawn.contains(debtDrawn())) << drawn.toStdString();
  }
  // The currency's part after a number drawn apart from it.
  EXPECT_EQ(fx::drawnLeftToRight(QStringLiteral("\u200E12.345") +
                                     ui::currencyAfterNumber(kCurrency), QFont())
                .toStdString(),
            debtDrawn().toStdString());
}

TEST_P(AmountsReadWhole, TheStripAndTheHubDrawTheDebtWhole) {
  drawOmr("MainShellCustomerHub", GetParam(), [&](QQuickWindow& window) {
    for (const char* name : {"stripBalance", "hubDebtAmount"}) {
      QQuickItem* item = probe::visibleItemNamed(window, QString::fromLatin1(name));
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(fx::drawnLeftToRight(item).toStdString(), debtDrawn().toStdString())
          << name << " " << dir();
    }
    expectWindowReadsWhole(window, "MainShellCustomerHub", 2);
  });
}

// Every card's price line: the price with its currency whole beside it, then the pack in one
// piece, drawn as the card's pack badge draws it, on the side the layout reads next.
TEST_P(AmountsReadWhole, ACardsPriceLineKeepsThePriceWithItsCurrencyAndThePackWhole) {
  const bool rtl = GetParam() == Qt::RightToLeft;
  drawOmr("CatalogGrid", GetParam(), [&](QQuickWindow& window) {
    const auto prices = probe::visibleItemsNamed(
        window, [](const QString& name) { return name == QLatin1String("cardPrice"); });
    ASSERT_FALSE(prices.empty());
    int withPack = 0;
    for (QQuickItem* price : prices) {
      QQuickItem* card = price;
      while (card != nullptr && !card->property("productId").isValid()) card = card->parentItem();
      ASSERT_NE(card, nullptr);
      const std::string id = card->property("productId").toString().toStdString();
      const auto& products = model::catalogProductIndex();
      const auto product = products.find(id);
      ASSERT_NE(product, products.end()) << id;
      QQuickItem* badge = nullptr;
      for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString& n) {
             return n == QLatin1String("cardPack");
           })) {
        for (QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
          if (at == card) badge = item;
        }
      }
      ASSERT_NE(badge, nullptr) << id;
      const QString pack = fx::drawnLeftToRight(badge);
      const QString amount =
          QString::fromStdString(model::formatNumber(*product->second.price, fx::kArabicDecimals)) +
          QLatin1Char(' ') + kCurrencyWhole;
      const QString line = fx::drawnLeftToRight(price, 1e9);
      if (line.contains(QLatin1Char('/'))) {
        ++withPack;
        const QString wanted = rtl ? pack + QStringLiteral(" / ") + amount
                                   : amount + QStringLiteral(" / ") + pack;
        EXPECT_EQ(line.toStdString(), wanted.toStdString()) << id << " " << dir();
      } else {
        EXPECT_TRUE(line.startsWith(amount) || line == amount.section(QLatin1Char(' '), 0, 0))
            << id << " " << dir() << ": " << line.toStdString();
      }
    }
    EXPECT_GT(withPack, 0) << "no card had room for its pack";
    expectWindowReadsWhole(window, "CatalogGrid", 1);
  });
}

TEST_P(AmountsReadWhole, TheCartsPricesTotalAndConfirmButtonReadWhole) {
  drawOmr("OrderCart", GetParam(), [&](QQuickWindow& window) {
    const auto prices = probe::visibleItemsNamed(
        window, [](const QString& name) { return name == QLatin1String("linePriceText"); });
    EXPECT_FALSE(prices.empty());
    expectWindowReadsWhole(window, "OrderCart", static_cast<int>(prices.size()) + 1);
  });
}

TEST_P(AmountsReadWhole, ThePaymentModalReadsWhole) {
  drawOmr("PaymentModal", GetParam(), [&](QQuickWindow& window) {
    expectWindowReadsWhole(window, "PaymentModal", 2);
  });
}

TEST_P(AmountsReadWhole, TheFeedWithAnOpenOrderReadsWhole) {
  drawOmr(
      "ActivityFeed", GetParam(),
      [&](QQuickWindow& window) {
        const auto totals = probe::visibleItemsNamed(
            window, [](const QString& name) { return name == QLatin1String("totalAmount"); });
        EXPECT_GE(totals.size(), 2u) << "the open order's totals";
        for (QQuickItem* total : totals) {
          EXPECT_TRUE(fx::drawnLeftToRight(total).endsWith(QLatin1Char(' ') + kCurrencyWhole))
              << fx::drawnLeftToRight(total).toStdString();
        }
        expectWindowReadsWhole(window, "ActivityFeed", static_cast<int>(totals.size()));
      },
      probe::openFirstStoredOrder);
}

INSTANTIATE_TEST_SUITE_P(Directions, AmountsReadWhole,
                         ::testing::Values(Qt::RightToLeft, Qt::LeftToRight),
                         [](const ::testing::TestParamInfo<Qt::LayoutDirection>& info) {
                           return std::string(probe::directionName(info.param));
                         });

}  // namespace
}  // namespace dz::screens::amounts_read_whole
