// Receipts under a tenant whose amounts run long: a currency of two words, three decimals and
// seven-digit prices. Every piece of the thermal receipt stays inside the paper's printable
// column and clear of every other piece; product names break between words only; an amount too
// wide for its place puts its currency under its number. The A4 page's totals keep their labels
// whole the same way.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "model/number_format.h"
#include "printing/a4_page_view.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "printing/thermal_render.h"

namespace dz::printing {
namespace {

// "درهم إماراتي"
const char* const kTwoWordCurrency = "\u062F\u0631\u0647\u0645 \u0625\u0645\u0627\u0631\u0627\u062A\u064A";
constexpr double kSidePadding = 28;  // the thermal receipt's side padding

model::TenantSettings longTenant() {
  model::TenantSettings settings;
  settings.currency = kTwoWordCurrency;
  settings.currencyDecimals = 3;
  settings.localeIdentifier = "ar_AE";
  return settings;
}

const char* const kLongName = "زيت دوار الشمس النخيل الممتاز للطبخ والقلي";
const char* const kLongPack = "كرتون ١٢ × ١.٨ لتر";

// A receipt of seven-digit amounts: 1,234,567.891 × 12, a line with its own discount and a
// short name, a line without a pack, and an order discount.
ReceiptData longReceipt() {
  ReceiptData data;
  data.workspaceName = "متجر النور";
  data.shopName = "بقالة الأمل";
  data.repName = "سامي";
  data.dateText = "2026-01-05";
  data.currency = kTwoWordCurrency;
  data.lines = {receiptLine(kLongName, kLongPack, 1234567.891, 12),
                receiptLine("أرز", "كيس ٥ كغ", 2345678.891, 3, 1234.567),
                receiptLine("سكر أبيض ناعم", "", 9876543.219, 1)};
  for (const ReceiptLine& line : data.lines) data.subtotal += line.lineTotal;
  data.discount = 1234567.891;
  data.total = data.subtotal - data.discount;
  data.footer = "شكراً لتعاملكم معنا";
  return data;
}

std::string describe(const TextRun& run) {
  char box[96];
  std::snprintf(box, sizeof box, " [%.1f, %.1f %.1f×%.1f]", run.box.x(), run.box.y(),
                run.box.width(), run.box.height());
  return run.text.toStdString() + box;
}

// Every text run lies within [left, right] and no two runs overlap (boxes that share an edge
// or less than half a unit do not count).
void expectPlacedApart(const DisplayList& list, double left, double right, const char* what) {
  const auto runs = textRuns(list);
  ASSERT_FALSE(runs.empty()) << what;
  for (const TextRun* run : runs) {
    EXPECT_GE(run->box.left(), left - 0.5) << what << ": " << describe(*run);
    EXPECT_LE(run->box.right(), right + 0.5) << what << ": " << describe(*run);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      const QRectF shared = runs[i]->box.intersected(runs[j]->box);
      EXPECT_FALSE(shared.width() > 0.5 && shared.height() > 0.5)
          << what << ": " << describe(*runs[i]) << " over " << describe(*runs[j]);
    }
  }
  for (const DisplayItem& item : list.items) {
    if (const auto* rule = std::get_if<RuleRun>(&item)) {
      EXPECT_GE(rule->box.left(), left - 0.5) << what;
      EXPECT_LE(rule->box.right(), right + 0.5) << what;
    }
  }
}

// The runs drawn in `font`, which must read as whole words of `text` (each run's words are words
// of the text: never a piece of one).
void expectBrokenByWords(const DisplayList& list, const QString& text, const QFont& font) {
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  int seen = 0;
  for (const TextRun* run : textRuns(list)) {
    if (run->font != font || !text.contains(run->text)) continue;
    ++seen;
    for (const QString& piece : run->text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      EXPECT_TRUE(words.contains(piece)) << "\"" << piece.toStdString() << "\" of "
                                         << text.toStdString();
    }
  }
  EXPECT_GT(seen, 0) << text.toStdString();
}

QString number(double value) { return QString::fromStdString(model::formatNumber(value, 3)); }

class LongCurrency : public ::testing::Test {
 protected:
  model::TenantSettings settings = longTenant();
};

TEST_F(LongCurrency, TheThermalReceiptKeepsEveryPieceInsideItsColumnAndApart) {
  const ReceiptData data = longReceipt();
  for (const double width : {double(kThermalReceiptWidth), 384.0}) {
    const DisplayList list = ReceiptView{data}.layout(width, settings);
    const std::string what = "width " + std::to_string(int(width));
    expectPlacedApart(list, kSidePadding, width - kSidePadding, what.c_str());
  }
}

TEST_F(LongCurrency, NamesBreakBetweenWordsAndEveryAmountIsDrawnWhole) {
  const ReceiptData data = longReceipt();
  const DisplayList list = ReceiptView{data}.layout(kThermalReceiptWidth, settings);
  const QFont nameFont = receiptFont(ReceiptTypeface::sans, 27, QFont::DemiBold);
  for (const ReceiptLine& line : data.lines) expectBrokenByWords(list, qs(line.name), nameFont);
  expectBrokenByWords(list, qs(kLongPack), receiptFont(ReceiptTypeface::sans, 20, QFont::Medium));
  // The labels of the totals stay whole.
  for (const char* label : {"المجموع الفرعي", "الخصم", "الإجمالي"}) {
    EXPECT_NE(findTextRun(list, QString::fromUtf8(label)), nullptr) << label;
  }
  // Each figure is drawn as one run of its number, and the currency once for every amount,
  // whole (beside its number or under it).
  const QString currency = qs(kTwoWordCurrency);
  const std::vector<double> amounts = {
      1234567.891, 1234567.891 * 12, 2345678.891, 2345678.891 * 3, -1234.567,
      9876543.219, 9876543.219,  // the price and the total of one piece
      data.subtotal, -data.discount, data.total};
  for (const double value : amounts) {
    EXPECT_NE(findTextRun(list, number(value)), nullptr) << number(value).toStdString();
  }
  const auto runs = textRuns(list);
  const auto currencies = std::count_if(runs.begin(), runs.end(), [&](const TextRun* run) {
    return run->text == currency;
  });
  EXPECT_EQ(currencies, static_cast<long>(amounts.size()));
}

// Under a currency one letter long the same receipt keeps the single row of the narrow amounts:
// the name beside the figures, the currency beside each number.
TEST_F(LongCurrency, AShortCurrencyKeepsItsAmountsOnOneLineBesideTheName) {
  settings.currency = "\u20AA";
  settings.currencyDecimals = 2;
  ReceiptData data = longReceipt();
  data.currency = "\u20AA";
  data.lines = {receiptLine("زيت زيتون", "كرتون", 15, 2)};
  data.subtotal = data.total = 30;
  data.discount = 0;
  const DisplayList list = ReceiptView{data}.layout(kThermalReceiptWidth, settings);
  const DrawnAmount price = findAmount(list, QStringLiteral("15"), qs(data.currency));
  const DrawnAmount total = findAmount(list, QStringLiteral("30"), qs(data.currency));
  ASSERT_TRUE(price);
  ASSERT_TRUE(total);
  const TextRun* name = findTextRun(list, QString::fromUtf8("زيت زيتون"));
  ASSERT_NE(name, nullptr);
  EXPECT_DOUBLE_EQ(name->box.top(), price.number->box.top());
  EXPECT_DOUBLE_EQ(name->box.top(), total.number->box.top());
}

// The printed raster: no dot in the side margins, on paper of both widths.
TEST_F(LongCurrency, TheRasterHasNoInkInTheSideMargins) {
  for (const int width : {kThermalReceiptWidth, 384}) {
    const QImage image = renderReceiptImage(longReceipt(), width, settings);
    ASSERT_FALSE(image.isNull());
    // For a person to look at.
    image.save(QString::fromStdString(
        (std::filesystem::path(DZ_PRINTING_TEST_OUTPUT_DIR) /
         ("long_currency_receipt_" + std::to_string(width) + ".png"))
            .string()));
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int margin = static_cast<int>(kSidePadding) - 6;
    int inked = 0;
    for (int y = 0; y < grey.height(); ++y) {
      const uchar* row = grey.constScanLine(y);
      for (int x = 0; x < margin; ++x) {
        if (row[x] < 172 || row[width - 1 - x] < 172) ++inked;
      }
    }
    EXPECT_EQ(inked, 0) << "width " << width;
  }
}

TEST_F(LongCurrency, TheA4TotalsKeepTheirLabelsWholeAndInsideThePage) {
  ReceiptData data = longReceipt();
  data.lines.resize(1);
  data.subtotal = data.lines[0].lineTotal;
  data.total = data.subtotal - data.discount;
  ReceiptA4PageView page;
  page.data = data;
  page.rows = data.lines;
  const DisplayList list = page.layout(settings);
  for (const char* label : {"المجموع الفرعي", "الخصم", "الإجمالي"}) {
    EXPECT_NE(findTextRun(list, QString::fromUtf8(label)), nullptr) << label;
  }
  const double padding = 36 * kA4LayoutScale;
  expectPlacedApart(list, padding, list.size.width() - padding, "A4");
}

}  // namespace
}  // namespace dz::printing
