// The checks see what they claim: the layout audit reads the text typed into a field against the
// field's fill, a text at the size the layout shrank it to, which way a chevron points against
// where it stands, every amount against what the money formatter writes in the tenant's
// currency (another currency beside a number is a slip), and a list's rows against what their
// own sheet pins over the list; it does not judge a text of which only a sliver shows. The
// measurements alone, as tables; then real screens, each drawn clean and found clean, then
// planted with one slip at a time and found: the payment amount typed in its field's fill, the
// payment's currency fitted to 6 px, the settings' back chevron fixed to one direction, the van
// manifest's total built by hand, the cart's amounts written in dollars in a "ر.ع." tenant, the
// move-all sheet's pinned button drawn over its last row (found by the audit and by the reach
// helper), the payment modal's form made unbounded in a short window, and the overdue banner's
// break put back (read off the banner as drawn).
#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "tools/screens/testing/amount_on_one_line.h"
#include "tools/screens/testing/audit_sample.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/view_kit.h"
#include "ui/testing/screen_audit.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::audit_sees_what_it_claims {
namespace {

namespace rules = ui::testing::audit_rules;
namespace fx = ui::testing;

TEST(AuditSeesWhatItClaims, MeasuresTheSizeAFittedTextIsDrawnAt) {
  constexpr int kFixed = 0;
  constexpr int kHorizontalFit = 1;
  constexpr int kVerticalFit = 2;
  constexpr int kFit = 3;
  const struct {
    const char* what;
    double nominal;
    int mode;
    QSizeF content;
    QSizeF natural;
    double drawn;
  } cases[] = {
      {"a fixed size, whatever its content", 15, kFixed, QSizeF(10, 8), QSizeF(40, 20), 15},
      {"a currency fitted to 0.4 of its width", 15, kHorizontalFit, QSizeF(16, 20), QSizeF(40, 20),
       6},
      {"a text that fits at its own size", 15, kHorizontalFit, QSizeF(40, 20), QSizeF(40, 20), 15},
      {"fitted by height alone", 20, kVerticalFit, QSizeF(80, 12), QSizeF(80, 24), 10},
      {"fitted both ways: the smaller", 20, kFit, QSizeF(60, 18), QSizeF(80, 24), 15},
      {"never larger than its font", 12, kHorizontalFit, QSizeF(50, 14), QSizeF(40, 14), 12},
      {"an empty layout keeps its font", 12, kHorizontalFit, QSizeF(0, 0), QSizeF(0, 0), 12},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(rules::drawnPixelSize(c.nominal, c.mode, c.content, c.natural), c.drawn, 0.01)
        << c.what;
  }
}

TEST(AuditSeesWhatItClaims, TellsASliverFromAText) {
  const QRectF painted(100, 100, 60, 16);
  const struct {
    const char* what;
    QRectF shown;
    bool sliver;
    QRectF drawn = QRectF(100, 100, 60, 16);
  } cases[] = {
      {"the whole text", painted, false},
      {"a pixel's height under a sheet's edge", QRectF(100, 100, 60, 1), true},
      {"two pixels' height", QRectF(100, 114, 60, 2), true},
      {"half its height", QRectF(100, 100, 60, 8), false},
      {"a pixel's width at a list's side", QRectF(159, 100, 1, 16), true},
      {"a tiny text shown whole", QRectF(10, 10, 2, 2), false, QRectF(10, 10, 2, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::showsOnlyASliver(c.shown, c.drawn), c.sliver) << c.what;
  }
}

TEST(AuditSeesWhatItClaims, JudgesAChevronByWhereItStands) {
  const QRectF bar(0, 0, 400, 56);
  const QRectF atLeft(16, 16, 22, 22);
  const QRectF atRight(362, 16, 22, 22);
  const QRectF inMiddle(189, 16, 22, 22);
  const std::optional<bool> unsaid;
  const struct {
    const char* what;
    bool pointsLeft;
    QRectF chevron;
    std::optional<bool> back;
    bool rightToLeft;
    bool fault;
  } cases[] = {
      {"a back chevron at the right end, pointing right, right to left", false, atRight, true, true,
       false},
      {"a back chevron at the left end, pointing left, left to right", true, atLeft, true, false,
       false},
      {"a back chevron fixed to point right, at the left end, left to right", false, atLeft, true,
       false, true},
      {"a back chevron at the trailing end, pointing there", true, atLeft, true, true, true},
      {"a disclosure chevron at the left end, pointing left, right to left", true, atLeft, false,
       true, false},
      {"a disclosure chevron at the right end, pointing right, left to right", false, atRight,
       false, false, false},
      {"a disclosure chevron fixed to point left, left to right", true, atRight, false, false, true},
      {"a chevron saying nothing, pointing to the end it stands at", true, atLeft, unsaid, true,
       false},
      {"a chevron saying nothing, pointing away from the end it stands at", false, atLeft, unsaid,
       false, true},
      {"a calendar's next-month chevron at the right, pointing right", false, atRight, unsaid, true,
       false},
      {"a chevron in the middle of its row, saying nothing", false, inMiddle, unsaid, true, false},
      {"a disclosure chevron in the middle of its row, pointing the wrong way", false, inMiddle,
       false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::chevronFault(c.pointsLeft, c.chevron, bar, c.back, c.rightToLeft).has_value(),
              c.fault)
        << c.what;
  }
}

TEST(AuditSeesWhatItClaims, ReadsEveryAmountAsTheMoneyFormatterWritesIt) {
  const QString shekel = QStringLiteral("₪");
  const QString omani = QStringLiteral("ر.ع.");
  const QString dirham = QStringLiteral("درهم إماراتي");
  const struct {
    const char* what;
    QString text;
    QString currency;
    int decimals;
    bool fault;
  } cases[] = {
      {"the formatter's amount", QStringLiteral("\u2066108.6 \u2068₪\u2069\u2069"), shekel, 2,
       false},
      {"a total built by hand with two fixed decimals", QStringLiteral("108.60 ₪"), shekel, 2,
       true},
      {"a whole amount with a decimal point", QStringLiteral("\u200E30.00 ₪"), shekel, 2, true},
      {"a whole amount", QStringLiteral("30 ₪"), shekel, 2, false},
      {"grouped thousands", QStringLiteral("1,234.5 ₪"), shekel, 2, false},
      {"ungrouped thousands", QStringLiteral("1234.5 ₪"), shekel, 2, true},
      {"more decimals than the tenant's", QStringLiteral("12.345 ₪"), shekel, 2, true},
      {"three decimals of a tenant that writes three", QStringLiteral("12.345 ر.ع."), omani, 3,
       false},
      {"an amount in a sentence, its stop after the currency",
       QStringLiteral("الباقي \u206612.345 \u2068ر.ع.\u2069\u2069."), omani, 3, false},
      {"a banner's amount with no-break spaces",
       QStringLiteral("عليه \u20661,234,567.891\u00A0\u2068درهم\u00A0إماراتي\u2069\u2069"), dirham,
       3, false},
      {"the currency before its number", QStringLiteral("₪ 108.6"), shekel, 2, true},
      {"two spaces between", QStringLiteral("108.6  ₪"), shekel, 2, true},
      {"no space between", QStringLiteral("108.6₪"), shekel, 2, true},
      {"a negative amount", QStringLiteral("-12.5 ₪"), shekel, 2, false},
      {"a minus sign of its own before the formatter's amount",
       QStringLiteral("\u2212\u206612.5 \u2068₪\u2069\u2069"), shekel, 2, false},
      {"Arabic-Indic digits", QStringLiteral("١٠٨٫٦ ₪"), shekel, 2, true},
      {"the currency named alone", QStringLiteral("العملة: ₪"), shekel, 2, false},
      {"a price per unit", QStringLiteral("12.5 ₪ / كرتونة"), shekel, 2, false},
      {"another currency's sign beside an amount", QStringLiteral("108.6 $"), shekel, 2, true},
      {"the formatter's amount in another currency",
       QStringLiteral("\u2066108.6 \u2068$\u2069\u2069"), omani, 3, true},
      {"the formatter's amount in a currency no list names",
       QStringLiteral("\u2066108.6 \u2068Kč\u2069\u2069"), shekel, 2, true},
      {"a sign before its number", QStringLiteral("الإجمالي: $ 12.345"), omani, 3, true},
      {"a euro sign against the number", QStringLiteral("€12"), shekel, 2, true},
      {"an ISO code", QStringLiteral("12.5 USD"), omani, 3, true},
      {"a currency abbreviated in Arabic", QStringLiteral("12.345 ر.س"), omani, 3, true},
      {"a currency named in Arabic", QStringLiteral("المتبقي 12 دينار"), shekel, 2, true},
      {"the tenant's own currency, another's name inside it",
       QStringLiteral("1,234.5 درهم إماراتي"), dirham, 3, false},
      {"that other name alone, in the long tenant", QStringLiteral("12 درهم"), dirham, 3, true},
      {"a long tenant's own currency", QStringLiteral("1,234.567 درهم إماراتي"), dirham,
       3, false},
      {"a count", QStringLiteral("12 منتجًا"), omani, 3, false},
      {"a quantity and its unit", QStringLiteral("× 3 كرتونة"), omani, 3, false},
      {"a date", QStringLiteral("2025-06-15"), omani, 3, false},
      {"a date and time", QStringLiteral("15/06/2025 10:30"), omani, 3, false},
      {"a percentage", QStringLiteral("خصم 15%"), omani, 3, false},
      {"a phone number", QStringLiteral("+972 59 123 4567"), omani, 3, false},
      {"an order number", QStringLiteral("طلب INV-0042"), omani, 3, false},
      {"a currency named alone beside no number", QStringLiteral("العملة: USD"), omani, 3,
       false},
      {"a word holding a code's letters", QStringLiteral("12 USDT"), omani, 3, false},
      {"the second of two amounts built by hand",
       QStringLiteral("\u206612.5 \u2068₪\u2069\u2069 من 30.50 ₪"), shekel, 2, true},
  };
  for (const auto& c : cases) {
    const auto fault = rules::notAsFormatted(c.text, c.currency, c.decimals);
    EXPECT_EQ(fault.has_value(), c.fault) << c.what << ": " << fault.value_or(QString()).toStdString();
  }
  const auto named = rules::notAsFormatted(QStringLiteral("108.60 ₪"), shekel, 2);
  ASSERT_TRUE(named.has_value());
  EXPECT_TRUE(named->contains(QStringLiteral("108.60 ₪")) && named->contains(QStringLiteral("108.6 ₪")))
      << named->toStdString();
}

// A list's row against an opaque part of its own sheet drawn over the list (a pinned button):
// found when scrolling the list as far as it goes leaves part of the row under it.
TEST(AuditSeesWhatItClaims, FindsARowNoScrollingBringsFromUnderAPinnedButton) {
  const QRectF viewport(0, 100, 400, 300);            // the list, 100..400
  const QRectF button(16, 340, 368, 52);              // pinned over its last 60 px
  const QRectF header(0, 100, 400, 40);               // a bar over its first 40 px
  const QRectF wholeList(0, 100, 400, 300);
  const struct {
    const char* what;
    QRectF row;
    QRectF cover;
    rules::ScrollReach reach;
    bool fault;
  } cases[] = {
      {"the last row scrolled to the end, under the button", QRectF(0, 330, 400, 40), button,
       {.up = 0}, true},
      {"the last row the list scrolls 80 px above the button", QRectF(0, 390, 400, 40), button,
       {.up = 100}, false},
      {"the last row, the list 30 px short of bringing it clear", QRectF(0, 390, 400, 40), button,
       {.up = 60}, true},
      {"a row above the button", QRectF(0, 200, 400, 40), button, {}, false},
      {"a row beside a narrow button", QRectF(0, 350, 10, 40), button, {}, false},
      {"a scroll mark pinned across a row's edge", QRectF(0, 350, 400, 40),
       QRectF(396, 300, 3, 100), {}, false},
      {"a round button pinned over a row's end", QRectF(0, 350, 400, 40),
       QRectF(330, 340, 56, 56), {}, true},
      {"the first row under a bar, the list at its start", QRectF(0, 110, 400, 40), header,
       {.down = 0}, true},
      {"the first row under a bar, its top margin scrolled in", QRectF(0, 110, 400, 40), header,
       {.down = 40}, false},
      {"a row under an overlay over the whole list", QRectF(0, 200, 400, 40), wholeList, {},
       false},
      {"a row under a button outside the list", QRectF(0, 350, 400, 40), QRectF(0, 420, 400, 40),
       {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::underPinnedCover(c.row, viewport, c.cover, c.reach).has_value(), c.fault)
        << c.what;
  }
  // What the reach tests count as shown: the list's clip less the button at its end, less the
  // bar at its start.
  EXPECT_EQ(rules::clearOfCovers(viewport, QRectF(0, 200, 400, 40), viewport, {button, header}),
            QRectF(QPointF(0, 140), QPointF(400, 340)));
  EXPECT_EQ(rules::clearOfCovers(viewport, QRectF(0, 200, 10, 40), viewport, {button}), viewport);
}

// A row's text cut to a pixel's height at the bottom of its list, the sheet's white edge drawn
// over that pixel (too thin to count as painted over it): only a sliver of it shows, and it is
// not judged against the sheet's white, which is its own colour.
TEST(AuditSeesWhatItClaims, LeavesASliverUnderASheetUnjudged) {
  const auto rowCutAt = [](int listHeight) {
    return QByteArray(
        "Flickable { x: 20; y: 20; width: 200; height: ") +
           QByteArray::number(listHeight) +
           "; contentHeight: 200; clip: true;"
           "  Rectangle { y: 20; width: 200; height: 40; color: '#333333';"
           "    Text { y: 20; text: 'أرز'; font.pixelSize: 16; color: 'white' } } }"
           "Rectangle { y: 60; width: 400; height: 200; color: 'white' }";
  };
  const auto contrastOf = [](const QStringList& findings) {
    QStringList contrast;
    for (const QString& finding : findings) {
      if (finding.startsWith(QLatin1String("contrast: "))) contrast << finding;
    }
    return contrast;
  };
  const QStringList sliver = contrastOf(audit_sample::auditOf(rowCutAt(41)));
  EXPECT_TRUE(sliver.isEmpty()) << sliver.join('\n').toStdString();
}

// ---- Real screens, each slip planted one at a time

// The audit's findings under `rule` in the window as it is drawn now.
QStringList findingsOf(QQuickWindow& window, Qt::LayoutDirection direction,
                       std::initializer_list<const char*> rulesWanted) {
  QCoreApplication::processEvents();
  const QImage drawn = window.grabWindow();
  QStringList found;
  for (const auto& finding : ui::testing::auditWindow(window, direction, drawn)) {
    for (const char* rule : rulesWanted) {
      if (finding.rule == QLatin1String(rule)) found << finding.toString();
    }
  }
  return found;
}

bool anyNames(const QStringList& findings, const QString& name) {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const QString& finding) { return finding.contains(name); });
}

// The nearest item around `item` that fills itself: the colour a field's text is typed on.
QColor fillUnder(const QQuickItem* item) {
  for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (!up->inherits("QQuickRectangle")) continue;
    const auto colour = up->property("color").value<QColor>();
    if (colour.alpha() == 255) return colour;
  }
  return QColor();
}

QQuickItem* flickableAround(QQuickItem* item) {
  for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (up->inherits("QQuickFlickable")) return up;
  }
  return nullptr;
}

using probe::Drawing;
using probe::drawingName;

class AuditSeesWhatItClaimsInThePayment : public ::testing::TestWithParam<Drawing> {};

// The payment modal, found readable; its typed amount in the field's own fill found under
// "contrast"; mended, clean; its currency fitted to 6 px found under "size".
TEST_P(AuditSeesWhatItClaimsInThePayment, FindsTheTypedAmountInItsFillAndAFittedCurrency) {
  const Drawing drawing = GetParam();
  probe::lookAt(QStringLiteral("PaymentModal"), QStringLiteral("seeded"), drawing.size,
                drawing.direction, [&](QQuickWindow& window) {
    const QStringList clean = findingsOf(window, drawing.direction, {"contrast", "size"});
    EXPECT_TRUE(clean.isEmpty()) << "as drawn:\n" << clean.join('\n').toStdString();

    QQuickItem* field = probe::visibleItemNamed(window, QStringLiteral("paymentAmount"));
    ASSERT_NE(field, nullptr);
    auto* input = field->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    ASSERT_FALSE(input->property("text").toString().isEmpty()) << "no amount typed";
    const QVariant ink = input->property("color");
    input->setProperty("color", fillUnder(input));
    const QStringList invisible = findingsOf(window, drawing.direction, {"contrast"});
    EXPECT_TRUE(anyNames(invisible, QStringLiteral("paymentAmount/TextInput")))
        << "the typed amount in its field's fill, not found in:\n"
        << invisible.join('\n').toStdString();
    input->setProperty("color", ink);
    const QStringList mended = findingsOf(window, drawing.direction, {"contrast"});
    EXPECT_TRUE(mended.isEmpty()) << "its colour back:\n" << mended.join('\n').toStdString();

    QQuickItem* currency = probe::visibleItemNamed(window, QStringLiteral("paymentCurrency"));
    ASSERT_NE(currency, nullptr);
    const double natural = currency->implicitWidth();
    currency->setProperty("minimumPixelSize", 4);
    currency->setProperty("fontSizeMode", 1);  // Text.HorizontalFit
    currency->setWidth(natural * 6 / 15.0 + 0.5);
    const QStringList small = findingsOf(window, drawing.direction, {"size"});
    EXPECT_TRUE(anyNames(small, QStringLiteral("#paymentCurrency")))
        << "the currency fitted to 6 px, not found in:\n" << small.join('\n').toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Payment, AuditSeesWhatItClaimsInThePayment,
    ::testing::Values(Drawing{probe::kWideWindow, Qt::RightToLeft},
                      Drawing{probe::kCompactWindow, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<Drawing>& info) { return drawingName(info.param); });

// The settings' back chevron, at the leading end of the bar on a phone: found pointing the way
// back in both directions; fixed to "chevronRight", found left to right (where it points away
// from the left end it stands at), and still right to left (where right is the way back).
TEST(AuditSeesWhatItClaims, FindsABackChevronThatKeepsItsDirectionWhenTheLayoutTurns) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    probe::lookAt(QStringLiteral("SettingsConsoleCategories"), probe::kCompactWindow, direction,
                  [&](QQuickWindow& window) {
      const std::string where = probe::directionName(direction);
      const QStringList clean = findingsOf(window, direction, {"chevron"});
      EXPECT_TRUE(clean.isEmpty()) << where << ", as drawn:\n" << clean.join('\n').toStdString();
      QQuickItem* chevron = probe::visibleItemNamed(window, QStringLiteral("settingsBackChevron"));
      ASSERT_NE(chevron, nullptr) << where;
      chevron->setProperty("name", QStringLiteral("chevronRight"));
      const QStringList fixed = findingsOf(window, direction, {"chevron"});
      if (direction == Qt::LeftToRight) {
        EXPECT_TRUE(anyNames(fixed, QStringLiteral("#settingsBackChevron")))
            << where << ": the fixed chevron, not found in:\n" << fixed.join('\n').toStdString();
      } else {
        EXPECT_TRUE(fixed.isEmpty()) << where << ":\n" << fixed.join('\n').toStdString();
      }
    });
  }
}

// The van manifest's rows, their totals from the money formatter: clean; a total built by hand
// ("108.60 ₪" where the formatter writes "108.6 ₪"), found under "formatted".
TEST(AuditSeesWhatItClaims, FindsATotalBuiltByHand) {
  probe::lookAt(QStringLiteral("VanManifest"), probe::kWideWindow, Qt::RightToLeft,
                [&](QQuickWindow& window) {
    const QStringList clean = findingsOf(window, Qt::RightToLeft, {"formatted"});
    EXPECT_TRUE(clean.isEmpty()) << "as drawn:\n" << clean.join('\n').toStdString();
    const auto rows = probe::visibleItemsNamed(window, [](const QString& name) {
      return name.startsWith(QLatin1String("manifestRow_"));
    });
    ASSERT_FALSE(rows.empty()) << "no manifest rows";
    const QString currency = ui::ViewKit::instance().currency();
    int planted = 0;
    for (QQuickItem* row : rows) {
      const QString shown = row->property("totalText").toString();
      const double total = row->property("total").toDouble();
      for (QQuickItem* text : row->findChildren<QQuickItem*>()) {
        if (shown.isEmpty() || text->property("text").toString() != shown) continue;
        // What `total.toFixed(2) + " " + currency` writes in QML.
        text->setProperty("text",
                          QString::number(total, 'f', 2) + QLatin1Char(' ') + currency);
        ++planted;
      }
    }
    ASSERT_GT(planted, 0) << "no total in the manifest rows";
    const QStringList built = findingsOf(window, Qt::RightToLeft, {"formatted"});
    EXPECT_TRUE(std::any_of(built.begin(), built.end(), [](const QString& finding) {
      return finding.contains(QLatin1String("manifestRow_")) &&
             finding.contains(QLatin1String("where the money formatter writes"));
    })) << "the hand-built totals, not found in:\n" << built.join('\n').toStdString();
  });
}

// The payment modal in a landscape phone's window: its buttons in the window. Its form made
// unbounded (as tall as what it holds) pushed the buttons out of the window while the kit's card
// took the height of what it held; the card is now bounded by the window and scrolls what it
// holds, so the buttons stay where the rep reaches them and the audit finds nothing of them.
TEST(AuditSeesWhatItClaims, ASheetsButtonsStayReachableInAShortWindow) {
  const QSize shortWindow(844, 390);
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    probe::lookAt(QStringLiteral("PaymentModal"), QStringLiteral("seeded"), shortWindow, direction,
                  [&](QQuickWindow& window) {
      const std::string where = probe::directionName(direction);
      // The buttons, or the footer that holds them.
      const auto buttonsFound = [](const QStringList& findings) {
        return anyNames(findings, QStringLiteral("paymentConfirm")) ||
               anyNames(findings, QStringLiteral("paymentCancel")) ||
               anyNames(findings, QStringLiteral("#paymentFooter"));
      };
      const QStringList clean =
          findingsOf(window, direction, {"outside", "unreachable", "clipped"});
      EXPECT_FALSE(buttonsFound(clean)) << where << ", as drawn:\n" << clean.join('\n').toStdString();
      QQuickItem* field = probe::visibleItemNamed(window, QStringLiteral("paymentAmount"));
      ASSERT_NE(field, nullptr) << where;
      QQuickItem* form = flickableAround(field);
      ASSERT_NE(form, nullptr) << where;
      form->setHeight(form->property("contentHeight").toDouble());
      const QStringList unbounded =
          findingsOf(window, direction, {"outside", "unreachable", "clipped"});
      EXPECT_FALSE(buttonsFound(unbounded))
          << where << ": the buttons, found out of reach in:\n"
          << unbounded.join('\n').toStdString();
    });
  }
}

// Every item of `root`'s tree, visible or not, parents before their children.
void eachItem(QQuickItem* root, const std::function<void(QQuickItem*)>& visit) {
  visit(root);
  for (QQuickItem* child : root->childItems()) eachItem(child, visit);
}

// The cart of a customer who owes over the tenant writing "ر.ع." with three decimals, as the
// shell shows it (beside the catalogue, or its page on a phone): its amounts read as the money
// formatter writes them, found clean; each written in dollars instead (the line prices' currency
// drawn apart, the totals' texts, the confirm button's label), found under "formatted", naming
// another currency than the tenant's.
TEST(AuditSeesWhatItClaims, ACartAmountInAnotherCurrency) {
  for (const Drawing drawing : {Drawing{probe::kWideWindow, Qt::RightToLeft},
                                Drawing{probe::kCompactWindow, Qt::LeftToRight}}) {
    probe::lookAt(
        QStringLiteral("MainShellCart"), QStringLiteral("seeded-omr"), drawing.size,
        drawing.direction, [&](QQuickWindow& window) {
          const std::string where = drawingName(drawing);
          const QString tenant = ui::ViewKit::instance().currency();
          ASSERT_EQ(tenant, QString::fromUtf8(fx::kArabicCurrency)) << where;
          QQuickItem* pane = nullptr;
          for (QQuickItem* shown : probe::visibleItemsNamed(
                   window, [](const QString& name) { return name == QLatin1String("cartPane"); })) {
            if (probe::liesWithin(probe::windowArea(window), probe::windowRect(shown))) {
              pane = shown;
            }
          }
          ASSERT_NE(pane, nullptr) << where << ": no cart shows";
          const QStringList clean = findingsOf(window, drawing.direction, {"formatted", "amount"});
          EXPECT_TRUE(clean.isEmpty())
              << where << ", as drawn:\n" << clean.join('\n').toStdString();

          const QString dollar = QStringLiteral("$");
          int planted = 0;
          eachItem(pane, [&](QQuickItem* item) {
            const QVariant currency = item->property("currency");
            if (item->property("number").isValid() && currency.isValid()) {
              if (currency.toString() == tenant) {
                item->setProperty("currency", dollar);  // a StyledMoney's
                ++planted;
              }
              return;
            }
            const QVariant text = item->property("text");
            if (text.metaType() != QMetaType::fromType<QString>()) return;
            if (!text.toString().contains(tenant)) return;
            item->setProperty("text", QString(text.toString()).replace(tenant, dollar));
            ++planted;
          });
          ASSERT_GT(planted, 2) << where << ": no amount of the cart in the tenant's currency";
          const QStringList found = findingsOf(window, drawing.direction, {"formatted"});
          const auto foundIn = [&](const char* name) {
            return std::any_of(found.begin(), found.end(), [&](const QString& finding) {
              return finding.contains(QLatin1String(name)) &&
                     finding.contains(QLatin1String("another currency"));
            });
          };
          EXPECT_TRUE(foundIn("confirmOrderLabel"))
              << where << ": the confirm button's total in dollars, not found in:\n"
              << found.join('\n').toStdString();
          EXPECT_TRUE(foundIn("linePriceText") || foundIn("lineOwnPrice"))
              << where << ": a line's price in dollars, not found in:\n"
              << found.join('\n').toStdString();
        });
  }
}

// The text of `list` drawn lowest in its content: the last row the rep reads there.
QQuickItem* lastTextOf(QQuickItem* list) {
  QQuickItem* last = nullptr;
  double lowest = -1e9;
  eachItem(list, [&](QQuickItem* item) {
    if (!item->isVisible() || !item->inherits("QQuickText")) return;
    if (item->property("text").toString().trimmed().isEmpty()) return;
    const double bottom = probe::windowRect(item).bottom();
    if (bottom > lowest) {
      lowest = bottom;
      last = item;
    }
  });
  return last;
}

// The move-all sheet in the shell at its real size in a phone held sideways (844x390): found
// clean at rest; its last row (the note) reached whole by the wheel, the rows scrolled above the
// pinned button as far as they go, and found clean so. The button's footer then drawn 80 px up
// over the rows' list, the list as the rep left it: the note found under "covered" (no scrolling
// brings it out from under the button), and the wheel never brings it whole.
TEST(AuditSeesWhatItClaims, APinnedButtonOverItsSheetsLastRow) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    probe::lookAtWithFixture(
        QStringLiteral("MainShellMoveAllSheet"), QStringLiteral("seeded"), QSize(844, 390),
        direction, [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
          const std::string where = probe::directionName(direction);
          QQuickItem* button = probe::visibleItemNamed(window, QStringLiteral("moveAllButton"));
          QQuickItem* target = probe::visibleItemNamed(window, QStringLiteral("moveAllTarget"));
          ASSERT_TRUE(button != nullptr && target != nullptr) << where << ": the sheet is not up";
          // The list that scrolls the sheet's rows above its button.
          QQuickItem* rows = flickableAround(target);
          ASSERT_NE(rows, nullptr) << where;
          QQuickItem* note = lastTextOf(rows);
          ASSERT_NE(note, nullptr) << where;
          const QString notePath = fx::auditPath(note);

          const QStringList atRest = findingsOf(window, direction, {"covered"});
          EXPECT_TRUE(atRest.isEmpty())
              << where << ", as drawn:\n" << atRest.join('\n').toStdString();
          std::string why;
          EXPECT_TRUE(probe::reachByWheel(window, fixture, [&] { return note; }, &why))
              << where << ": " << why;
          const QStringList scrolled = findingsOf(window, direction, {"covered"});
          EXPECT_TRUE(scrolled.isEmpty())
              << where << ", scrolled to the note:\n" << scrolled.join('\n').toStdString();

          // The footer that pins the button, drawn 80 px up over the rows' list (its place in
          // the sheet's layout unchanged).
          QQuickItem* footer = button->parentItem();
          QQmlComponent raise(qmlEngine(footer));
          raise.setData("import QtQuick\nTranslate { y: -80 }", QUrl());
          QObject* up = raise.create(qmlContext(footer));
          ASSERT_NE(up, nullptr) << raise.errorString().toStdString();
          up->setParent(footer);
          QQmlListReference(footer, "transform").append(up);
          const QStringList covered = findingsOf(window, direction, {"covered"});
          EXPECT_TRUE(anyNames(covered, notePath))
              << where << ": the note under the pinned button, not found in:\n"
              << covered.join('\n').toStdString();
          why.clear();
          EXPECT_FALSE(probe::reachByWheel(window, fixture, [&] { return note; }, &why))
              << where << ": the note counted whole under the pinned button";
        });
  }
}

// The overdue banner under a tenant of a three-word currency, as the shell draws it: its amount
// stands whole on one drawn line; with the break put back (a plain no-break space in styled
// text, which Qt's styled text reads as a space a line may end at), the drawn banner breaks the
// amount, and the reading says so.
TEST(AuditSeesWhatItClaims, FindsTheBannersAmountBrokenWhenItsBreakIsPutBack) {
  for (const Drawing drawing : {Drawing{probe::kWideWindow, Qt::RightToLeft},
                                Drawing{QSize(844, 390), Qt::LeftToRight}}) {
    probe::lookAtWithFixture(
      QStringLiteral("MainShellCart"), QStringLiteral("seeded-nine"), drawing.size,
      drawing.direction, [&](QQuickWindow& window, fx::ScreenFixture& used) {
        QQuickItem* text = probe::overdueTextShownWhole(window, used);
        ASSERT_NE(text, nullptr) << "no overdue banner";
        const auto whole = probe::amountBrokenAcrossLines(text, window.grabWindow());
        EXPECT_FALSE(whole.has_value()) << whole.value_or(QString()).toStdString();
        QString styled = text->property("text").toString();
        ASSERT_TRUE(styled.contains(QLatin1String("&nbsp;"))) << styled.toStdString();
        styled.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
        text->setProperty("text", styled);
        QCoreApplication::processEvents();
        const auto broken = probe::amountBrokenAcrossLines(text, window.grabWindow());
        EXPECT_TRUE(broken.has_value())
            << drawingName(drawing) << ": the banner with its break put back read whole";
      });
  }
}

}  // namespace
}  // namespace dz::screens::audit_sees_what_it_claims
