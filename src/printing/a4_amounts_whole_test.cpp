// Amounts of seven to nine digits on paper: on the A4 page every amount (line prices, line
// totals, the lines' discounts, subtotal, discount and total) is drawn with its number whole on
// one line and its currency whole beside it or under it, both inside the amount's column and
// clear of every other text; the exported PDF reads each number as one word inside its column.
// The thermal receipt at 576 dots is held to the same. Tenants: a currency of two words and two
// decimals, currencies of Latin and of Arabic letters with three decimals, with interfaces right
// to left and left to right (paper is laid out the same for both). Last, one amount in rooms of
// several widths: how it comes down in size. And quantities of seven and eight digits, whole in
// their column the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "model/number_format.h"
#include "printing/a4_page_view.h"
#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_pdf.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "printing/thermal_render.h"
#include "testing/program_output.h"
#include "testing/temp_dir.h"

// A namespace of its own: the folder's tests are built as one unit.
namespace dz::printing::a4_amounts_whole {
namespace {

struct Tenant {
  const char* name;  // for messages and file names
  const char* currency;
  int decimals;
  const char* locale;
  bool rtl;
};

const Tenant kTenants[] = {
    {"qar-rtl", "ريال قطري", 2, "ar_QA", true},
    {"qar-ltr", "ريال قطري", 2, "en_QA", false},
    {"kwd-ltr", "KWD", 3, "en_KW", false},
    {"jod-rtl", "JOD", 3, "ar_JO", true},
    {"omr-rtl", "ر.ع.", 3, "ar_OM", true},
};

void PrintTo(const Tenant& tenant, std::ostream* out) { *out << tenant.name; }

model::TenantSettings settingsOf(const Tenant& tenant) {
  model::TenantSettings settings;
  settings.currency = tenant.currency;
  settings.currencyDecimals = tenant.decimals;
  settings.localeIdentifier = tenant.locale;
  settings.rtl = tenant.rtl;
  return settings;
}

// Seven- and eight-digit prices and line totals, a line discount of seven digits, and an order
// discount: the totals run to nine digits.
ReceiptData receiptIn(const Tenant& tenant) {
  ReceiptData data;
  data.workspaceName = "متجر النور";
  data.shopName = "بقالة الأمل";
  data.repName = "سامي";
  data.dateText = "2026-12-15";
  data.orderNumber = "ORD-1024";
  data.currency = tenant.currency;
  data.lines = {receiptLine("زيت دوار الشمس", "كرتون ١٢ × ١.٨ لتر", 17520000.375, 1),
                receiptLine("أرز بسمتي", "كيس ٥ كغ", 4380000.125, 4, 1752000.045),
                receiptLine("سكر أبيض ناعم", "", 9876543.219, 9),
                receiptLine("شاي", "علبة", 2500000.5, 3)};
  for (const ReceiptLine& line : data.lines) data.subtotal += line.lineTotal;
  data.discount = 1752000.045 + 3000000;
  data.total = data.subtotal - data.discount;
  data.footer = "شكراً لتعاملكم معنا";
  return data;
}

// A horizontal stretch of the paper, in the units of the layout it belongs to.
struct Span {
  double left;
  double right;
};

Span scaled(Span span, double scale) { return {span.left * scale, span.right * scale}; }

// Where an amount must stand.
struct Expected {
  QString number;
  Span span;
  const char* what;
};

// The A4 page's figure columns, in points from the paper's left edge: the line total against the
// left padding, then the quantity and the price, 10 apart; the totals block, 280 wide, against
// the left padding; the rows' discounts anywhere in the content area.
constexpr double kPadding = 36;
constexpr Span kTotalColumn{kPadding, kPadding + kA4TotalColumn};
constexpr Span kQtyColumn{kTotalColumn.right + 10, kTotalColumn.right + 10 + kA4QtyColumn};
constexpr Span kPriceColumn{kQtyColumn.right + 10, kQtyColumn.right + 10 + kA4PriceColumn};
constexpr Span kTotalsBlock{kPadding, kPadding + 280};
constexpr Span kA4Content{kPadding, kA4PageWidth - kPadding};

// The thermal receipt's printable column at 576 dots.
constexpr Span kThermalColumn{28, kThermalReceiptWidth - 28};

QString number(double value, const Tenant& tenant) {
  return QString::fromStdString(model::formatNumber(value, tenant.decimals));
}

// Every amount of the receipt, each with its place: on the A4 page (in points) when `a4`, else
// anywhere in the thermal receipt's column.
std::vector<Expected> expectedAmounts(const ReceiptData& data, const Tenant& tenant, bool a4) {
  auto place = [&](Span column) { return a4 ? column : kThermalColumn; };
  std::vector<Expected> amounts;
  for (const ReceiptLine& line : data.lines) {
    amounts.push_back({number(line.unitPrice, tenant), place(kPriceColumn), "unit price"});
    amounts.push_back({number(line.lineTotal, tenant), place(kTotalColumn), "line total"});
    if (line.discount > 0) {
      amounts.push_back({number(-line.discount, tenant), place(kA4Content), "line discount"});
    }
  }
  amounts.push_back({number(data.subtotal, tenant), place(kTotalsBlock), "subtotal"});
  amounts.push_back({number(-data.discount, tenant), place(kTotalsBlock), "discount"});
  amounts.push_back({number(data.total, tenant), place(kTotalsBlock), "total"});
  return amounts;
}

std::string describe(const TextRun& run) {
  char box[96];
  std::snprintf(box, sizeof box, " [%.1f, %.1f %.1f×%.1f] %dpx", run.box.x(), run.box.y(),
                run.box.width(), run.box.height(), run.font.pixelSize());
  return "\"" + run.text.toStdString() + "\"" + box;
}

bool inside(const QRectF& box, Span span) {
  return box.left() >= span.left - 0.5 && box.right() <= span.right + 0.5;
}

bool overlap(const QRectF& a, const QRectF& b) {
  const QRectF shared = a.intersected(b);
  return shared.width() > 0.5 && shared.height() > 0.5;
}

// The amount drawn whole inside `span`: a left-to-right run of exactly `number`, and a run of
// exactly `currency` in the same font, either beside it (one space on, same top) or on a line of
// its own under it (same left edge), both inside the span.
DrawnAmount findWhole(const DisplayList& list, const QString& number, const QString& currency,
                      Span span) {
  const auto runs = textRuns(list);
  for (const TextRun* figure : runs) {
    if (figure->text != number || figure->direction != Qt::LeftToRight ||
        !inside(figure->box, span)) {
      continue;
    }
    const double space = QFontMetricsF(figure->font).horizontalAdvance(QLatin1Char(' '));
    for (const TextRun* unit : runs) {
      if (unit->text != currency || unit->font != figure->font || !inside(unit->box, span)) {
        continue;
      }
      const bool beside = std::abs(unit->box.top() - figure->box.top()) < 1e-6 &&
                          std::abs(unit->box.left() - (figure->box.right() + space)) < 1e-6;
      const bool under = std::abs(unit->box.left() - figure->box.left()) < 1e-6 &&
                         unit->box.top() >= figure->box.bottom() - 0.5 * figure->box.height();
      if (beside || under) return {figure, unit};
    }
  }
  return {};
}

// Every expected amount whole in its place and clear of every other text of the page.
void expectAmountsWhole(const DisplayList& list, const std::vector<Expected>& amounts,
                        const QString& currency, double scale, const std::string& where) {
  const auto runs = textRuns(list);
  for (const Expected& amount : amounts) {
    const DrawnAmount drawn = findWhole(list, amount.number, currency, scaled(amount.span, scale));
    if (!drawn) {
      std::string seen;
      for (const TextRun* run : runs) {
        if (run->text.contains(QRegularExpression(QStringLiteral("\\d"))) ||
            run->text == currency) {
          seen += "\n  " + describe(*run);
        }
      }
      ADD_FAILURE() << where << ": " << amount.what << " " << amount.number.toStdString() << " "
                    << currency.toStdString() << " is not drawn whole inside ["
                    << amount.span.left * scale << ", " << amount.span.right * scale
                    << "]; runs with figures:" << seen;
      continue;
    }
    for (const TextRun* run : runs) {
      for (const TextRun* part : {drawn.number, drawn.currency}) {
        if (run == drawn.number || run == drawn.currency) continue;
        EXPECT_FALSE(overlap(part->box, run->box))
            << where << ": " << amount.what << " " << describe(*part) << " over "
            << describe(*run);
      }
    }
  }
}

std::filesystem::path outputFile(const std::string& name) {
  return std::filesystem::path(DZ_PRINTING_TEST_OUTPUT_DIR) / name;
}

struct PdfWord {
  QString text;
  double xMin;
  double xMax;
};

// The words of every page of the PDF at `path`, as pdftotext finds them, with their horizontal
// extent in points.
std::vector<PdfWord> pdfWords(const std::filesystem::path& path) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    ADD_FAILURE() << "pdftotext is missing (scripts/install-deps installs it)";
    return {};
  }
  const auto output =
      dz::testing::runProgram({"pdftotext", "-bbox-layout", path.string(), "-"});
  if (!output || output->exitCode != 0) {
    ADD_FAILURE() << "pdftotext failed on " << path;
    return {};
  }
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([-\\d.]+)\" yMin=\"[-\\d.]+\" xMax=\"([-\\d.]+)\" yMax=\"[-\\d.]+\">"
      "([^<]*)</word>"));
  std::vector<PdfWord> words;
  const QString xhtml = QString::fromStdString(output->out);
  for (auto it = word.globalMatch(xhtml); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    words.push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
  }
  return words;
}

// Every expected number read as one word of the PDF inside its place.
void expectNumbersReadWhole(const std::vector<PdfWord>& words,
                            const std::vector<Expected>& amounts, double scale,
                            const std::string& where) {
  ASSERT_FALSE(words.empty()) << where;
  for (const Expected& amount : amounts) {
    const Span span = scaled(amount.span, scale);
    const bool found = std::any_of(words.begin(), words.end(), [&](const PdfWord& word) {
      return word.text == amount.number && word.xMin >= span.left - 0.5 &&
             word.xMax <= span.right + 0.5;
    });
    if (found) continue;
    std::string seen;
    for (const PdfWord& word : words) {
      if (word.text.contains(QRegularExpression(QStringLiteral("\\d")))) {
        seen += "\n  \"" + word.text.toStdString() + "\" " + std::to_string(word.xMin) + "…" +
                std::to_string(word.xMax);
      }
    }
    ADD_FAILURE() << where << ": " << amount.what << " " << amount.number.toStdString()
                  << " is not one word inside [" << span.left << ", " << span.right
                  << "] of the PDF; words with figures:" << seen;
  }
}

void save(const QByteArray& bytes, const std::filesystem::path& path) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

class A4AmountsWhole : public ::testing::TestWithParam<Tenant> {
 protected:
  dz::testing::TempDir dir;
};

TEST_P(A4AmountsWhole, EveryAmountOfThePageIsWholeInsideItsColumn) {
  const Tenant& tenant = GetParam();
  const model::TenantSettings settings = settingsOf(tenant);
  const ReceiptData data = receiptIn(tenant);
  ReceiptA4PageView page;
  page.data = data;
  page.rows = data.lines;
  const DisplayList list = page.layout(settings);
  expectAmountsWhole(list, expectedAmounts(data, tenant, true), qs(tenant.currency),
                     kA4LayoutScale, std::string("A4 ") + tenant.name);
}

TEST_P(A4AmountsWhole, TheExportedPdfReadsEveryNumberAsOneWordInsideItsColumn) {
  const Tenant& tenant = GetParam();
  const model::TenantSettings settings = settingsOf(tenant);
  const ReceiptData data = receiptIn(tenant);
  const std::optional<QByteArray> pdf = makeA4ReceiptPDF(data, settings);
  ASSERT_TRUE(pdf.has_value());
  const std::string name = std::string("a4-amounts-whole-") + tenant.name + ".pdf";
  save(*pdf, dir.file(name));
  save(*pdf, outputFile(name));  // for a person to look at
  expectNumbersReadWhole(pdfWords(dir.file(name)), expectedAmounts(data, tenant, true), 1.0,
                         name);
}

TEST_P(A4AmountsWhole, TheThermalReceiptAt576DotsDrawsEveryAmountWholeInsideItsColumn) {
  const Tenant& tenant = GetParam();
  const model::TenantSettings settings = settingsOf(tenant);
  const ReceiptData data = receiptIn(tenant);
  const std::string where = std::string("thermal ") + tenant.name;
  expectAmountsWhole(ReceiptView{data}.layout(kThermalReceiptWidth, settings),
                     expectedAmounts(data, tenant, false), qs(tenant.currency), 1.0, where);

  const std::optional<QByteArray> pdf = makeThermalReceiptPDF(data, settings);
  ASSERT_TRUE(pdf.has_value());
  const std::string name = std::string("thermal-amounts-whole-") + tenant.name + ".pdf";
  save(*pdf, dir.file(name));
  expectNumbersReadWhole(pdfWords(dir.file(name)), expectedAmounts(data, tenant, false),
                         kThermalPdfPageWidth / kThermalReceiptWidth, name);

  // For a person to look at.
  const QImage image = renderReceiptImage(data, kThermalReceiptWidth, settings);
  ASSERT_FALSE(image.isNull());
  image.save(QString::fromStdString(
      outputFile(std::string("thermal-amounts-whole-") + tenant.name + ".png").string()));
}

// One amount in rooms of several widths: it keeps its size while the number and the currency
// each fit the room on a line (the currency beside the number when both fit side by side, else
// under it), and otherwise comes down to the largest size in which each fits; whatever the room,
// the number and the currency are each drawn as one run.
TEST(A4AmountsWholeAmountText, AnAmountTooWideForItsRoomComesDownInSizeAndStaysWhole) {
  const QFont font = receiptFont(ReceiptTypeface::mono, 24, QFont::Normal);
  const QFontMetricsF metrics(font);
  const AmountParts wordy{QStringLiteral("17,520,000.38"), qs("ريال قطري"), Qt::RightToLeft};
  const AmountParts latin{QStringLiteral("-17,520,000.375"), QStringLiteral("KWD"),
                          Qt::LeftToRight};
  const AmountParts longCurrency{QStringLiteral("5"), qs("درهم إماراتي"), Qt::RightToLeft};
  auto besideWidth = [&](const AmountParts& parts) {
    return metrics.horizontalAdvance(parts.number + QLatin1Char(' ') + parts.currency);
  };
  enum class Currency { beside, under };
  struct Case {
    const char* name;
    AmountParts parts;
    double room;
    bool sameSize;
    Currency currency;
  };
  const Case cases[] = {
      {"room for both side by side", latin, besideWidth(latin) + 1, true, Currency::beside},
      {"room for the number alone", wordy, metrics.horizontalAdvance(wordy.number) + 1, true,
       Currency::under},
      {"a number too wide", wordy, 150, false, Currency::under},
      {"a number with a sign too wide", latin, 180, false, Currency::under},
      {"a currency too wide", longCurrency, 60, false, Currency::under},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AmountText amount(c.parts, font, black(), c.room);
    DisplayList list;
    amount.place(list, QPointF(10, 20));
    const auto runs = textRuns(list);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->text, c.parts.number);
    EXPECT_EQ(runs[1]->text, c.parts.currency);
    EXPECT_EQ(runs[0]->font, amount.font());
    EXPECT_EQ(runs[1]->font, amount.font());
    EXPECT_LE(amount.width(), c.room);
    for (const TextRun* run : runs) EXPECT_LE(run->box.right(), 10 + c.room + 1e-6);
    if (c.currency == Currency::beside) {
      EXPECT_EQ(runs[1]->box.top(), runs[0]->box.top());
      EXPECT_GT(runs[1]->box.left(), runs[0]->box.right());
    } else {
      EXPECT_EQ(runs[1]->box.left(), 10);
      EXPECT_GE(runs[1]->box.top(), runs[0]->box.bottom() - 1);
    }
    EXPECT_NEAR(amount.height(), runs.back()->box.bottom() - 20, 1e-6);
    if (c.sameSize) {
      EXPECT_EQ(amount.font(), font);
    } else {
      // The largest size that fits: one pixel more would not.
      ASSERT_LT(amount.font().pixelSize(), font.pixelSize());
      QFont larger = amount.font();
      larger.setPixelSize(amount.font().pixelSize() + 1);
      const QFontMetricsF largerMetrics(larger);
      EXPECT_GT(std::max(largerMetrics.horizontalAdvance(c.parts.number),
                         largerMetrics.horizontalAdvance(c.parts.currency)),
                c.room);
    }
  }
  // A room narrower than any size could fit still draws the number and the currency whole, in
  // the smallest size.
  const AmountText squeezed(wordy, font, black(), 3);
  DisplayList list;
  squeezed.place(list, QPointF(0, 0));
  ASSERT_EQ(textRuns(list).size(), 2u);
  EXPECT_EQ(textRuns(list)[0]->text, wordy.number);
  EXPECT_EQ(squeezed.font().pixelSize(), 1);
}

// Quantities of up to eight digits, a sign included: on the A4 page each is one run inside the
// quantity column, at the row's size while it fits (six digits do) and smaller once it does not,
// and the exported PDF reads it as one word there; the thermal receipt prints it whole after its
// "× ".
TEST(A4QuantitiesWhole, EveryQuantityReadsWholeOnOneLineInsideItsColumn) {
  struct Case {
    std::int64_t qty;
    bool rowSize;  // drawn at the row's size
  };
  const Case cases[] = {
      {7, true},          {123456, true},    {-12345, true},    {1234567, false},
      {-1234567, false},  {12345678, false}, {99999999, false},
  };
  const Tenant& tenant = kTenants[0];
  const model::TenantSettings settings = settingsOf(tenant);
  ReceiptData data = receiptIn(tenant);
  data.lines.clear();
  data.subtotal = 0;
  for (const Case& c : cases) {
    data.lines.push_back(receiptLine("بسكويت", "علبة", 2.5, c.qty));
    data.subtotal += data.lines.back().lineTotal;
  }
  data.discount = 0;
  data.total = data.subtotal;

  const QFont rowFont = receiptFont(ReceiptTypeface::mono, int(std::lround(12 * kA4LayoutScale)),
                                    QFont::Normal);
  ReceiptA4PageView page;
  page.data = data;
  page.rows = data.lines;
  const DisplayList list = page.layout(settings);
  const DisplayList thermal = ReceiptView{data}.layout(kThermalReceiptWidth, settings);
  for (const Case& c : cases) {
    const QString qty = QString::number(c.qty);
    SCOPED_TRACE(qty.toStdString());
    std::vector<const TextRun*> found;
    for (const TextRun* run : textRuns(list)) {
      if (run->text == qty && inside(run->box, scaled(kQtyColumn, kA4LayoutScale))) {
        found.push_back(run);
      }
    }
    ASSERT_EQ(found.size(), 1u) << "the quantity is not drawn as one run inside its column";
    const TextRun& run = *found.front();
    EXPECT_EQ(run.direction, Qt::LeftToRight);
    EXPECT_EQ(run.font == rowFont, c.rowSize) << describe(run);
    for (const TextRun* other : textRuns(list)) {
      if (other == &run) continue;
      EXPECT_FALSE(overlap(run.box, other->box)) << describe(*other);
    }
    EXPECT_NE(findTextRun(thermal, QStringLiteral("\u00D7 ") + qty), nullptr);
  }

  const dz::testing::TempDir dir;
  const std::optional<QByteArray> pdf = makeA4ReceiptPDF(data, settings);
  ASSERT_TRUE(pdf.has_value());
  save(*pdf, dir.file("a4-quantities-whole.pdf"));
  save(*pdf, outputFile("a4-quantities-whole.pdf"));  // for a person to look at
  std::vector<Expected> quantities;
  for (const Case& c : cases) {
    quantities.push_back({QString::number(c.qty), kQtyColumn, "quantity"});
  }
  expectNumbersReadWhole(pdfWords(dir.file("a4-quantities-whole.pdf")), quantities, 1.0,
                         "a4-quantities-whole.pdf");
}

INSTANTIATE_TEST_SUITE_P(Tenants, A4AmountsWhole, ::testing::ValuesIn(kTenants),
                         [](const ::testing::TestParamInfo<Tenant>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace dz::printing::a4_amounts_whole
