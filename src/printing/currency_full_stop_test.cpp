// A currency written in Arabic letters that ends in a full stop ("ل.ل."), on paper: every place
// that draws it (the line amounts in the monospaced face, beside their numbers or under them,
// the rows' discounts, the subtotal, discount and total in the sans face) draws its glyphs in the
// one order the currency has when it stands alone in a paragraph of its own direction: the stop
// at its left end, never beside the number. Thermal receipt and A4 page alike, and in a room
// narrow enough for the currency to come down in size. The text a reader takes out of either
// PDF reads the currency whole, its stop with it, and the number beside it without a stray stop.
#include <algorithm>
#include <fstream>
#include <vector>

#include <QBuffer>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include "printing/a4_page_view.h"
#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_pdf.h"
#include "printing/receipt_pdf_fixup.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "testing/program_output.h"
#include "testing/temp_dir.h"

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

// What `tool` prints for the PDF `pdf` (written to `dir` as `name`, and beside the tests' output
// for a person to look at), with `arguments` before the file.
QString toolOutput(const std::string& tool, const std::vector<std::string>& arguments,
                   const QByteArray& pdf, const dz::testing::TempDir& dir, const std::string& name) {
  const std::filesystem::path path = dir.file(name);
  std::ofstream(path, std::ios::binary).write(pdf.data(), pdf.size());
  std::ofstream(std::filesystem::path(DZ_PRINTING_TEST_OUTPUT_DIR) / name, std::ios::binary)
      .write(pdf.data(), pdf.size());
  std::vector<std::string> command{tool};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back(path.string());
  if (tool == "pdftotext") command.push_back("-");
  const auto output = dz::testing::runProgram(command);
  if (!output || output->exitCode != 0) {
    ADD_FAILURE() << tool << " failed on " << name << " (scripts/install-deps installs it)";
    return {};
  }
  return QString::fromStdString(output->out);
}

// `text` without the embedding controls readers put around runs and without right-to-left marks.
QString withoutControls(QString text) {
  static const QRegularExpression controls(QStringLiteral("[\\x{200F}\\x{202A}-\\x{202E}]"));
  return text.remove(controls);
}

TEST(CurrencyWithAFullStop, PdfTextReadsItWholeWithItsNumber) {
  const ReceiptData data = receipt();
  const model::TenantSettings tenant = settings();
  const std::optional<QByteArray> thermal = makeThermalReceiptPDF(data, tenant);
  const std::optional<QByteArray> a4 = makeA4ReceiptPDF(data, tenant);
  ASSERT_TRUE(thermal && a4);
  const dz::testing::TempDir dir;
  // The amounts whose currency stands beside the number; the other two stand under theirs.
  const QStringList beside{"1,500", "3,000", "-25,000", "5,253,001.5", "5,228,001.5"};
  constexpr int kAmounts = 2 * 2 + 1 + 3;
  for (const auto& [pdf, name] : {std::pair{*thermal, std::string("full-stop-thermal.pdf")},
                                  std::pair{*a4, std::string("full-stop-a4.pdf")}}) {
    EXPECT_TRUE(toolOutput("qpdf", {"--check"}, pdf, dir, name)
                    .contains("No syntax or stream encoding errors found"))
        << name;

    // In reading order, as a reader rebuilds it from where the glyphs stand.
    const QString read = withoutControls(toolOutput("pdftotext", {}, pdf, dir, name));
    EXPECT_EQ(read.count(qs("\u0644.\u0644.")), kAmounts) << name << ":\n" << read.toStdString();
    EXPECT_EQ(read.count(qs("\u0644.\u0644")), kAmounts) << name << ": a currency without its stop";
    EXPECT_FALSE(read.contains(QRegularExpression(QStringLiteral("\\d\\s*\\.(?!\\d)"))))
        << name << ": a number read with the currency's stop:\n" << read.toStdString();
    for (const QString& number : beside) {
      EXPECT_TRUE(read.contains(QRegularExpression(qs("\u0644\\.\u0644\\.\\s*") +
                                                   QRegularExpression::escape(number))))
          << name << ": " << number.toStdString() << " in\n" << read.toStdString();
    }

    // In the order it was drawn, as copying a selection gives it: the number, then the currency.
    static const QRegularExpression space(QStringLiteral("\\s"));
    const QString drawn =
        withoutControls(toolOutput("pdftotext", {"-raw"}, pdf, dir, name)).remove(space);
    for (const QString& number : beside) {
      EXPECT_TRUE(drawn.contains(number + qs(kCurrency))) << name << ": " << number.toStdString();
    }
  }

  // Word by word on the A4 page: the mark stands, taking no room, between the number and the
  // currency's stop.
  const QString words = toolOutput("pdftotext", {"-bbox-layout"}, *a4, dir, "full-stop-a4.pdf");
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([-\\d.]+)\" yMin=\"[-\\d.]+\" xMax=\"([-\\d.]+)\" yMax=\"[-\\d.]+\">"
      "([^<]*)</word>"));
  QStringList line;
  bool zeroWidthMark = false;
  for (const QString& block : words.split(QStringLiteral("</line>"))) {
    if (!block.contains(QStringLiteral(">1,500<"))) continue;
    for (auto it = word.globalMatch(block); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      line << match.captured(3);
      if (match.captured(3) == qs("\u200F")) {
        zeroWidthMark = match.captured(1).toDouble() == match.captured(2).toDouble();
      }
    }
  }
  EXPECT_EQ(line, (QStringList{"1,500", qs("\u200F"), ".", qs("\u0644"), ".", qs("\u0644")}));
  EXPECT_TRUE(zeroWidthMark);
}

TEST(CurrencyWithAFullStop, OnlyARunEndingWithoutADirectionOfItsOwnIsMarked) {
  struct Case {
    const char* text;
    bool marked;
  };
  const Case cases[] = {
      {"\u0644.\u0644.", true},             // the currency's full stop
      {"\u0631.\u0639.", true},
      {"\u0627\u0644\u0639\u0645\u064A\u0644:", true},  // a label's colon
      {"(\u0643\u0628\u064A\u0631)", true},
      {"\u0644.\u0644. ", true},             // a space after the stop
      {"\u0644.\u0644", false},              // a letter last
      {"\u0631.\u0633", false},
      {"\u0634\u0643\u0631\u0627\u064B", false},  // a vowel mark on a letter
      {"\u0635\u0641\u062D\u0629 1 \u0645\u0646 2", false},  // a digit last
      {"\u0661\u0662", false},               // Arabic-Indic digits
      {"ORD-17", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(endsWithoutDirection(qs(c.text)), c.marked) << c.text;

  // Only right-to-left runs: "(abc." laid out left to right keeps its stop at its own end.
  DisplayList list;
  const QFont font = receiptFont(ReceiptTypeface::sans, 24, QFont::Normal);
  list.items.push_back(TextRun{qs(kCurrency), font, QRectF(100, 10, 40, 30), Qt::RightToLeft});
  list.items.push_back(TextRun{"(abc.", font, QRectF(10, 50, 40, 30), Qt::LeftToRight});
  list.items.push_back(TextRun{qs("\u0644.\u0644"), font, QRectF(10, 90, 40, 30)});
  const std::vector<RightToLeftMark> marks = rightToLeftMarks(list, 0.5);
  ASSERT_EQ(marks.size(), 1u);
  // At the left end of the text, painted centred in its box, on its baseline, at half size.
  const double advance = QFontMetricsF(font).horizontalAdvance(qs(kCurrency));
  EXPECT_NEAR(marks[0].baseline.x(), (120 - advance / 2) * 0.5, 0.02);
  EXPECT_LT(marks[0].baseline.x(), (120 - advance / 2) * 0.5);
  EXPECT_DOUBLE_EQ(marks[0].baseline.y(), (10 + QFontMetricsF(font).ascent()) * 0.5);
  EXPECT_DOUBLE_EQ(marks[0].size, 12);
}

TEST(CurrencyWithAFullStop, MarksForAPageTheDocumentLacksRefuseIt) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(receiptFont(ReceiptTypeface::sans, 24, QFont::Normal));
    painter.drawText(QPointF(100, 100), qs(kCurrency));
  }
  const RightToLeftMark mark{QPointF(90, 100), 24};
  const QSizeF page(595, 842);
  EXPECT_FALSE(finishQtPdf(bytes, page, {{}, {mark}}).has_value());
  const std::optional<QByteArray> marked = finishQtPdf(bytes, page, {{mark}});
  ASSERT_TRUE(marked.has_value());
  EXPECT_TRUE(marked->contains("/Subtype /Type3"));
  const std::optional<QByteArray> unmarked = finishQtPdf(bytes, page, {{}});
  ASSERT_TRUE(unmarked.has_value());
  EXPECT_FALSE(unmarked->contains("/Subtype /Type3"));
}

}  // namespace
}  // namespace dz::printing::currency_full_stop
