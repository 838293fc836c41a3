// Nine-digit amounts inside the real shell: over "seeded-nine" (a currency of three words, three
// decimals, prices of nine whole digits and a customer owing nine), at the phone's and the
// tablet's size, right to left and left to right, every figure and label looked at here reads
// whole inside its control and the window:
//   - the catalogue's cards keep their price whole with its currency and its pack, beside the add
//     button or the stepper or above it, also once the rep has put them in the cart;
//   - the shell's cart (beside the catalogue, or the page over it) reads its confirm button's
//     title and total whole inside the button, over a nine-digit total and a ten-digit one, with
//     every line's name, line total and the footer's total whole;
//   - the cart of an order edited from the customer's hub, its lines raised to ten-digit totals,
//     keeps every product's name whole beside its total, and its "حفظ التعديل" button whole.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/carts.h"
#include "tools/screens/testing/reading_whole.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/catalog/product_card_model.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/theme.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::nine_digit_shell_amounts {
namespace {

namespace fx = ui::testing;

const bool kWebEngineReady = (useSoftwareRendering(), true);

const QString kFixture = QStringLiteral("seeded-nine");
const QString kCurrency = QString::fromUtf8(fx::kNineCurrency);

using Arrange = std::function<void(fx::ScreenFixture&, QObject*)>;
using Look = std::function<void(QQuickWindow&, fx::ScreenFixture&)>;

// An amount of the tenant as it reads drawn whole: the number, one space, the currency.
QString amountDrawn(const QString& number) {
  return number + QLatin1Char(' ') + probe::currencyDrawn(kCurrency);
}

// A text drawn alone in the font of `item`, as it reads whole.
QString drawnAlone(const QString& text, const QQuickItem* item) {
  return fx::drawnLeftToRight(text, item->property("font").value<QFont>());
}

QRectF windowArea(const QQuickWindow& window) { return {QPointF(0, 0), QSizeF(window.size())}; }

// What of the window an item can show: the window cut by every ancestor that clips.
QRectF shownArea(const QQuickItem* item, const QQuickWindow& window) {
  QRectF area = windowArea(window);
  for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (up->clip()) area = area.intersected(probe::windowRect(up));
  }
  return area;
}

bool showsWhole(const QQuickItem* item, const QQuickWindow& window) {
  return probe::liesWithin(shownArea(item, window), probe::windowRect(item));
}

// Lets a change of the app state reach the window until `reached` holds (when given) and
// nothing moves, and lays the window out again.
void settle(fx::ScreenFixture& fixture, QQuickWindow& window, std::string_view what,
            const std::function<bool()>& reached = {}) {
  settleWindowUntil(fixture, window, reached, what);
  window.grabWindow();
}

// The item (or its nearest ancestor) that is a catalogue card: it has a productId.
QQuickItem* cardOf(QQuickItem* item) {
  while (item != nullptr && !item->property("productId").isValid()) item = item->parentItem();
  return item;
}

// Shown items named `name` that the window shows whole, in tree order.
std::vector<QQuickItem*> wholeInView(QQuickWindow& window, const QString& name) {
  std::vector<QQuickItem*> found;
  for (QQuickItem* item : probe::visibleItemsNamed(
           window, [&](const QString& n) { return n == name; })) {
    if (showsWhole(item, window)) found.push_back(item);
  }
  return found;
}

class NineDigitAmountsOnThePhoneShell
    : public ::testing::TestWithParam<std::pair<QSize, Qt::LayoutDirection>> {
 protected:
  bool compact() const { return GetParam().first.width() < 800; }
  std::string where() const {
    return std::to_string(GetParam().first.width()) + "x" +
           std::to_string(GetParam().first.height()) + "_" +
           probe::directionName(GetParam().second);
  }

  // Draws the named screen over seeded-nine as dz-screens does (its own arrangement, then
  // `extra`), and runs `look` in the settled window with the fixture it was drawn over.
  void draw(const char* screen, const Look& look, const Arrange& extra = {}) {
    probe::lookAtWithFixture(QString::fromLatin1(screen), kFixture, GetParam().first,
                             GetParam().second, look, extra);
  }

  // The longest price a card showed, in characters.
  int longestPrice_ = 0;

  void expectNone(const QStringList& faults, const std::string& what) {
    EXPECT_TRUE(faults.isEmpty()) << what << " " << where() << ":\n"
                                  << faults.join('\n').toStdString();
  }

  // Every catalogue card the window shows whole: its price whole inside the card, clear of its
  // add button or stepper, with the currency and the pack beside or under it. Returns how many.
  int expectCardsWhole(QQuickWindow& window, const char* when) {
    int cards = 0;
    for (QQuickItem* amount : wholeInView(window, QStringLiteral("cardPriceAmount"))) {
      QQuickItem* card = cardOf(amount);
      if (card == nullptr || !showsWhole(card, window)) continue;
      ++cards;
      const std::string id = card->property("productId").toString().toStdString();
      const std::string what = std::string(when) + " card " + id;
      auto* model = card->findChild<ui::ProductCardModel*>();
      QQuickItem* price = probe::namedUnder(card, QStringLiteral("cardPrice"));
      QQuickItem* unit = probe::namedUnder(card, QStringLiteral("cardPriceUnit"));
      QQuickItem* control =
          probe::namedUnder(card, QStringLiteral("cardAdd_") + QString::fromStdString(id));
      if (control == nullptr) {
        control = probe::namedUnder(card, QStringLiteral("cardStepper_") + QString::fromStdString(id));
      }
      if (model == nullptr || price == nullptr || control == nullptr) {
        ADD_FAILURE() << what << ": no price line or no control";
        continue;
      }
      const QString number = amount->property("number").toString();
      longestPrice_ = std::max(longestPrice_, static_cast<int>(number.length()));
      // The number whole; the whole price line inside the card's padding, clear of the control.
      expectNone(probe::wholeFaults(amount, number), what + " price");
      expectNone(probe::wholeFaults(price, QString()), what + " price line");
      expectNone(probe::placeFaults(price, card, 10, {control}), what + " price line");
      EXPECT_TRUE(probe::liesWithin(probe::windowRect(card), probe::windowRect(control)))
          << what << " control out of the card";
      // The currency, whole, and the pack: neither is left out.
      const QString drawn = fx::drawnLeftToRight(price, 1e9);
      EXPECT_TRUE(drawn.contains(probe::currencyDrawn(kCurrency)))
          << what << " reads \"" << drawn.toStdString() << "\" without its currency";
      if (unit == nullptr) {
        ADD_FAILURE() << what << ": the pack is left out";
        continue;
      }
      EXPECT_TRUE(unit->property("text").toString().contains(model->pack()))
          << what << " reads \"" << unit->property("text").toString().toStdString()
          << "\" without its pack " << model->pack().toStdString();
      expectNone(probe::amountReadingFaults(card, kCurrency, QString::fromStdString(what)),
                 what);
    }
    return cards;
  }

  // The shown confirm button reads `title` and the amount `number` whole, inside itself and the
  // window.
  void expectConfirmWhole(QQuickWindow& window, const QString& title, const QString& number,
                          const std::string& what) {
    QQuickItem* button = nullptr;
    for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString& n) {
           return n == QLatin1String("confirmOrderButton");
         })) {
      if (probe::windowRect(item).intersects(windowArea(window))) button = item;
    }
    ASSERT_NE(button, nullptr) << what << " no confirm button shows";
    QQuickItem* label = probe::namedUnder(button, QStringLiteral("confirmOrderLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(probe::liesWithin(windowArea(window), probe::windowRect(button)))
        << what << " the button runs past the window";
    expectNone(probe::wholeFaults(button, drawnAlone(title, label)), what + " confirm title");
    expectNone(probe::wholeFaults(button, amountDrawn(number)), what + " confirm amount");
    expectNone(probe::placeFaults(button, button, 8), what + " confirm label");
    EXPECT_TRUE(probe::liesWithin(windowArea(window), probe::paintedRectOfTexts(button)))
        << what << " the label runs past the window " << where();
  }

  // Every line the shown cart pane shows whole: its name whole (never elided for its total) and
  // clear of the total; the total whole inside the line and the window; then the footer's total.
  // Returns the total's number.
  QString expectCartWhole(QQuickWindow& window, const std::string& what, int* lines) {
    QQuickItem* pane = nullptr;
    for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString& n) {
           return n == QLatin1String("cartPane");
         })) {
      if (probe::windowRect(item).intersects(windowArea(window))) pane = item;
    }
    if (pane == nullptr) {
      ADD_FAILURE() << what << " no cart pane shows";
      return {};
    }
    int whole = 0;
    for (QQuickItem* row : probe::visibleItemsNamed(window, [](const QString& n) {
           return n.startsWith(QLatin1String("cartLine_"));
         })) {
      if (!probe::isUnder(row, pane) || !showsWhole(row, window)) continue;
      ++whole;
      const std::string line = what + " " + row->objectName().toStdString();
      QQuickItem* name = probe::namedUnder(row, QStringLiteral("lineName"));
      QQuickItem* total = probe::namedUnder(row, QStringLiteral("lineTotal"));
      if (name == nullptr || total == nullptr) {
        ADD_FAILURE() << line << ": no name or no total";
        continue;
      }
      // Whole, on as many lines as it takes, each of its words whole.
      expectNone(probe::wholeFaults(name, QString()), line + " name");
      const QString drawnName = fx::drawnLeftToRight(name, 1e9);
      for (const QString& word : name->property("text").toString().split(QLatin1Char(' '))) {
        EXPECT_TRUE(drawnName.contains(drawnAlone(word, name)))
            << line << " breaks \"" << word.toStdString() << "\": "
            << drawnName.toStdString();
      }
      expectNone(probe::placeFaults(name, row, 0, {total}), line + " name");
      expectNone(probe::wholeFaults(total, total->property("text").toString()), line + " total");
      expectNone(probe::placeFaults(total, row), line + " total");
    }
    *lines = whole;
    // The rep scrolls the cart on to its footer, under the lines.
    if (QQuickItem* body = probe::namedUnder(pane, QStringLiteral("cartBody"))) {
      body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toDouble() -
                                                      body->height()));
    }
    QQuickItem* total = probe::namedUnder(pane, QStringLiteral("footerTotal"));
    if (total == nullptr) {
      ADD_FAILURE() << what << " no footer total";
      return {};
    }
    const QString number = total->property("text").toString();
    expectNone(probe::wholeFaults(total, number), what + " footer total");
    // Inside its row, clear of its caption.
    expectNone(probe::placeFaults(total, total->parentItem()), what + " footer total");
    EXPECT_TRUE(probe::liesWithin(probe::windowRect(pane), probe::paintedRectOfTexts(total)))
        << what << " the footer total runs past the pane " << where();
    return number;
  }
};

// The catalogue beside the cart (wide) or under the floating cart button (phone): every card in
// view, then again after the rep puts the first four in the cart.
TEST_P(NineDigitAmountsOnThePhoneShell, CardsKeepTheirPriceWithItsCurrencyAndPack) {
  draw("MainShell", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    QQuickItem* rows = probe::visibleItemNamed(window, QStringLiteral("catalogRows"));
    ASSERT_NE(rows, nullptr);
    // The phone shows a row and a half: the rep scrolls down two rows, card by card.
    int seen = expectCardsWhole(window, "as drawn");
    for (int step = 1; compact() && step <= 2; ++step) {
      rows->setProperty("contentY", rows->property("contentY").toDouble() + 300);
      settle(fixture, window, "the grid scrolled down, at rest");
      seen += expectCardsWhole(window, "scrolled");
    }
    EXPECT_GE(seen, 4) << where();
    rows->setProperty("contentY", rows->property("originY").toDouble() - 4);
    settle(fixture, window, "the grid back at its top, at rest");
    std::vector<std::string> added;
    for (QQuickItem* add : probe::visibleItemsNamed(window, [](const QString& name) {
           return name.startsWith(QLatin1String("cardAdd_"));
         })) {
      if (!showsWhole(add, window)) continue;
      if (added.size() == 4) break;
      added.push_back(add->objectName().mid(int(qstrlen("cardAdd_"))).toStdString());
      QMetaObject::invokeMethod(add, "clicked");
    }
    settle(fixture, window, "the tapped cards' products in the cart, the cards at rest", [&] {
      const auto cart = fixture.app().activeCart();
      return std::all_of(added.begin(), added.end(),
                         [&](const std::string& id) { return cart.count(id) > 0; });
    });
    ASSERT_FALSE(wholeInView(window, QStringLiteral("cardPriceAmount")).empty());
    EXPECT_FALSE(probe::visibleItemsNamed(window, [](const QString& name) {
                   return name.startsWith(QLatin1String("cardStepper_"));
                 }).empty())
        << "no card in the cart " << where();
    EXPECT_GE(expectCardsWhole(window, "in the cart"), compact() ? 2 : 4) << where();
    // Nine whole digits and three decimals among them.
    EXPECT_GE(longestPrice_, QStringLiteral("123,456,789.891").length()) << where();
  });
}

// The shell's cart of the customer who owes nine digits: one line making a nine-digit total,
// then six lines making a ten-digit one, as the rep fills it.
TEST_P(NineDigitAmountsOnThePhoneShell, TheShellCartsConfirmButtonReadsItsTotalWhole) {
  draw("MainShellCart", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    state::AppState& app = fixture.app();
    const auto& products = model::catalogProducts();
    ASSERT_GE(products.size(), 6u);
    const QString title = QString::fromUtf8("تأكيد الطلب");
    for (const int count : {1, 6}) {
      for (const auto& line : app.activeCart()) app.setQty(line.first, 0);
      if (count == 1) {
        // As many of the first product as make a nine-digit total.
        app.setQty(products[0].productId,
                   static_cast<std::int64_t>(std::ceil(1e8 / *products[0].price)));
      }
      for (int i = 0; count > 1 && i < count; ++i) {
        app.setQty(products[static_cast<std::size_t>(i)].productId, i % 4 + 1);
      }
      const std::string what = std::to_string(count) + " lines";
      settle(fixture, window, "the cart's " + what + " at rest",
             [&] { return app.activeCart().size() == static_cast<std::size_t>(count); });
      int lines = 0;
      probe::settleUntil(
          fixture,
          [&] {
            window.grabWindow();
            return probe::visibleItemNamed(window, QStringLiteral("confirmOrderButton")) !=
                   nullptr;
          },
          "the cart's confirm button shown");
      const QString total = expectCartWhole(window, what, &lines);
      EXPECT_GE(lines, 1) << what << " " << where();
      EXPECT_GE(total.length(), QStringLiteral("123,456,789.891").length())
          << what << " " << total.toStdString();
      expectConfirmWhole(window, title, total, what);
    }
  });
}

// An order of the customer edited from the hub's activity: its lines are the products of the
// longest names, each at a ten-digit total, the edit cart beside the catalogue (wide) or as its
// page (phone).
TEST_P(NineDigitAmountsOnThePhoneShell, TheEditCartKeepsEveryNameBesideItsTotal) {
  QObject* workspace = nullptr;
  draw(
      "MainShellCustomerHub",
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        ASSERT_NE(workspace, nullptr) << "no order could be edited";
        // The edit cart before its page opens: the catalogue's cards behind it read whole too.
        if (!compact()) {
          EXPECT_GE(expectCardsWhole(window, "edit catalogue"), 1) << where();
        }
        if (compact()) {
          QMetaObject::invokeMethod(workspace, "openCart");
          settle(fixture, window, "the edit cart's page risen, at rest", [&] {
            QQuickItem* pane = probe::cartPaneOf(window, true);
            return pane != nullptr &&
                   probe::liesWithin(probe::windowArea(window), probe::windowRect(pane));
          });
        }
        int lines = 0;
        const QString total = expectCartWhole(window, "edit cart", &lines);
        EXPECT_GE(lines, 1) << where();
        expectConfirmWhole(window, QString::fromUtf8("حفظ التعديل"), total, "edit cart");
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        // The active customer of "seeded-nine" has a confirmed order.
        probe::editAnOrder(fixture, root, "cus-0002", &workspace);
        ASSERT_NE(workspace, nullptr);
        // The rep takes the order's lines out and puts in the three products with the longest
        // names, each at a quantity whose line total runs to ten whole digits.
        const QVariantMap quantities = workspace->property("quantities").toMap();
        for (auto line = quantities.begin(); line != quantities.end(); ++line) {
          QMetaObject::invokeMethod(workspace, "setQty", Q_ARG(QString, line.key()),
                                    Q_ARG(double, 0));
        }
        std::vector<model::Product> longest(model::catalogProducts().begin(),
                                            model::catalogProducts().end());
        std::stable_sort(longest.begin(), longest.end(), [](const auto& a, const auto& b) {
          return QString::fromStdString(a.name).length() > QString::fromStdString(b.name).length();
        });
        QStringList added;
        for (const model::Product& product : longest) {
          if (product.price <= 0) continue;
          if (added.size() == 3) break;
          added << QString::fromStdString(product.productId);
          QMetaObject::invokeMethod(workspace, "setQty", Q_ARG(QString, added.back()),
                                    Q_ARG(double, std::ceil(1e9 / *product.price)));
        }
        auto* item = qobject_cast<QQuickItem*>(root);
        ASSERT_TRUE(item != nullptr && item->window() != nullptr);
        settleWindowUntil(
            fixture, *item->window(),
            [&] {
              const QVariantMap now = workspace->property("quantities").toMap();
              return std::all_of(added.begin(), added.end(),
                                 [&](const QString& id) { return now.value(id).toDouble() > 0; });
            },
            "the edited order's new lines in its cart, at rest");
      });
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, NineDigitAmountsOnThePhoneShell,
    ::testing::Values(std::pair{probe::kCompactWindow, Qt::RightToLeft},
                      std::pair{probe::kCompactWindow, Qt::LeftToRight},
                      std::pair{probe::kWideWindow, Qt::RightToLeft},
                      std::pair{probe::kWideWindow, Qt::LeftToRight}),
    [](const auto& info) {
      return std::to_string(info.param.first.width()) + "x" +
             std::to_string(info.param.first.height()) + "_" +
             probe::directionName(info.param.second);
    });

}  // namespace
}  // namespace dz::screens::nine_digit_shell_amounts
