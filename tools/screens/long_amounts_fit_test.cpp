// Long amounts fit the screens: over the "seeded-long" fixture (a currency of two words, three
// decimals, seven-digit prices and a seven-digit debt) every amount looked at here is drawn whole
// (its full text, neither elided nor clipped) and inside its place (its row, tile, card or
// button, clear of the texts beside it), at the phone's and the tablet's size, right to left and
// left to right: the feed's payments waiting for sync, the hub's figure tiles (also after the
// tenant's direction changes with the hub open), the product cards beside their steppers, the
// payment modal's buttons, the scanner's found card and the client picker's row of the current
// customer.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/dev_server.h"
#include "model/number_format.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/reading_whole.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/client_picker_model.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_audit.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::long_amounts_fit {
namespace {

namespace fx = ui::testing;
using probe::namedUnder;
using probe::overlaps;
using probe::paintedRect;
using probe::paintedRectOfTexts;
using probe::placeFaults;
using probe::wholeFaults;

const bool kWebEngineReady = (useSoftwareRendering(), true);

const QString kFixture = QStringLiteral("seeded-long");
const QString kCurrency = QString::fromUtf8(fx::kLongCurrency);

using Arrange = std::function<void(fx::ScreenFixture&, QObject*)>;
using Look = std::function<void(QQuickWindow&, fx::ScreenFixture&)>;

// The currency as drawn whole, read from left to right.
QString currencyWhole() { return probe::currencyDrawn(kCurrency); }

// An amount of the tenant as it reads whole: the number, one space, the currency.
QString amountDrawn(double value) {
  return QString::fromStdString(model::formatNumber(value, fx::kLongDecimals)) +
         QLatin1Char(' ') + currencyWhole();
}

// The amount a text holds as the kit writes it (the number, a space and the currency, as one
// left-to-right unit), as it reads drawn whole.
QString amountIn(const QString& text) {
  const QString number = text.section(QChar(0x2066), 1).section(QLatin1Char(' '), 0, 0);
  return number + QLatin1Char(' ') + currencyWhole();
}

// Lets a change of the app state reach the window until `reached` holds with the window at
// rest, and lays the window out again.
void settle(fx::ScreenFixture& fixture, QQuickWindow& window, const std::function<bool()>& reached,
            std::string_view what) {
  settleWindowUntil(fixture, window, reached, what);
  window.grabWindow();  // polishes what the change moved
}

// The window that shows `screen`; fails the test when there is none.
QQuickWindow* windowOf(QObject* screen) {
  auto* item = qobject_cast<QQuickItem*>(screen);
  EXPECT_TRUE(item != nullptr && item->window() != nullptr) << "the screen is in no window";
  return item != nullptr ? item->window() : nullptr;
}

using probe::Drawing;
using probe::drawingName;

class LongAmountsFit : public ::testing::TestWithParam<Drawing> {
 protected:
  bool compact() const { return GetParam().size.width() < 600; }
  bool rtl() const { return GetParam().direction == Qt::RightToLeft; }
  std::string where() const { return drawingName(GetParam()); }

  // Draws the named screen over seeded-long as dz-screens does (its own arrangement, then
  // `extra`), and runs `look` in the settled window with the fixture it was drawn over.
  void draw(const char* screen, const Look& look, const Arrange& extra = {}) {
    const auto entry = findScreen(QString::fromLatin1(screen));
    ASSERT_TRUE(entry) << screen;
    ScreenEntry drawn = *entry;
    fx::ScreenFixture* fixture = nullptr;
    drawn.arrange = [&, own = entry->arrange](fx::ScreenFixture& arranged, QObject* root) {
      fixture = &arranged;
      if (own) own(arranged, root);
      if (extra) extra(arranged, root);
    };
    bool looked = false;
    const RenderResult result = renderEntry(
        drawn, kFixture, GetParam().size, GetParam().direction, [&](RenderRequest& request) {
          request.inspect = [&](QQuickWindow& window, QQuickItem*) {
            looked = true;
            ASSERT_NE(fixture, nullptr);
            look(window, *fixture);
          };
        });
    EXPECT_TRUE(looked) << screen << " " << where();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
  }

  void expectNone(const QStringList& faults, const char* what) {
    EXPECT_TRUE(faults.isEmpty()) << what << " " << where() << ":\n"
                                  << faults.join('\n').toStdString();
  }
};

// The feed of a customer with two payments recorded and not yet synced, one of the whole debt and
// one of 20: each summary row keeps its amount whole after the minus sign, beside or under its
// title and its pending pill, never over them, and the pill stays in its column.
TEST_P(LongAmountsFit, TheFeedsPendingPaymentsKeepTheirAmountsWholeBesideTheirPills) {
  draw(
      "ActivityFeed",
      [&](QQuickWindow& window, fx::ScreenFixture&) {
        const auto pills = probe::visibleItemsNamed(window, [](const QString& name) {
          return name.startsWith(QLatin1String("paymentEntry_")) &&
                 name.endsWith(QLatin1String("_pending"));
        });
        ASSERT_GE(pills.size(), 2u) << "the pending payments " << where();
        QStringList amounts;
        for (QQuickItem* pill : pills) {
          const QString entry = pill->objectName().chopped(int(qstrlen("_pending")));
          QQuickItem* row = probe::visibleItemNamed(window, entry + QLatin1String("_summary"));
          QQuickItem* amount = probe::visibleItemNamed(window, entry + QLatin1String("_amount"));
          ASSERT_NE(row, nullptr) << entry.toStdString();
          ASSERT_NE(amount, nullptr) << entry.toStdString();
          const QString drawn = fx::drawnLeftToRight(amount);
          amounts << drawn;
          // The amount is the minus sign, then the number and the currency whole.
          expectNone(wholeFaults(amount, QStringLiteral("\u2212") +
                                             amountIn(amount->property("text").toString())),
                     "pending amount");
          expectNone(placeFaults(amount, row, 18, {pill}), "pending amount");
          // The pill and the title stand inside the texts' column, whole.
          QQuickItem* column = pill->parentItem()->parentItem();
          EXPECT_TRUE(probe::liesWithin(probe::windowRect(column), probe::windowRect(pill)))
              << "the pill spills out of its column " << where();
          expectNone(wholeFaults(pill, QString()), "pending pill");
          QQuickItem* title = probe::visibleItemNamed(window, entry + QLatin1String("_title"));
          ASSERT_NE(title, nullptr);
          EXPECT_FALSE(title->property("truncated").toBool()) << where();
        }
        EXPECT_TRUE(amounts.join('\n').contains(amountDrawn(fx::kLongDebt)))
            << amounts.join('\n').toStdString();
        EXPECT_TRUE(amounts.join('\n').contains(amountDrawn(20)))
            << amounts.join('\n').toStdString();
      },
      [](fx::ScreenFixture& fixture, QObject* screen) {
        auto& app = fixture.app();
        const std::string shop = screen->property("shopId").toString().toStdString();
        ASSERT_FALSE(shop.empty());
        // Recorded as the payment modal records them; the feed shows them until their upload
        // goes through, which the development server refuses here, so that they stay pending
        // however long the drawing takes.
        ASSERT_NE(fixture.server(), nullptr);
        fixture.server()->faults().set("mutations", devserver::Fault::serverError);
        int n = 0;
        for (const double amount : {fx::kLongDebt, 20.0}) {
          fixture.harness().run(app.recordPayment("long-pay-" + std::to_string(++n), shop, amount,
                                                  "نقدًا", "", std::nullopt, std::nullopt));
        }
        // Both in the feed (its watch brings them in its own time on a loaded machine), and
        // every entry closed: the pending ones stand at the top of the feed.
        auto* feed = screen->findChild<ui::ActivityFeedModel*>();
        ASSERT_NE(feed, nullptr);
        fixture.pumpUntil(
            [&] {
              return std::count_if(feed->feed().begin(), feed->feed().end(), [](const auto& item) {
                       return item.rawId().rfind("long-pay-", 0) == 0;
                     }) == 2;
            },
            "both payments in the feed");
        if (!feed->openId().isEmpty()) feed->toggle(feed->openId());
        QQuickWindow* window = windowOf(screen);
        ASSERT_NE(window, nullptr);
        settleWindowUntil(
            fixture, *window, [&] { return feed->openId().isEmpty(); },
            "every entry of the feed closed, at rest");
      });
}

// The hub's three figures on one line each, whole, inside their tiles' padding, from the leading
// edge; and again after the tenant's direction turns with the hub open.
TEST_P(LongAmountsFit, TheHubsFiguresStayWholeInTheirTilesAndFollowTheDirection) {
  draw("MainShellCustomerHub", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    const auto lookAtTiles = [&](bool rightToLeft, const char* when) {
      int tiles = 0;
      for (QQuickItem* tile : probe::visibleItemsNamed(window, [](const QString& name) {
             return name.startsWith(QLatin1String("overviewFigure")) &&
                    name != QLatin1String("overviewFigureValue");
           })) {
        ++tiles;
        QQuickItem* value = namedUnder(tile, QStringLiteral("overviewFigureValue"));
        ASSERT_NE(value, nullptr);
        const QVariantMap figure = tile->property("modelData").toMap();
        const QString wanted =
            figure.value(QStringLiteral("value")).toString() +
            (figure.value(QStringLiteral("unit")).toString().isEmpty()
                 ? QString()
                 : QLatin1Char(' ') + currencyWhole());
        expectNone(wholeFaults(value, wanted), when);
        expectNone(placeFaults(value, tile, 16), when);
        // One line, from the leading edge of the tile's padding.
        const QRectF painted = paintedRectOfTexts(value);
        const QRectF box = probe::windowRect(tile);
        EXPECT_LT(painted.height(), 40) << when << " " << where();
        if (rightToLeft) {
          EXPECT_NEAR(painted.right(), box.right() - 16, 2) << when << " " << where();
        } else {
          EXPECT_NEAR(painted.left(), box.left() + 16, 2) << when << " " << where();
        }
      }
      EXPECT_EQ(tiles, 3) << when << " " << where();
    };
    lookAtTiles(rtl(), "as opened");
    auto tenant = fixture.app().tenant.get();
    tenant.rtl = !rtl();
    tenant.localeIdentifier = rtl() ? "en_US" : "ar";
    fixture.app().tenant.set(tenant);
    settle(
        fixture, window,
        [&] { return fixture.app().tenant->rtl == !rtl(); }, "the hub laid out in the turned direction");
    lookAtTiles(!rtl(), "after the direction turned");
  });
}

// The rep adds the first products in view to the cart: each card then shows its stepper, and
// keeps its price whole inside the card and clear of the stepper: beside it while it fits, above
// it when it does not.
TEST_P(LongAmountsFit, ACardInTheCartKeepsItsPriceWhole) {
  draw("OrderCart", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    // The rep adds the first cards in view: each shows its stepper in place of its add button.
    std::vector<std::string> added;
    for (QQuickItem* add : probe::visibleItemsNamed(window, [](const QString& name) {
           return name.startsWith(QLatin1String("cardAdd_"));
         })) {
      if (added.size() == 4) break;
      added.push_back(add->objectName().mid(int(qstrlen("cardAdd_"))).toStdString());
      QMetaObject::invokeMethod(add, "clicked");
    }
    settle(
        fixture, window,
        [&] {
          const auto cart = fixture.app().activeCart();
          return std::all_of(added.begin(), added.end(),
                             [&](const std::string& id) { return cart.count(id) > 0; });
        },
        "the tapped cards' products in the cart, the cards at rest");
    const auto steppers = probe::visibleItemsNamed(window, [](const QString& name) {
      return name.startsWith(QLatin1String("cardStepper_"));
    });
    if (!compact()) {
      ASSERT_FALSE(steppers.empty()) << "no card beside its stepper " << where();
    }
    QQuickItem* rows = probe::visibleItemNamed(window, QStringLiteral("catalogRows"));
    ASSERT_NE(rows, nullptr);
    for (QQuickItem* stepper : steppers) {
      QQuickItem* card = stepper;
      while (card != nullptr && !card->property("productId").isValid()) card = card->parentItem();
      ASSERT_NE(card, nullptr);
      // A card the grid cuts at its edge is read once scrolled into view.
      if (!probe::liesWithin(probe::windowRect(rows), probe::windowRect(card))) continue;
      QQuickItem* price = namedUnder(card, QStringLiteral("cardPriceAmount"));
      ASSERT_NE(price, nullptr);
      const QString number = price->property("number").toString();
      const QString shown = price->property("currency").toString();
      const QString wanted =
          shown.isEmpty() ? number : number + QLatin1Char(' ') + probe::currencyDrawn(shown);
      EXPECT_GE(number.length(), QStringLiteral("1,234,567.891").length()) << number.toStdString();
      expectNone(wholeFaults(price, wanted), "card price");
      expectNone(placeFaults(price, card, 0, {stepper}), "card price");
    }
  });
}

// The payment of the whole debt: the confirm button reads its amount whole, and both buttons stay
// in the modal's card, clear of each other.
TEST_P(LongAmountsFit, ThePaymentModalKeepsItsButtonsInItsCard) {
  draw("PaymentModal", [&](QQuickWindow& window, fx::ScreenFixture&) {
    QQuickItem* card = probe::visibleItemNamed(window, QStringLiteral("modalCard"));
    QQuickItem* confirm = probe::visibleItemNamed(window, QStringLiteral("paymentConfirm"));
    QQuickItem* cancel = probe::visibleItemNamed(window, QStringLiteral("paymentCancel"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    expectNone(wholeFaults(confirm, amountIn(confirm->property("title").toString())),
               "confirm button");
    expectNone(placeFaults(confirm, confirm), "confirm label");
    for (QQuickItem* button : {confirm, cancel}) {
      EXPECT_TRUE(probe::liesWithin(probe::windowRect(card), probe::windowRect(button)))
          << probe::describe(button).toStdString() << " out of the card " << where();
    }
    EXPECT_FALSE(overlaps(probe::windowRect(confirm), probe::windowRect(cancel))) << where();
    expectNone(probe::amountReadingFaults(confirm, kCurrency, QStringLiteral("PaymentModal")),
               "confirm button");
  });
}

// The scanner's card of a product at a seven-digit price: the price whole with its currency,
// inside the card, clear of the name, the brand, the code and the confirmation.
TEST_P(LongAmountsFit, TheScannersFoundCardKeepsThePriceWithItsCurrency) {
  draw("ScannerFoundCard", [&](QQuickWindow& window, fx::ScreenFixture&) {
    QQuickItem* card = probe::visibleItemNamed(window, QStringLiteral("confirmationCard"));
    QQuickItem* price = probe::visibleItemNamed(window, QStringLiteral("foundPrice"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(price, nullptr);
    const QString text = price->property("text").toString();
    EXPECT_TRUE(text.contains(kCurrency)) << text.toStdString();
    expectNone(probe::amountReadingFaults(price, kCurrency, QStringLiteral("found card")),
               "found price");
    expectNone(wholeFaults(price, amountIn(text)), "found price");
    expectNone(placeFaults(price, card, 14), "found price");
  });
}

// The picker's row of the current customer, searched by its name so that it is in view: its
// debt whole in its pill, inside the row and clear of the name and the summary; what the row
// cuts short it cuts by design.
TEST_P(LongAmountsFit, ThePickersCurrentRowKeepsTheDebtWhole) {
  std::string current;
  draw(
      "MainShellClientPicker",
      [&](QQuickWindow& window, fx::ScreenFixture&) {
        QQuickItem* row = probe::visibleItemNamed(
            window, QStringLiteral("pickerRow_") + QString::fromStdString(current));
        ASSERT_NE(row, nullptr) << current;
        QQuickItem* pill = namedUnder(row, QStringLiteral("pickerBalance"));
        ASSERT_NE(pill, nullptr);
        expectNone(wholeFaults(pill, amountDrawn(fx::kLongDebt)), "picker balance");
        expectNone(placeFaults(pill, row, 0), "picker balance");
        QStringList cut;
        for (const auto& finding : fx::auditWindow(window, GetParam().direction)) {
          if (finding.rule == QLatin1String("truncated") &&
              finding.path.contains(QLatin1String("pickerRow_"))) {
            cut << finding.toString();
          }
        }
        expectNone(cut, "picker row");
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        const auto shop = fixture.app().activeShop();
        ASSERT_TRUE(shop);
        current = shop->id;
        if (auto* picker = root->findChild<ui::ClientPickerModel*>()) {
          picker->setQuery(QString::fromStdString(shop->name));
        }
        QQuickWindow* window = windowOf(root);
        ASSERT_NE(window, nullptr);
        settleWindowUntil(
            fixture, *window,
            [&] {
              return probe::visibleItemNamed(*window, QStringLiteral("pickerRow_") +
                                                          QString::fromStdString(current)) !=
                     nullptr;
            },
            "the current customer's row found by the picker, at rest");
      });
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, LongAmountsFit,
    ::testing::Values(Drawing{probe::kCompactWindow, Qt::RightToLeft},
                      Drawing{probe::kCompactWindow, Qt::LeftToRight},
                      Drawing{probe::kWideWindow, Qt::RightToLeft},
                      Drawing{probe::kWideWindow, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<Drawing>& info) { return drawingName(info.param); });

}  // namespace
}  // namespace dz::screens::long_amounts_fit
