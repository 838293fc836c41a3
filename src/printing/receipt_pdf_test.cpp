/*
 * Renders receipts to PDF and judges the results from the outside: the bytes are saved to disk,
 * and pdfinfo, pdftotext, pdffonts, pdfimages and qpdf report page counts, sizes, text, fonts and
 * images. One fixture holds the temporary directory, the tenant settings and the helpers that
 * start a tool and parse its output. Text is compared only after stripping what readers place
 * differently, so expected strings are stripped too or written without spaces. The closing tests
 * need no tools: they call the glyph text mapping and the PDF fix-up directly.
 */
#include "printing/receipt_pdf.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "printing/paginate_receipt.h"
#include "printing/receipt_file_name.h"
#include "printing/receipt_pdf_fixup.h"
#include "printing/testing/receipt_test_support.h"
#include "printing/receipt_view.h"
#include "testing/program_output.h"
#include "testing/temp_dir.h"

namespace dz::printing {
namespace {

// Shared by the receipt and the tests that search for it. In the A4 test it stands for the page
// header, so nothing else on the receipt may contain it.
constexpr const char* kShopName = "بقالة الأمل الكبرى";

// A receipt with `count` plain lines.
ReceiptData receipt(int count) {
  ReceiptData data;
  data.workspaceName = "متجر النور";
  data.shopName = kShopName;
  data.repName = "سامي";
  data.dateText = "2026-01-05";
  data.currency = "₪";
  for (int i = 0; i < count; ++i) {
    // The last argument grows with the line, so the line totals differ: two lines give 15 and 30,
    // which make the 45 that the text extraction test looks for.
    data.lines.push_back(receiptLine("زيت دوار الشمس", "", 15, i + 1));
    data.subtotal += data.lines.back().lineTotal;
  }
  // No discount is set, so the total has to equal the subtotal for the receipt to add up.
  data.total = data.subtotal;
  data.footer = "شكراً لتعاملكم معنا";
  data.orderNumber = "ORD-17";
  return data;
}

// The defaults stand for a tool that gave no result: exit code -1 and empty output.
struct ToolOutput {
  int exitCode = -1;
  QString out;
};

// Failures are recorded with ADD_FAILURE, since the ASSERT macros cannot be used in a function
// that returns a value. The caller therefore carries on with empty output, and its own
// expectations usually fail as well.
ToolOutput run(const QString& tool, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) {
    ADD_FAILURE() << tool.toStdString() << " is missing (scripts/install-deps installs it)";
    return {};
  }
  std::vector<std::string> command{tool.toStdString()};
  for (const QString& argument : arguments) command.push_back(argument.toStdString());
  const auto output = dz::testing::runProgram(command);
  if (!output) {
    ADD_FAILURE() << tool.toStdString() << " did not finish";
    return {};
  }
  // A non-zero exit code is not a failure here; it is handed to the caller, and expectValid is the
  // one that checks it.
  return {output->exitCode, QString::fromStdString(output->out)};
}

// Extracted text without the direction marks readers add around runs, white space and combining
// marks: readers place the spaces around numbers inside right-to-left lines, and the vowel
// marks over letters, each in their own way.
QString letters(QString text) {
  // Digits, letters and punctuation stay, so "صفحة 1 من 2" becomes "صفحة1من2" and "45 ₪" becomes
  // "45₪". The tanwin of "شكراً" is a combining mark (Mn) and goes too.
  static const QRegularExpression ignored(QStringLiteral(
      "[\\s\\p{Mn}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
  return text.remove(ignored);
}

// GoogleTest builds a new fixture for each test, so a test may change the settings without
// affecting the next one.
class ReceiptPdf : public ::testing::Test {
 protected:
  // Writes the bytes to a file of the temporary directory (and, for a person to look at, to the
  // test output directory) and returns its path.
  QString save(const QByteArray& pdf, const std::string& name) {
    const std::filesystem::path path = dir.file(name);
    // The stream is a temporary, closed at the end of the statement, so the file is flushed before
    // a tool opens it. The output directory is shared by all tests, so each name must be used once
    // or a later PDF replaces an earlier one.
    std::ofstream(path, std::ios::binary).write(pdf.data(), pdf.size());
    std::ofstream(std::filesystem::path(DZ_PRINTING_TEST_OUTPUT_DIR) / name, std::ios::binary)
        .write(pdf.data(), pdf.size());
    return QString::fromStdString(path.string());
  }

  int pages(const QString& path) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {path}).out);
    // -1 matches no expected count, so output without a page count fails the comparison instead of
    // passing as zero pages.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  // "W x H" of every page as pdfinfo prints it.
  QStringList pageSizes(const QString& path) {
    // pdfinfo prints a numbered size line for each page only when given a page range, and the
    // pattern below relies on that number. Page 1000 is just an upper bound beyond any receipt
    // here.
    const ToolOutput info = run("pdfinfo", {"-f", "1", "-l", "1000", path});
    QStringList sizes;
    const QRegularExpression pattern(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+ x [\\d.]+)"));
    for (auto it = pattern.globalMatch(info.out); it.hasNext();) sizes << it.next().captured(1);
    return sizes;
  }

  QString text(const QString& path, int page) {
    // Pages count from 1; first and last are the same, so one page is read, and "-" sends the text
    // to standard output.
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), path, "-"})
        .out;
  }

  void expectValid(const QString& path) {
    const ToolOutput check = run("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found"))
        << check.out.toStdString();
    // Every font embedded, as a subset, with a map back to the text. A Type 3 font (the
    // right-to-left mark's, whose one glyph the document draws itself) has nothing to subset.
    const ToolOutput fonts = run("pdffonts", {path});
    // The first two rows are the column titles and the dashes under them.
    const QStringList rows = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(rows.isEmpty());
    for (const QString& row : rows) {
      if (row.contains(QStringLiteral(" Type 3 "))) {
        // The three columns are embedded, subset and has a Unicode map.
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("\\byes\\s+no\\s+yes\\b"))))
            << row.toStdString();
        continue;
      }
      EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))))
          << row.toStdString();
      EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+yes\\b"))))
          << row.toStdString();
    }
  }

  model::TenantSettings settings;
  dz::testing::TempDir dir;
};

TEST_F(ReceiptPdf, ThermalPdfIsOnePage80MillimetresWideAndAsHighAsTheScaledReceipt) {
  // An empty, a short and a long receipt: the page grows with the content instead of breaking.
  for (int count : {0, 2, 40}) {
    const ReceiptData data = receipt(count);
    const std::optional<QByteArray> pdf = makeThermalReceiptPDF(data, settings);
    ASSERT_TRUE(pdf.has_value());
    const QString path = save(*pdf, "thermal-" + std::to_string(count) + ".pdf");

    const DisplayList layout = ReceiptView{data}.layout(kThermalReceiptWidth, settings);
    // The layout is 576 units wide, so the same scale applies to its height, which is then rounded
    // to whole points: 1000 units become 393.7 and so 394.
    const double height = std::round(layout.size.height() * kThermalPdfPageWidth / 576);
    EXPECT_EQ(pages(path), 1);
    EXPECT_EQ(pageSizes(path),
              QStringList{QStringLiteral("226.772 x %1").arg(height)})
        << count;
    // pdfinfo rounds the width to 226.772, so the exact value is looked up in the file's own
    // bytes.
    EXPECT_TRUE(pdf->contains("/MediaBox [0 0 226.7716535433071 " + QByteArray::number(height) +
                              "]"));
    expectValid(path);
  }
}

TEST_F(ReceiptPdf, ThermalPdfTextCanBeExtracted) {
  const std::optional<QByteArray> pdf = makeThermalReceiptPDF(receipt(2), settings);
  ASSERT_TRUE(pdf.has_value());
  const QString extracted = letters(text(save(*pdf, "thermal-text.pdf"), 1));
  for (const char* expected : {kShopName, "متجر النور", "المجموع الفرعي", "الإجمالي",
                               "زيت دوار الشمس", "45 ₪", "2026-01-05", kReceiptCreditArabic}) {
    EXPECT_TRUE(extracted.contains(letters(QString::fromUtf8(expected))))
        << expected << " in " << extracted.toStdString();
  }
}

TEST_F(ReceiptPdf, A4PdfHasOneA4PagePerPaginatedPage) {
  struct Case {
    int lines;
    int pages;
  };
  // Nine lines already need a second page, for the totals alone; the next test looks at that case
  // closely.
  for (const Case c : {Case{0, 1}, Case{6, 1}, Case{9, 2}, Case{10, 2}, Case{23, 3}}) {
    const ReceiptData data = receipt(c.lines);
    // Checked before rendering, so that a changed split of the rows shows up here and not as a
    // fault of the PDF.
    ASSERT_EQ(paginateReceipt(data.lines).size(), std::size_t(c.pages));
    const std::optional<QByteArray> pdf = makeA4ReceiptPDF(data, settings);
    ASSERT_TRUE(pdf.has_value());
    const QString path = save(*pdf, "a4-" + std::to_string(c.lines) + ".pdf");
    EXPECT_EQ(pages(path), c.pages) << c.lines << " lines";
    EXPECT_EQ(pageSizes(path), QStringList(c.pages, QStringLiteral("595 x 842")))
        << c.lines << " lines";
    expectValid(path);

    // The header on the first page only, the totals on the last page only, and every page
    // numbered.
    for (int page = 1; page <= c.pages; ++page) {
      const QString extracted = letters(text(path, page));
      // Comparing with the page condition tests both presence on the right page and absence from
      // the others. On a one-page receipt, header and totals are both expected on page 1.
      EXPECT_EQ(extracted.contains(letters(kShopName)), page == 1) << page;
      EXPECT_EQ(extracted.contains(QStringLiteral("ORD-17")), page == 1) << page;
      EXPECT_EQ(extracted.contains(QStringLiteral("المجموعالفرعي")), page == c.pages) << page;
      EXPECT_TRUE(extracted.contains(QStringLiteral("صفحة%1من%2").arg(page).arg(c.pages)))
          << c.lines << " lines, page " << page << ": " << extracted.toStdString();
    }
  }
}

TEST_F(ReceiptPdf, A4TotalsPageStandsAloneWhenTheRowsLeaveNoRoom) {
  const std::optional<QByteArray> pdf = makeA4ReceiptPDF(receipt(9), settings);
  ASSERT_TRUE(pdf.has_value());
  const QString path = save(*pdf, "a4-totals-alone.pdf");
  const QString first = letters(text(path, 1));
  const QString second = letters(text(path, 2));
  EXPECT_TRUE(first.contains(QStringLiteral("صفحة1من2"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("الصنف")));
  EXPECT_FALSE(first.contains(QStringLiteral("الإجمالي135₪")));
  EXPECT_TRUE(second.contains(QStringLiteral("صفحة2من2")));
  EXPECT_FALSE(second.contains(QStringLiteral("الصنف")));  // no rows, no column header
  EXPECT_FALSE(second.contains(QStringLiteral("زيت")));
  EXPECT_TRUE(second.contains(QStringLiteral("شكرالتعاملكممعنا")) ||
              second.contains(letters(QStringLiteral("شكراً لتعاملكم معنا"))));
}

TEST_F(ReceiptPdf, LogoIsStoredLosslessly) {
  ReceiptData data = receipt(2);
  QImage logo(300, 120, QImage::Format_Grayscale8);
  // fill takes the raw grey value, so 255 is white, while setPixel below takes a colour. The
  // result is a black block of 220 by 60 pixels on white.
  logo.fill(255);
  for (int y = 30; y < 90; ++y)
    for (int x = 40; x < 260; ++x) logo.setPixel(x, y, qRgb(0, 0, 0));
  data.logo = ReceiptLogo{logo};
  const std::optional<QByteArray> thermal = makeThermalReceiptPDF(data, settings);
  const std::optional<QByteArray> a4 = makeA4ReceiptPDF(data, settings);
  ASSERT_TRUE(thermal && a4);
  for (const auto& [pdf, name] : {std::pair{*thermal, "thermal-logo.pdf"}, std::pair{*a4, "a4-logo.pdf"}}) {
    const QString path = save(pdf, name);
    expectValid(path);
    const QStringList images =
        run("pdfimages", {"-list", path}).out.split('\n', Qt::SkipEmptyParts).mid(2);
    // Exactly one row: a mask stored beside the logo would be listed as a second image.
    ASSERT_EQ(images.size(), 1) << name;
    // page num type width height color comp bpc enc …
    const QStringList columns = images[0].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 9);
    // The logo keeps its own 300 pixels, whatever size the layout draws it at.
    EXPECT_EQ(columns[3], "300") << name;
    EXPECT_EQ(columns[8], "image") << name;  // Flate, not "jpeg"
  }
}

// Under a currency written in Arabic letters, the text a reader takes out of either PDF, in the
// order it was drawn, holds every amount whole: its digits (shaped apart from the Arabic
// letters, so they keep their text), then the currency with its full stops where written, and
// no glyph of a directional isolate between them.
class AmountsReadWholeInPdf : public ReceiptPdf {};

TEST_F(AmountsReadWholeInPdf, ExtractedTextHoldsEachAmountWithItsCurrency) {
  settings.currency = kArabicLetterCurrency;
  settings.currencyDecimals = kArabicLetterDecimals;
  const ReceiptData data = arabicCurrencyReceipt();
  const std::optional<QByteArray> thermal = makeThermalReceiptPDF(data, settings);
  const std::optional<QByteArray> a4 = makeA4ReceiptPDF(data, settings);
  ASSERT_TRUE(thermal && a4);
  for (const auto& [pdf, name] :
       {std::pair{*thermal, "thermal-arabic-currency.pdf"}, std::pair{*a4, "a4-arabic-currency.pdf"}}) {
    // -raw keeps the order of the content stream instead of rebuilding lines from glyph positions.
    const QString raw = run("pdftotext", {"-raw", save(pdf, name), "-"}).out;
    // This has to look at the raw text, because letters() would strip the isolates being searched
    // for.
    EXPECT_FALSE(raw.contains(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")))) << name;
    const QString extracted = letters(raw);
    for (const QString& number : arabicCurrencyReceiptAmounts()) {
      // The expected string does not go through letters(), so neither the number nor the currency
      // may hold white space or marks.
      EXPECT_TRUE(extracted.contains(number + QString::fromUtf8(kArabicLetterCurrency)))
          << name << ": " << number.toStdString() << " in " << extracted.toStdString();
    }
  }
}

TEST(ReceiptPdfText, GlyphTextsBecomePlainLettersInDrawingOrder) {
  struct Case {
    const char* name;
    QString mapped;
    QString extracted;
  };
  // U+FEFB decomposes to lam, alef and is expected as alef, lam, because readers reverse
  // right-to-left text. The Latin ligature U+FB01 is not split, unlike the Arabic ones.
  const Case cases[] = {
      {"initial form", QStringLiteral("\uFEBB"), QStringLiteral("\u0635")},
      {"final form", QStringLiteral("\uFE94"), QStringLiteral("\u0629")},
      {"isolated letter", QStringLiteral("\u0646"), QStringLiteral("\u0646")},
      {"lam-alef ligature, left to right as drawn", QStringLiteral("\uFEFB"),
       QStringLiteral("\u0627\u0644")},
      {"beh-reh ligature", QStringLiteral("\uFC6A"), QStringLiteral("\u0631\u0628")},
      {"tab of the space glyph", QStringLiteral("\t"), QStringLiteral(" ")},
      {"Latin letter", QStringLiteral("f"), QStringLiteral("f")},
      {"Latin ligature keeps its code point", QStringLiteral("\uFB01"), QStringLiteral("\uFB01")},
      {"digit", QStringLiteral("7"), QStringLiteral("7")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extractableGlyphText(c.mapped), c.extracted) << c.name;
}

TEST(ReceiptPdfText, DocumentsNotWrittenByTheWriterAreRefused) {
  // Three ways to fail: no bytes at all, a cross-reference offset (9999) past the end, and a
  // correct offset to a broken table. "%PDF-1.4" and its line break take 9 bytes, so offset 9 is
  // where "xref" starts, and the garbage entries must cause the refusal.
  EXPECT_FALSE(finishQtPdf(QByteArray(), QSizeF(10, 10)).has_value());
  EXPECT_FALSE(finishQtPdf("%PDF-1.4\nstartxref\n9999\n%%EOF\n", QSizeF(10, 10)).has_value());
  EXPECT_FALSE(
      finishQtPdf("%PDF-1.4\nxref\n0 2\ngarbage\ntrailer\n<<>>\nstartxref\n9\n%%EOF\n",
                  QSizeF(10, 10))
          .has_value());
}

}  // namespace
}  // namespace dz::printing
