// Amounts on paper under a tenant whose currency is written in Arabic letters ("ر.ع.", three
// decimals): on the thermal receipt and the A4 page every amount is drawn whole and in order,
// the number at the left, one space, then the currency with its full stops where the tenant
// wrote them. The order is checked as the painter lays the runs out, not only in the texts.
#include <algorithm>
#include <vector>

#include <QFontMetricsF>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "printing/a4_page_view.h"
#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"

namespace dz::printing {
namespace {

// The x of the cursor before each character of `run` and after its last one, in logical order,
// as the painter lays the run out: in the run's font and direction, on one line.
std::vector<double> cursorPositions(const TextRun& run) {
  QTextLayout layout(run.text, run.font);
  QTextOption option;
  option.setTextDirection(run.direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  std::vector<double> positions;
  for (int i = 0; i <= run.text.size(); ++i) positions.push_back(line.cursorToX(i));
  return positions;
}

// Whether the run's characters stand one after the other in reading order: from left to right
// in a left-to-right run, from right to left in a right-to-left one. "ر.ع." drawn so has its last
// full stop at its left end; drawn as a left-to-right text, that stop would jump to the right.
bool drawnInReadingOrder(const TextRun& run) {
  const std::vector<double> x = cursorPositions(run);
  for (std::size_t i = 1; i < x.size(); ++i) {
    const bool onward = run.direction == Qt::LeftToRight ? x[i] > x[i - 1] : x[i] < x[i - 1];
    if (!onward) return false;
  }
  return true;
}

class AmountsReadWholeOnPaper : public ::testing::Test {
 protected:
  AmountsReadWholeOnPaper() {
    settings.currency = kArabicLetterCurrency;
    settings.currencyDecimals = kArabicLetterDecimals;
  }

  // Every amount of the receipt found whole and in order in `list`; nothing left of the
  // directional isolates that screen texts carry.
  void expectAmountsWhole(const DisplayList& list, const char* where) {
    const QString currency = QString::fromUtf8(kArabicLetterCurrency);
    for (const QString& number : arabicCurrencyReceiptAmounts()) {
      const DrawnAmount amount = findAmount(list, number, currency);
      ASSERT_TRUE(amount) << where << ": " << number.toStdString();
      EXPECT_EQ(amount.number->direction, Qt::LeftToRight) << where;
      EXPECT_EQ(amount.currency->direction, Qt::RightToLeft) << where;
      EXPECT_TRUE(drawnInReadingOrder(*amount.number)) << where << ": " << number.toStdString();
      EXPECT_TRUE(drawnInReadingOrder(*amount.currency)) << where << ": " << number.toStdString();
    }
    for (const TextRun* run : textRuns(list)) {
      for (const QChar c : run->text) {
        EXPECT_FALSE(c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
            << where << ": " << run->text.toStdString();
      }
    }
  }

  model::TenantSettings settings;
};

TEST_F(AmountsReadWholeOnPaper, ThermalReceiptAndA4PageDrawEachAmountWholeAndInOrder) {
  const ReceiptData data = arabicCurrencyReceipt();
  expectAmountsWhole(ReceiptView{data}.layout(kThermalReceiptWidth, settings), "thermal");
  ReceiptA4PageView page;
  page.data = data;
  page.rows = data.lines;
  expectAmountsWhole(page.layout(settings), "A4");
}

TEST_F(AmountsReadWholeOnPaper, TheCurrencyGivenTheNumbersDirectionWouldLoseItsOrder) {
  // What the check above guards against: the same currency shaped as part of a left-to-right
  // text moves its last full stop to the wrong end (".ر.ع" read from the right).
  const AmountParts parts = receiptAmountParts(12.345, settings, kArabicLetterCurrency);
  TextRun currency{parts.currency, receiptFont(ReceiptTypeface::sans, 25, QFont::Medium), {},
                   parts.currencyDirection};
  EXPECT_TRUE(drawnInReadingOrder(currency));
  currency.direction = Qt::LeftToRight;
  EXPECT_FALSE(drawnInReadingOrder(currency));
}

TEST_F(AmountsReadWholeOnPaper, ACurrencyTooWideForItsColumnGoesUnderItsNumber) {
  // A column with room for the number alone: the number stays whole on its line and the
  // currency takes the next one at the same left edge.
  const AmountParts parts = receiptAmountParts(1234567.891, settings, kArabicLetterCurrency);
  const QFont font = receiptFont(ReceiptTypeface::mono, 24, QFont::Normal);
  const double numberWidth = QFontMetricsF(font).horizontalAdvance(parts.number);
  const AmountText amount(parts, font, black(), numberWidth + 4);
  DisplayList list;
  amount.place(list, QPointF(10, 20));
  const auto runs = textRuns(list);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->text, "1,234,567.891");
  EXPECT_EQ(runs[1]->text, QString::fromUtf8(kArabicLetterCurrency));
  EXPECT_EQ(runs[0]->box.left(), 10);
  EXPECT_EQ(runs[1]->box.left(), 10);
  EXPECT_GT(runs[1]->box.top(), runs[0]->box.bottom() - 1);
  EXPECT_NEAR(amount.height(), runs[1]->box.bottom() - 20, 1e-6);
}

}  // namespace
}  // namespace dz::printing
