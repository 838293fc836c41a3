// Nine-digit amounts read whole on the phone and the wide window, in both directions, over the
// "seeded-nine" fixture (a currency of three words, three decimals, nine-digit prices; the
// active customer bought for 123,456,789.891 and owes 65,399,984.455): the customer hub's debt
// line and its status, the overview's figure tiles and ageing cells, the lines of an opened order
// in the feed, and the payment modal's amount field and confirm button. Each figure and label is
// drawn whole inside its control and the window, no figure is drawn smaller than its unit, and a
// wrapped name breaks only between its words.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/number_format.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/reading_whole.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_audit.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::nine_digit_amounts {
namespace {

namespace fx = ui::testing;

const bool kWebEngineReady = (useSoftwareRendering(), true);

const QString kFixture = QStringLiteral("seeded-nine");
const QString kCurrency = QString::fromUtf8(fx::kNineCurrency);

using Arrange = std::function<void(fx::ScreenFixture&, QObject*)>;
using Look = std::function<void(QQuickWindow&, fx::ScreenFixture&)>;

QString figure(double value) {
  return QString::fromStdString(model::formatNumber(value, fx::kNineDecimals));
}

// An amount of the tenant as it reads whole: the number, one space, the currency.
QString amountDrawn(double value) {
  return figure(value) + QLatin1Char(' ') + probe::currencyDrawn(kCurrency);
}

// What a Text draws of its text: a styled text's tags left out and its entities read ("&nbsp;"
// a no-break space), a plain text as it stands.
QString drawnContent(const QQuickItem* text) {
  const QString source = text->property("text").toString();
  const int format = text->property("textFormat").toInt();
  const bool styled = format == 1 /* RichText */ || format == 4 /* StyledText */ ||
                      (format == 2 /* AutoText */ && Qt::mightBeRichText(source));
  if (!styled) return source;
  QTextDocument document;
  document.setHtml(source);
  return document.toRawText();
}

// The logical lines a wrapping Text lays its text out in, as the Text does: its font and wrap
// mode, the width inside its padding.
QStringList linesOf(const QQuickItem* text) {
  const QString content = drawnContent(text);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapMode(text->property("wrapMode").toInt()));
  QTextLayout layout(content, text->property("font").value<QFont>());
  layout.setTextOption(option);
  const double width = text->width() - text->property("leftPadding").toDouble() -
                       text->property("rightPadding").toDouble();
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << content.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

// The last (or first) character of `text` that is drawn: direction marks and isolates are not.
QChar drawnEnd(const QString& text, bool last) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(last ? text.size() - 1 - i : i);
    if (c.category() != QChar::Other_Format) return c;
  }
  return QChar();
}

// Every place where a wrapping Text under `root` breaks a line inside a word: the letters on
// both sides of the break, as "معدن" | "ية".
QStringList wordBreakFaults(const QQuickItem* root) {
  QStringList faults;
  for (const QQuickItem* text : probe::textsUnder(root)) {
    if (text->property("wrapMode").toInt() == QTextOption::NoWrap) continue;
    const QStringList lines = linesOf(text);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      if (drawnEnd(lines[i - 1], true).isLetterOrNumber() &&
          drawnEnd(lines[i], false).isLetterOrNumber()) {
        faults << probe::describe(text) + QLatin1String(" breaks \"") +
                      text->property("text").toString() + QLatin1String("\" inside a word: \"") +
                      lines[i - 1] + QLatin1String("\" | \"") + lines[i] + QLatin1Char('"');
      }
    }
  }
  return faults;
}

// The digits of a number as written, in order (the field writes it in the device's locale).
std::string digitsOf(const QString& text) {
  std::string digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += char('0' + c.digitValue());
  }
  return digits;
}

// Every visible item named `name` under `root` (itself included).
std::vector<QQuickItem*> itemsNamedUnder(QQuickItem* root, const QString& name) {
  std::vector<QQuickItem*> found;
  std::deque<QQuickItem*> pending{root};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible()) continue;
    if (item->objectName() == name) found.push_back(item);
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return found;
}

int pixelSize(const QQuickItem* item) { return item->property("font").value<QFont>().pixelSize(); }

// A figure drawn smaller than its unit under `root`: a figure tile's or ageing cell's value
// against its unit, the kit's two-style amount's number against its currency.
QStringList undersizedFigures(QQuickItem* root) {
  QStringList faults;
  const auto compare = [&](const QQuickItem* number, const QQuickItem* unit) {
    if (number == nullptr || unit == nullptr) return;
    if (pixelSize(number) < pixelSize(unit)) {
      faults << QStringLiteral("\"%1\" is drawn at %2 px beside its unit at %3 px")
                    .arg(number->property("text").toString())
                    .arg(pixelSize(number))
                    .arg(pixelSize(unit));
    }
  };
  for (QQuickItem* value : itemsNamedUnder(root, QStringLiteral("figureValue"))) {
    compare(value, probe::namedUnder(value->parentItem(), QStringLiteral("figureUnit")));
  }
  for (QQuickItem* number : itemsNamedUnder(root, QStringLiteral("moneyNumber"))) {
    compare(number, probe::namedUnder(number->parentItem(), QStringLiteral("moneyCurrency")));
  }
  return faults;
}

// What the layout audit finds in the window under an item named `under`.
QStringList auditFaults(QQuickWindow& window, Qt::LayoutDirection direction, const char* under) {
  QStringList found;
  for (const auto& finding : fx::auditWindow(window, direction)) {
    if (finding.path.contains(QLatin1String(under))) found << finding.toString();
  }
  return found;
}

// Lets a tap or a scroll reach the window until nothing moves, and lays the window out again.
void settle(fx::ScreenFixture& fixture, QQuickWindow& window, std::string_view what) {
  settleWindow(fixture, window, what);
  window.grabWindow();
}

// The vertical Flickable around `item`.
QQuickItem* flickableAround(QQuickItem* item) {
  for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
    if (up->inherits("QQuickFlickable")) return up;
  }
  return nullptr;
}

// The summary row of the feed's first order under `root` (the feed lists payments among them).
QString firstOrderSummary(QObject* root) {
  static const QRegularExpression kSummary(QStringLiteral("^orderEntry_(\\d+)_summary$"));
  int first = -1;
  auto* screen = qobject_cast<QQuickItem*>(root);
  if (screen == nullptr || screen->window() == nullptr) return {};
  // Delegates hang in the item tree, not always in the object tree.
  for (const QQuickItem* item : probe::visibleItemsNamed(*screen->window(), [](const QString& n) {
         return kSummary.match(n).hasMatch();
       })) {
    const int index = kSummary.match(item->objectName()).captured(1).toInt();
    if (first < 0 || index < first) first = index;
  }
  return QStringLiteral("orderEntry_%1_summary").arg(first);
}

using probe::Drawing;
using probe::drawingName;

class NineDigitAmountsOnThePhone : public ::testing::TestWithParam<Drawing> {
 protected:
  std::string where() const { return drawingName(GetParam()); }

  void draw(const char* screen, const Look& look, const Arrange& extra = {}) {
    probe::lookAtWithFixture(QString::fromLatin1(screen), kFixture, GetParam().size,
                             GetParam().direction, look, extra);
  }

  void expectNone(const QStringList& faults, const std::string& what) {
    EXPECT_TRUE(faults.isEmpty()) << what << " " << where() << ":\n"
                                  << faults.join('\n').toStdString();
  }

  QQuickItem* named(QQuickWindow& window, const char* name) {
    QQuickItem* item = probe::visibleItemNamed(window, QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name << " " << where();
    return item;
  }

  // A figure tile or ageing cell: its value whole (the figure, and the currency when it has a
  // unit), inside the cell's padding and the window, never below its unit's size.
  void expectFigureWhole(QQuickWindow& window, QQuickItem* cell, QQuickItem* value,
                         const QString& figureText, bool withUnit, double padding,
                         const std::string& what) {
    const QString drawn = fx::drawnLeftToRight(value);
    expectNone(probe::wholeFaults(value, figureText), what);
    if (withUnit) {
      EXPECT_TRUE(drawn.contains(probe::currencyDrawn(kCurrency)))
          << what << " " << where() << ": " << drawn.toStdString();
    }
    expectNone(probe::placeFaults(value, cell, padding), what);
    expectNone(undersizedFigures(value), what);
    EXPECT_TRUE(probe::liesWithin(QRectF(QPointF(0, 0), window.size()),
                                  probe::paintedRectOfTexts(value)))
        << what << " out of the window " << where();
  }

  // The payment modal as the rep sees it after tapping the first quick amount: the field shows
  // `balance` from its first digit to its last at no less than its currency's size, and the
  // confirm button holds its label and the amount whole, inside the modal's card.
  void expectPaymentWhole(QQuickWindow& window, double balance) {
    QQuickItem* field = named(window, "paymentAmount");
    QQuickItem* currency = named(window, "paymentCurrency");
    QQuickItem* confirm = named(window, "paymentConfirm");
    QQuickItem* card = named(window, "modalCard");
    if (!field || !currency || !confirm || !card) return;
    auto* input = qvariant_cast<QQuickItem*>(field->property("input"));
    ASSERT_NE(input, nullptr);
    const QString shown = input->property("text").toString();
    EXPECT_EQ(digitsOf(shown), digitsOf(figure(balance))) << shown.toStdString() << " " << where();
    for (const int position : {0, int(shown.size())}) {
      QRectF at;
      QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                Q_ARG(int, position));
      EXPECT_GE(at.left(), -0.5) << "position " << position << " of \"" << shown.toStdString()
                                 << "\" is scrolled out, " << where();
      EXPECT_LE(at.left(), input->width() + 0.5)
          << "position " << position << " of \"" << shown.toStdString() << "\" is scrolled out, "
          << where();
    }
    EXPECT_GE(pixelSize(input), pixelSize(currency)) << where();
    expectNone(probe::wholeFaults(currency, probe::currencyDrawn(kCurrency)), "currency");

    expectNone(probe::wholeFaults(confirm, amountDrawn(balance)), "confirm button");
    expectNone(probe::placeFaults(confirm, confirm, 8), "confirm label");
    expectNone(probe::amountReadingFaults(confirm, kCurrency, QStringLiteral("confirm")),
               "confirm button");
    expectNone(wordBreakFaults(confirm), "confirm button");
    QQuickItem* cancel = named(window, "paymentCancel");
    for (QQuickItem* button : {confirm, cancel}) {
      if (button == nullptr) continue;
      EXPECT_TRUE(probe::liesWithin(probe::windowRect(card), probe::windowRect(button)))
          << probe::describe(button).toStdString() << " out of the card " << where();
    }
    EXPECT_TRUE(probe::liesWithin(QRectF(QPointF(0, 0), window.size()), probe::windowRect(card)))
        << where();
    if (cancel) {
      EXPECT_FALSE(probe::overlaps(confirm, cancel)) << where();
    }
  }
};

// The hub in the shell: the debt line and its status inside the header, the figure tiles, and,
// once the rep has scrolled the overview to its end, the ageing cells.
TEST_P(NineDigitAmountsOnThePhone, TheHubsDebtFiguresAndAgeingReadWhole) {
  draw("MainShellCustomerHub", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    QQuickItem* header = named(window, "hubHeaderCard");
    QQuickItem* amount = named(window, "hubDebtAmount");
    QQuickItem* status = named(window, "hubDebtStatus");
    if (!header || !amount || !status) return;
    expectNone(probe::wholeFaults(amount, amountDrawn(fx::kNineBalance)), "debt");
    expectNone(probe::placeFaults(amount, header, 16, {status}), "debt");
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("مستحقّة عليه"));
    expectNone(probe::wholeFaults(status, QString()), "debt status");
    expectNone(probe::placeFaults(status, header, 16, {amount}), "debt status");

    const QString purchases = figure(fx::kNineDebt);
    const QString wanted[] = {QStringLiteral("1"), purchases, purchases};
    for (int i = 0; i < 3; ++i) {
      QQuickItem* tile = named(window, ("overviewFigure" + std::to_string(i)).c_str());
      if (tile == nullptr) continue;
      QQuickItem* value = probe::namedUnder(tile, QStringLiteral("overviewFigureValue"));
      ASSERT_NE(value, nullptr);
      expectFigureWhole(window, tile, value, wanted[i], i > 0, 16,
                        "figure " + std::to_string(i));
    }

    // The rep scrolls to the ageing: the whole debt is current.
    QQuickItem* ageing = named(window, "overviewAgeing");
    if (ageing == nullptr) return;
    QQuickItem* page = flickableAround(ageing);
    ASSERT_NE(page, nullptr);
    page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() -
                                                    page->height()));
    settle(fixture, window, "the hub scrolled to its ageing, at rest");
    const QString ageingWanted[] = {figure(fx::kNineBalance), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("0")};
    for (int i = 0; i < 4; ++i) {
      QQuickItem* cell = named(window, ("overviewAgeing" + std::to_string(i)).c_str());
      if (cell == nullptr) continue;
      QQuickItem* value = probe::namedUnder(cell, QStringLiteral("overviewAgeingValue"));
      ASSERT_NE(value, nullptr);
      expectFigureWhole(window, cell, value, ageingWanted[i], true, 14,
                        "ageing " + std::to_string(i));
    }
    expectNone(wordBreakFaults(window.contentItem()), "hub");
    expectNone(auditFaults(window, GetParam().direction, "customerHub"), "hub");
  });
}

// The lines of an opened order: each name broken only between its words, the quantity, price and
// amount whole inside the line and clear of the name; the totals whole. In the feed of a customer
// with many orders (the newest opened), and in the hub of the shell, where the rep opens the
// activity tab and then the order.
TEST_P(NineDigitAmountsOnThePhone, AnOpenedOrdersNamesBreakBetweenWords) {
  struct Case {
    const char* screen;
    Arrange open;
  };
  const Case cases[] = {
      {"ActivityFeed", {}},
      {"MainShellCustomerHub",
       [](fx::ScreenFixture& fixture, QObject* root) {
         tapNamed(fixture, root, QStringLiteral("hubTab_activity"));
         // The feed lists its orders in its own time.
         probe::settleUntil(
             fixture, [&] { return firstOrderSummary(root) != QLatin1String("orderEntry_-1_summary"); },
             "an order's summary in the hub's activity");
         tapNamed(fixture, root, firstOrderSummary(root));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    draw(
        c.screen,
        [&](QQuickWindow& window, fx::ScreenFixture&) {
          const auto names = probe::visibleItemsNamed(
              window, [](const QString& name) { return name == QLatin1String("orderLineName"); });
          ASSERT_FALSE(names.empty()) << "no opened order " << where();
          for (QQuickItem* name : names) {
            QQuickItem* line = name;
            while (line != nullptr && !line->property("stacked").isValid()) line = line->parentItem();
            ASSERT_NE(line, nullptr);
            QQuickItem* qtyPrice = probe::namedUnder(line, QStringLiteral("orderLineQtyPrice"));
            QQuickItem* amount = probe::namedUnder(line, QStringLiteral("orderLineAmount"));
            ASSERT_NE(qtyPrice, nullptr);
            ASSERT_NE(amount, nullptr);
            expectNone(wordBreakFaults(name), "line name");
            expectNone(probe::wholeFaults(name, QString()), "line name");
            expectNone(probe::placeFaults(name, line, 0, {qtyPrice, amount}), "line name");
            for (QQuickItem* figures : {qtyPrice, amount}) {
              expectNone(probe::wholeFaults(figures, QString()), "line figures");
              expectNone(probe::placeFaults(figures, line, 0), "line figures");
            }
            EXPECT_TRUE(fx::drawnLeftToRight(amount).contains(QLatin1String(",")))
                << fx::drawnLeftToRight(amount).toStdString();
          }
          // The totals in view (a long order's lie further down the feed).
          int totals = 0;
          for (QQuickItem* total : probe::visibleItemsNamed(window, [](const QString& name) {
                 return name == QLatin1String("totalAmount");
               })) {
            if (!probe::liesWithin(QRectF(QPointF(0, 0), window.size()),
                                   probe::windowRect(total))) {
              continue;
            }
            ++totals;
            expectNone(probe::wholeFaults(total, QString()), "total");
            expectNone(probe::amountReadingFaults(total, kCurrency, QStringLiteral("total")),
                       "total");
            expectNone(undersizedFigures(total), "total");
          }
          EXPECT_GT(totals, 0) << "no total in view " << where();
          expectNone(wordBreakFaults(window.contentItem()), "opened order");
          expectNone(auditFaults(window, GetParam().direction, "orderEntry_"), "opened order");
        },
        c.open);
  }
}

// The rep taps the first quick amount: on the payment modal of the customer who owes
// 653,999,984.455, and through the hub's "دفعة" in the shell for the customer who owes
// 65,399,984.455.
TEST_P(NineDigitAmountsOnThePhone, ThePaymentFieldShowsItsFirstDigitAndTheButtonItsLabel) {
  struct Case {
    const char* screen;
    Arrange open;
  };
  const Case cases[] = {
      {"PaymentModal", {}},
      {"MainShellCustomerHub",
       [](fx::ScreenFixture& fixture, QObject* root) {
         tapNamed(fixture, root, QStringLiteral("hubPay"));
         tapNamed(fixture, root, QStringLiteral("paymentChip0"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    draw(
        c.screen,
        [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
          const auto shop = fixture.app().activeShop();
          ASSERT_TRUE(shop);
          expectPaymentWhole(window, fixture.app().balance(shop->id).value());
          if (c.open) {
            EXPECT_NEAR(fixture.app().balance(shop->id).value(), fx::kNineBalance, 0.0005);
          }
          expectNone(wordBreakFaults(window.contentItem()), "payment modal");
          expectNone(auditFaults(window, GetParam().direction, "modalCard"), "payment modal");
        },
        c.open);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, NineDigitAmountsOnThePhone,
    ::testing::Values(Drawing{probe::kCompactWindow, Qt::RightToLeft},
                      Drawing{probe::kCompactWindow, Qt::LeftToRight},
                      Drawing{probe::kWideWindow, Qt::RightToLeft},
                      Drawing{probe::kWideWindow, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<Drawing>& info) { return drawingName(info.param); });

}  // namespace
}  // namespace dz::screens::nine_digit_amounts
