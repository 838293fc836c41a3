/*
 * Checks the thermal receipt by laying out sample data and reading the display list that comes
 * back: which texts appear, where their boxes lie, which way they are shaped and how the height
 * grows. The layout tests start from one sample receipt, change the fields they are about and look
 * runs up by text, font or position. One test also paints a run into an image, because the order
 * of glyphs inside a run shows only in its ink. The last test skips the layout and checks how a
 * number and its currency are written.
 */
#include "printing/receipt_view.h"

#include <algorithm>

#include <QPainter>
#include <gtest/gtest.h>

#include "printing/amount_text.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_fonts.h"
#include "printing/testing/receipt_test_support.h"

namespace dz::printing {
namespace {

// The figures agree with each other: 15 × 2 + 12.5 × 1 = 42.5, and without a discount the subtotal
// equals the total. Cases that set only a discount leave the total as it is, because they look for
// a single text and not for sums that add up.
ReceiptData receipt() {
  ReceiptData data;
  data.workspaceName = "متجر النور";
  data.shopName = "بقالة الأمل";
  data.repName = "سامي";
  data.dateText = "2025-03-07";
  data.currency = "₪";
  data.lines = {receiptLine("زيت", "كرتون", 15, 2), receiptLine("أرز", "كيس", 12.5, 1)};
  data.subtotal = 42.5;
  data.total = 42.5;
  data.footer = "شكراً لتعاملكم معنا";
  return data;
}

std::size_t count(const DisplayList& list, auto predicate) {
  return static_cast<std::size_t>(std::count_if(list.items.begin(), list.items.end(), predicate));
}

class ThermalLayout : public ::testing::Test {
 protected:
  DisplayList layout(const ReceiptData& data) {
    return ReceiptView{data}.layout(kThermalReceiptWidth, settings);
  }
  // Read at each call of layout(), so a test can change it first. GoogleTest builds a new fixture
  // for each test, so such a change does not reach the others.
  model::TenantSettings settings;
};

TEST_F(ThermalLayout, PiecesArePresentOrAbsentAsTheReceiptSays) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(ReceiptData&);
    QString text;
    bool shown;
  };
  // Optional pieces come in pairs, one case with the piece and one without, so a layout that draws
  // it regardless or leaves it out regardless fails one of the two. The line changed is lines[1],
  // the only one packed in "كيس", so emptying its pack removes that text from the whole receipt.
  const Case cases[] = {
      {"no order discount, no discount row", [](ReceiptData&) {}, "الخصم", false},
      {"order discount row", [](ReceiptData& d) { d.discount = 5; d.total = 37.5; }, "الخصم", true},
      {"order discount amount", [](ReceiptData& d) { d.discount = 5; }, "-5", true},
      {"no line discount, no sub-line", [](ReceiptData&) {}, "خصم", false},
      {"line discount sub-line", [](ReceiptData& d) { d.lines[1].discount = 2; }, "خصم", true},
      {"line discount amount", [](ReceiptData& d) { d.lines[1].discount = 2; }, "-2", true},
      {"pack shown", [](ReceiptData&) {}, "كيس", true},
      {"empty pack not shown", [](ReceiptData& d) { d.lines[1].pack = ""; }, "كيس", false},
      {"rep and dot", [](ReceiptData&) {}, "\u00B7", true},
      {"no rep, no dot", [](ReceiptData& d) { d.repName = ""; }, "\u00B7", false},
      {"business name", [](ReceiptData&) {}, "متجر النور", true},
      {"no business name", [](ReceiptData& d) { d.workspaceName = ""; }, "متجر النور", false},
      {"footer", [](ReceiptData&) {}, "شكراً لتعاملكم معنا", true},
      {"no footer", [](ReceiptData& d) { d.footer.reset(); }, "شكراً لتعاملكم معنا", false},
      {"subtotal always", [](ReceiptData& d) { d.lines.clear(); }, "المجموع الفرعي", true},
      {"total always", [](ReceiptData& d) { d.lines.clear(); }, "الإجمالي", true},
      {"credit always", [](ReceiptData&) {}, kReceiptCreditArabic, true},
      {"date always", [](ReceiptData& d) { d.repName = ""; }, "2025-03-07", true},
  };
  for (const Case& c : cases) {
    // A new receipt for each case keeps the changes from adding up.
    ReceiptData data = receipt();
    c.change(data);
    EXPECT_EQ(findTextRun(layout(data), c.text) != nullptr, c.shown) << c.name;
  }
}

TEST_F(ThermalLayout, AmountsAreLeftToRightRunsAtTheLeftAndLabelsAtTheRight) {
  ReceiptData data = receipt();
  // One unit makes the unit price, the line total and the subtotal all read "1,234.57", so the
  // checks below have to tell them apart by position.
  data.lines = {receiptLine("زيت", "", 1234.567, 1)};
  data.subtotal = 1234.567;
  data.discount = 5;
  data.total = 1229.567;
  const DisplayList list = layout(data);
  EXPECT_EQ(list.size.width(), 576);

  for (const char* amount : {"1,234.57", "-5", "1,229.57"}) {
    const DrawnAmount drawn = findAmount(list, QString::fromUtf8(amount), "₪");
    ASSERT_TRUE(drawn) << amount;
    EXPECT_EQ(drawn.number->direction, Qt::LeftToRight) << amount;
  }
  const TextRun* times = findTextRun(list, "× 1");
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->direction, Qt::LeftToRight);
  const TextRun* date = findTextRun(list, "2025-03-07");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->direction, Qt::LeftToRight);

  // Totals rows: the label's right edge on the column's right, the amount on its left.
  for (const auto& [label, amount] : {std::pair{"المجموع الفرعي", "1,234.57"},
                                      std::pair{"الخصم", "-5"}, std::pair{"الإجمالي", "1,229.57"}}) {
    const TextRun* labelRun = findTextRun(list, QString::fromUtf8(label));
    ASSERT_NE(labelRun, nullptr) << label;
    EXPECT_EQ(labelRun->direction, Qt::RightToLeft);
    // The column runs from 28 to 548, which is 576 less 28 at either side.
    EXPECT_DOUBLE_EQ(labelRun->box.right(), 548) << label;
    const auto amountRuns = textRuns(list);
    // The first run with this text may belong to another row, so all runs are searched for one
    // that starts at the column's left edge and lies on the label's row. Vertical centres are
    // compared because the two boxes need not have the same height.
    const bool amountAtLeft = std::any_of(amountRuns.begin(), amountRuns.end(), [&](const TextRun* r) {
      return r->text == QString::fromUtf8(amount) && r->box.left() == 28 &&
             std::abs(r->box.center().y() - labelRun->box.center().y()) < 0.01 &&
             findAmount(list, r->text, "₪");
    });
    EXPECT_TRUE(amountAtLeft) << amount;
  }

  // The line's name at the right, its unit price left of it, its total at the far left.
  const TextRun* name = findTextRun(list, "زيت");
  ASSERT_NE(name, nullptr);
  EXPECT_DOUBLE_EQ(name->box.right(), 548);
  const auto lineRuns = textRuns(list);
  std::vector<const TextRun*> sameRow;
  for (const TextRun* run : lineRuns)
    if (run->box.top() == name->box.top() && run != name) sameRow.push_back(run);
  // The numbers of the unit price and the line total, each with its currency.
  std::erase_if(sameRow, [](const TextRun* run) { return run->text == "₪"; });
  ASSERT_EQ(sameRow.size(), 2u);
  // Both numbers have the same text here, so only the left edge says which one is the line total.
  const TextRun* total = sameRow[0]->box.left() < sameRow[1]->box.left() ? sameRow[0] : sameRow[1];
  const TextRun* price = total == sameRow[0] ? sameRow[1] : sameRow[0];
  EXPECT_TRUE(findAmount(list, total->text, "₪"));
  EXPECT_TRUE(findAmount(list, price->text, "₪"));
  EXPECT_EQ(total->box.left(), 28);
  EXPECT_GE(price->box.left(), 28 + 120 + 14);
  EXPECT_GE(name->box.left(), price->box.right() + 38);
}

// The columns of a painted run that hold ink, each as its topmost and bottommost inked row.
std::vector<std::pair<int, int>> inkColumns(const TextRun& run) {
  // The 20 spare pixels, with the run moved to (10, 10), leave a margin around the box, so ink
  // that overhangs it is not cut off.
  QImage image(int(run.box.width()) + 20, int(run.box.height()) + 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  DisplayList list;
  TextRun moved = run;
  moved.box.moveTopLeft(QPointF(10, 10));
  list.items.push_back(moved);
  QPainter painter(&image);
  paintDisplayList(painter, list);
  // Painting has to end before the pixels are read and while the image still exists.
  painter.end();
  std::vector<std::pair<int, int>> columns;
  for (int x = 0; x < image.width(); ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      // Smoothed edges lighter than middle grey do not count as ink.
      if (qGray(image.pixel(x, y)) < 128) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top >= 0) columns.emplace_back(top, bottom);
  }
  return columns;
}

TEST_F(ThermalLayout, NegativeAmountsKeepTheirOrderInsideRightToLeftRows) {
  ReceiptData data = receipt();
  data.discount = 5;
  const DisplayList list = layout(data);
  const TextRun* amount = findAmount(list, "-5", "₪").number;
  ASSERT_NE(amount, nullptr);
  // Painted left to right, the minus sign (a short bar) is the leftmost ink; the same text
  // given the receipt's right-to-left direction would put the bar at the right of the digit.
  const auto shortBar = [](const std::pair<int, int>& column) {
    // A column inked from row 20 to row 24 gives 4 and counts as the bar, while the outer column
    // of the digit has to span 6 or more.
    return column.second - column.first < 6;
  };
  const auto leftToRight = inkColumns(*amount);
  ASSERT_FALSE(leftToRight.empty());
  EXPECT_TRUE(shortBar(leftToRight.front()));
  // The control: only the direction differs, so the bar changing sides proves that the check above
  // really depends on it.
  TextRun reversed = *amount;
  reversed.direction = Qt::RightToLeft;
  const auto rightToLeft = inkColumns(reversed);
  ASSERT_FALSE(rightToLeft.empty());
  EXPECT_FALSE(shortBar(rightToLeft.front()));
  EXPECT_TRUE(shortBar(rightToLeft.back()));
}

TEST_F(ThermalLayout, WithoutHeadingsTheMetaLineComesFirst) {
  ReceiptData data = receipt();
  data.workspaceName = "";
  data.shopName = "";
  const DisplayList list = layout(data);
  ASSERT_FALSE(list.items.empty());
  // Being the very first item also shows that no empty heading, rule or image is left in front of
  // it.
  const auto* first = std::get_if<TextRun>(&list.items.front());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, "سامي");
  // Rep, dot and date read right to left on one row, 10 apart, centred.
  const TextRun* dot = findTextRun(list, "\u00B7");
  const TextRun* date = findTextRun(list, "2025-03-07");
  ASSERT_NE(dot, nullptr);
  ASSERT_NE(date, nullptr);
  EXPECT_NEAR(first->box.left() - dot->box.right(), 10, 1e-9);
  EXPECT_NEAR(dot->box.left() - date->box.right(), 10, 1e-9);
  // The rep is the rightmost piece and the date the leftmost, so the middle of their outer edges
  // is the middle of the paper, 576 / 2 = 288.
  EXPECT_NEAR((first->box.right() + date->box.left()) / 2, 288, 1e-9);
  EXPECT_GE(first->box.top(), 24 + 10);
}

TEST_F(ThermalLayout, LogoRulesAndHeightGrowWithTheContent) {
  ReceiptData data = receipt();
  data.lines.clear();
  double previous = layout(data).size.height();
  EXPECT_GT(previous, 24 + 24);
  for (int rows = 1; rows <= 6; ++rows) {
    // Odd rows carry a pack and even rows none, so both kinds have to add height.
    data.lines.push_back(receiptLine("صنف", rows % 2 ? "علبة" : "", 3, rows, rows == 3 ? 1 : 0));
    const double height = layout(data).size.height();
    EXPECT_GT(height, previous + 18) << rows;
    previous = height;
  }

  const DisplayList plain = layout(data);
  EXPECT_EQ(count(plain, [](const DisplayItem& i) { return std::holds_alternative<ImageRun>(i); }), 0u);
  // Three rules across the 520-wide column, the last one faint.
  std::vector<const RuleRun*> rules;
  for (const DisplayItem& item : plain.items)
    if (const auto* rule = std::get_if<RuleRun>(&item)) rules.push_back(rule);
  // Six lines are laid out at this point, so a count of three also shows that no rule is drawn
  // between lines.
  ASSERT_EQ(rules.size(), 3u);
  for (const RuleRun* rule : rules) EXPECT_EQ(rule->box, QRectF(28, rule->box.top(), 520, 3));
  EXPECT_EQ(rules[0]->color.alpha(), 255);
  EXPECT_NEAR(rules[2]->color.alphaF(), 0.45, 0.01);

  QImage logo(100, 50, QImage::Format_Grayscale8);
  logo.fill(0);
  data.logo = ReceiptLogo{logo};
  const DisplayList withLogo = layout(data);
  const auto* image = std::get_if<ImageRun>(&withLogo.items.front());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->box, QRectF(108, 24, 360, 180));  // fitted to 360 wide, centred
  // The logo may add only its own height and the gap of 14 under it. The 100 × 50 image is scaled
  // by 3.6 to 360 × 180, and (576 − 360) / 2 gives the left edge of 108.
  EXPECT_DOUBLE_EQ(withLogo.size.height(), plain.size.height() + 180 + 14);
}

TEST_F(ThermalLayout, LongNamesWrapBesideTheFigures) {
  ReceiptData data = receipt();
  data.lines = {receiptLine("زيت زيتون بكر ممتاز من مزارع الشمال عبوة زجاجية كبيرة مع غطاء محكم", "",
                     99.99, 12)};
  const DisplayList list = layout(data);
  std::vector<const TextRun*> nameLines;
  // Taken over all runs in the mono font, not just those beside the name, so the limit is at least
  // as strict as the name's own row needs.
  double figuresRight = 0;
  for (const TextRun* run : textRuns(list)) {
    if (run->font.pixelSize() == 27) nameLines.push_back(run);
    if (run->font.family() == kReceiptMonoFamily) figuresRight = std::max(figuresRight, run->box.right());
  }
  // Guards the loop below, which would prove nothing about wrapping if the name stayed on one line
  // or no run had this font size.
  ASSERT_GE(nameLines.size(), 2u);
  for (const TextRun* run : nameLines) {
    EXPECT_LE(run->box.right(), 548.0 + 1e-9);
    EXPECT_GE(run->box.left(), figuresRight + 38 - 1e-9);
  }
}

TEST_F(ThermalLayout, AmountTextUsesTheTenantDecimalsAndCurrency) {
  struct Case {
    double value;
    std::int64_t decimals;
    const char* currency;
    const char* number;
    Qt::LayoutDirection currencyDirection;
  };
  // The number of decimals is an upper limit: 42.5 at two stays "42.5", and a huge setting still
  // stops at six digits. A value that rounds to zero loses its minus sign, as −1.8e-15 does. The
  // currency's direction follows its own script, whatever the sign or size of the number.
  const Case cases[] = {
      {42.5, 2, "₪", "42.5", Qt::LeftToRight},
      {1234.567, 2, "₪", "1,234.57", Qt::LeftToRight},
      {-5, 2, "₪", "-5", Qt::LeftToRight},
      {1234.567, 0, "JD", "1,235", Qt::LeftToRight},
      {0.1234567, 1'000'000'000'000, "JD", "0.123457", Qt::LeftToRight},
      {12.345, 3, "ر.ع.", "12.345", Qt::RightToLeft},
      {-1.8e-15, 3, "ر.ع.", "0", Qt::RightToLeft},
  };
  for (const Case& c : cases) {
    settings.currencyDecimals = c.decimals;
    const AmountParts parts = receiptAmountParts(c.value, settings, c.currency);
    EXPECT_EQ(parts.number, QString::fromUtf8(c.number)) << c.value;
    EXPECT_EQ(parts.currency, QString::fromUtf8(c.currency)) << c.value;
    EXPECT_EQ(parts.currencyDirection, c.currencyDirection) << c.value;
  }
}

}  // namespace
}  // namespace dz::printing
