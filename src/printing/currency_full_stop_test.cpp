// A currency written in Arabic letters that ends in a full stop ("ل.ل."), on paper: every place
// that draws it (the line amounts in the monospaced face, beside their numbers or under them,
// the rows' discounts, the subtotal, discount and total in the sans face) draws its glyphs in the
// one order the currency has when it stands alone in a paragraph of its own direction: the stop
// at its left end, never beside the number. Thermal receipt and A4 page alike, and in a room
// narrow enough for the currency to come down in size.
#include <algorithm>
#include <vector>

#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include "printing/a4_page_view.h"
#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"

// A namespace of its own: the folder's tests are built as one unit.
namespace dz::printing::currency_full_stop {
namespace {

// "ل.ل."
const char* const kCurrency = "\u0644.\u0644.";

// The characters of `text` as laid out in one line of paragraph direction `direction` (as the
// display list paints a run), read from left to right by where their glyphs stand.
QString drawnLeftToRight(const QString& text, const QFont& font,
                         Qt::LayoutDirection direction) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  std::vector<std::pair<double, QChar>> placed;
  for (int i = 0; i < text.size(); ++i) {
    double left = 1e9;
    for (const QGlyphRun& run : line.glyphRuns(i, 1)) {
      for (const QPointF& position : run.positions()) left = std::min(left, position.x());
    }
    if (left < 1e9) placed.emplace_back(left, text.at(i));
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QString read;
  for (const auto& [x, c] : placed) read += c;
  return read;
}

ReceiptData receipt() {
  ReceiptData data;
  data.workspaceName = "متجر الأرز";
  data.shopName = "بقالة الجبل";
  data.repName = "سامي";
  data.dateText = "2026-03-01";
  data.currency = kCurrency;
  // A short amount, whose currency stands beside its number, and seven-digit ones, whose
  // currency goes under the number or comes down in size.
  data.lines = {receiptLine("خبز", "", 1500, 2),
                receiptLine("زيت زيتون", "تنكة", 1750000.5, 3, 25000)};
  for (const ReceiptLine& line : data.lines) data.subtotal += line.lineTotal;
  data.discount = 25000;
  data.total = data.subtotal - data.discount;
  data.footer = "شكراً لتعاملكم معنا";
  return data;
}

model::TenantSettings settings() {
  model::TenantSettings tenant;
  tenant.currency = kCurrency;
  tenant.currencyDecimals = 2;
  tenant.localeIdentifier = "ar_LB";
  return tenant;
}

// Every run of the currency in `list` draws it as `whole`; returns how many there are.
int expectCurrencyDrawnWhole(const DisplayList& list, const QString& whole, const char* where) {
  int seen = 0;
  for (const TextRun* run : textRuns(list)) {
    if (run->text != qs(kCurrency)) continue;
    ++seen;
    EXPECT_EQ(drawnLeftToRight(run->text, run->font, run->direction), whole)
        << where << ": the currency at " << run->box.x() << ", " << run->box.y();
  }
  return seen;
}

TEST(CurrencyWithAFullStop, PaperDrawsItWholeWhereverItStands) {
  const QString currency = qs(kCurrency);
  // How it reads alone, in a paragraph of its own direction: the stop at the left end.
  const QString whole = drawnLeftToRight(currency, receiptFont(ReceiptTypeface::sans, 24,
                                                               QFont::Normal),
                                         Qt::RightToLeft);
  ASSERT_EQ(whole, QString::fromUtf8(".\u0644.\u0644"));
  // The same in the monospaced face, which has no Arabic letters of its own.
  ASSERT_EQ(drawnLeftToRight(currency, receiptFont(ReceiptTypeface::mono, 24, QFont::Normal),
                             Qt::RightToLeft),
            whole);

  const ReceiptData data = receipt();
  const model::TenantSettings tenant = settings();
  // Prices and totals of the lines, the row discount, subtotal, discount and total.
  constexpr int kAmounts = 2 * 2 + 1 + 3;
  EXPECT_EQ(expectCurrencyDrawnWhole(ReceiptView{data}.layout(kThermalReceiptWidth, tenant),
                                     whole, "thermal"),
            kAmounts);
  ReceiptA4PageView page;
  page.data = data;
  page.rows = data.lines;
  EXPECT_EQ(expectCurrencyDrawnWhole(page.layout(tenant), whole, "A4"), kAmounts);

  // In a room so narrow that the amount comes down in size, beside its number or under it.
  for (const double room : {1e9, 120.0, 40.0}) {
    const AmountText amount(receiptAmountParts(-1750000.5, tenant, kCurrency),
                            receiptFont(ReceiptTypeface::mono, 24, QFont::Normal), black(), room);
    DisplayList list;
    amount.place(list, QPointF(0, 0));
    EXPECT_EQ(expectCurrencyDrawnWhole(list, whole, "amount"), 1) << room;
  }
}

}  // namespace
}  // namespace dz::printing::currency_full_stop
