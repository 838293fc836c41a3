/*
 * Checks the A4 invoice page by laying it out and inspecting the resulting list of text and image
 * runs, without drawing anything. A sample one-page receipt is built, changed for the case at
 * hand, and passed to the view's `layout` with default settings; the runs are then found by text
 * or type and their boxes compared. Expected positions are worked out by hand in points and
 * multiplied by the layout scale. The first half covers which pieces appear and where the columns,
 * footer, totals and logo stand. The second half feeds overlong names and numbers to the header
 * and checks that its text keeps within the side margins.
 */
#include "printing/a4_page_view.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "printing/testing/receipt_test_support.h"

namespace dz::printing {
namespace {

// Boxes and font sizes come back in layout units, so expectations are written in points times `s`:
// the 36-point padding is 72 units.
constexpr double s = kA4LayoutScale;

// The baseline receipt is first and last page at once, from the view's defaults, so header, rows
// and totals all appear unless a test turns one off. The sums agree: 15 × 2 + 12.5 × 1 = 42.5.
ReceiptA4PageView page() {
  ReceiptA4PageView view;
  ReceiptData& data = view.data;
  data.workspaceName = "متجر النور";
  data.shopName = "بقالة الأمل";
  data.repName = "سامي";
  data.dateText = "2026-01-05";
  data.currency = "₪";
  data.lines = {receiptLine("زيت", "كرتون", 15, 2), receiptLine("أرز", "كيس", 12.5, 1)};
  data.subtotal = 42.5;
  data.total = 42.5;
  data.footer = "شكراً لتعاملكم معنا";
  data.orderNumber = "ORD-17";
  data.taxNumber = "562-118";
  data.businessAddress = "رام الله، شارع الإرسال";
  // The page draws its lines from `rows`, not from `data.lines`. This is a separate copy, so a
  // test that wants different lines on the page has to change `rows`.
  view.rows = data.lines;
  view.pageCount = 1;
  return view;
}

class ReceiptPdfA4Page : public ::testing::Test {
 protected:
  DisplayList layout(const ReceiptA4PageView& view) { return view.layout(settings); }
  // Stays at its defaults in these tests. The amount texts expected below depend on it, because
  // layout takes the currency decimals from the settings.
  model::TenantSettings settings;
};

TEST_F(ReceiptPdfA4Page, PiecesFollowThePageAndTheReceipt) {
  struct Case {
    const char* name;
    // A plain function pointer, which works because the lambdas in the table capture nothing.
    void (*change)(ReceiptA4PageView&);
    QString text;
    bool shown;
  };
  // Mostly pairs: a piece is present on the sample page, then absent once its condition is
  // removed, or the reverse. Labels are written without their trailing space because
  // InlineText::place trims each segment and turns the outer spaces into gaps.
  const Case cases[] = {
      {"header on the first page", [](ReceiptA4PageView&) {}, "فاتورة", true},
      {"no header on a later page", [](ReceiptA4PageView& v) { v.isFirst = false; }, "فاتورة",
       false},
      {"business name", [](ReceiptA4PageView&) {}, "متجر النور", true},
      {"no business name later", [](ReceiptA4PageView& v) { v.isFirst = false; }, "متجر النور",
       false},
      {"order number", [](ReceiptA4PageView&) {}, "ORD-17", true},
      {"no order number", [](ReceiptA4PageView& v) { v.data.orderNumber.reset(); }, "ORD-17",
       false},
      {"address", [](ReceiptA4PageView&) {}, "رام الله، شارع الإرسال", true},
      {"tax label", [](ReceiptA4PageView&) {}, "الرقم الضريبي:", true},
      {"tax number", [](ReceiptA4PageView&) {}, "562-118", true},
      {"no tax number", [](ReceiptA4PageView& v) { v.data.taxNumber.reset(); }, "الرقم الضريبي:",
       false},
      {"customer label", [](ReceiptA4PageView&) {}, "العميل:", true},
      {"no customer", [](ReceiptA4PageView& v) { v.data.shopName.clear(); }, "العميل:", false},
      {"rep label", [](ReceiptA4PageView&) {}, "المندوب:", true},
      {"no rep", [](ReceiptA4PageView& v) { v.data.repName.clear(); }, "المندوب:", false},
      {"column header with rows", [](ReceiptA4PageView&) {}, "الصنف", true},
      {"no column header without rows", [](ReceiptA4PageView& v) { v.rows.clear(); }, "الصنف",
       false},
      {"pack", [](ReceiptA4PageView&) {}, "كيس", true},
      {"empty pack", [](ReceiptA4PageView& v) { v.rows[1].pack.clear(); }, "كيس", false},
      {"no line discount", [](ReceiptA4PageView&) {}, "خصم", false},
      {"line discount", [](ReceiptA4PageView& v) { v.rows[0].discount = 2; }, "خصم", true},
      {"line discount amount", [](ReceiptA4PageView& v) { v.rows[0].discount = 2; }, "-2",
       true},
      {"totals on the last page", [](ReceiptA4PageView&) {}, "المجموع الفرعي", true},
      {"no totals before it", [](ReceiptA4PageView& v) { v.isLast = false; }, "المجموع الفرعي",
       false},
      {"no order discount row", [](ReceiptA4PageView&) {}, "الخصم", false},
      {"order discount row", [](ReceiptA4PageView& v) { v.data.discount = 5; }, "الخصم", true},
      {"order discount amount", [](ReceiptA4PageView& v) { v.data.discount = 5; }, "-5", true},
      {"footer note", [](ReceiptA4PageView&) {}, "شكراً لتعاملكم معنا", true},
      {"empty footer note", [](ReceiptA4PageView& v) { v.data.footer = ""; },
       "شكراً لتعاملكم معنا", false},
      {"no footer note before the last page", [](ReceiptA4PageView& v) { v.isLast = false; },
       "شكراً لتعاملكم معنا", false},
      {"page word", [](ReceiptA4PageView& v) { v.isFirst = v.isLast = false; }, "صفحة", true},
      {"credit", [](ReceiptA4PageView& v) { v.isFirst = v.isLast = false; },
       "طُبعت الفاتورة على برنامج vudod تك", true},
  };
  // Each case starts from a fresh page, so one change can't leak into the next.
  for (const Case& c : cases) {
    ReceiptA4PageView view = page();
    c.change(view);
    // The list is a temporary that lives until the end of this statement, which is enough because
    // the result is only compared with null.
    EXPECT_EQ(findTextRun(layout(view), c.text) != nullptr, c.shown) << c.name;
  }
}

TEST_F(ReceiptPdfA4Page, PageIsA4WithTheFooterAtTheBottomRightToLeft) {
  ReceiptA4PageView view = page();
  // The index is 0-based, so 6 is drawn as "7". Neither 7 nor 9 is a quantity in the sample rows
  // (2 and 1), which keeps the page numbers distinct from the row figures.
  view.pageIndex = 6;
  view.pageCount = 9;
  view.isFirst = false;
  const DisplayList list = layout(view);
  EXPECT_EQ(list.size, QSizeF(595 * s, 842 * s));
  for (const DisplayItem& item : list.items) {
    // The generic lambda works for text, rules and images alike, since each kind of item has a
    // `box`.
    const QRectF box = std::visit([](const auto& i) { return i.box; }, item);
    EXPECT_GE(box.left(), 36 * s - 0.01);
    // The right limit is 595 - 36 = 559 and the bottom one 842 - 36 = 806. The 0.01 slack absorbs
    // floating-point rounding.
    EXPECT_LE(box.right(), 559 * s + 0.01);
    EXPECT_GE(box.top(), 36 * s - 0.01);
    EXPECT_LE(box.bottom(), 806 * s + 0.01);
  }

  // "صفحة 7 من 9", read from the right, at the bottom left; the credit at the bottom right.
  const TextRun* word = findTextRun(list, "صفحة");
  const TextRun* index = findTextRun(list, "7");
  const TextRun* of = findTextRun(list, "من");
  const TextRun* count = findTextRun(list, "9");
  const TextRun* credit = findTextRun(list, "طُبعت الفاتورة على برنامج vudod تك");
  ASSERT_TRUE(word && index && of && count && credit);
  EXPECT_GT(word->box.left(), index->box.right());
  EXPECT_GT(index->box.left(), of->box.right());
  EXPECT_GT(of->box.left(), count->box.right());
  // pageNumber() is placed with its right edge one text width from the left margin, so its last
  // segment, the page count, ends exactly on that margin.
  EXPECT_NEAR(count->box.left(), 36 * s, 0.01);
  EXPECT_NEAR(credit->box.right(), 559 * s, 0.01);
  // The credit and the page number are centred on each other in a footer as high as the taller
  // one. Only the taller is sure to touch the bottom, hence the maximum.
  EXPECT_NEAR(std::max(word->box.bottom(), credit->box.bottom()), 806 * s, 0.01);
  EXPECT_EQ(index->direction, Qt::LeftToRight);
  EXPECT_EQ(index->font.family(), QStringLiteral("IBM Plex Mono"));
  EXPECT_EQ(word->font.pixelSize(), 10 * s);
}

TEST_F(ReceiptPdfA4Page, ColumnsStandFromTheRightAndAmountsRunLeftToRight) {
  ReceiptA4PageView view = page();
  view.rows = {receiptLine("زيت", "", 1234.567, 3)};
  // 1234.567 × 3 = 3703.701. The texts looked up below are rounded to two decimals, with a final
  // zero dropped: "1,234.57" and "3,703.7".
  view.data.subtotal = view.data.total = 3703.701;
  const DisplayList list = layout(view);

  const TextRun* name = findTextRun(list, "زيت");
  // Each amount's currency one space to the right of its number (its column is wide enough).
  const TextRun* price = findAmount(list, "1,234.57", "₪").number;
  const TextRun* qty = findTextRun(list, "3");
  const TextRun* total = findAmount(list, "3,703.7", "₪").number;
  ASSERT_TRUE(name && price && qty && total);
  EXPECT_NEAR(name->box.right(), 559 * s, 0.01);
  // Price, quantity and total frames are 92, 48 and 96 wide, 10 apart, the total at the left;
  // their content sits at the frame's left edge.
  EXPECT_NEAR(total->box.left(), 36 * s, 0.01);
  // Counted from the left margin: 36 + 96 + 10 = 142 points for the quantity, then 142 + 48 + 10 =
  // 200 points for the price.
  EXPECT_NEAR(qty->box.left(), (36 + 96 + 10) * s, 0.01);
  EXPECT_NEAR(price->box.left(), (36 + 96 + 10 + 48 + 10) * s, 0.01);
  for (const TextRun* run : {price, qty, total}) EXPECT_EQ(run->direction, Qt::LeftToRight);
  EXPECT_EQ(name->direction, Qt::RightToLeft);
  EXPECT_EQ(name->box.top(), total->box.top());  // cells are top-aligned

  // The totals stand in a block at most 280 wide at the left edge of the paper.
  const TextRun* label = findTextRun(list, "الإجمالي");
  ASSERT_NE(label, nullptr);
  // The same word heads the total column and labels the final total, so the list holds it twice.
  // The loop finds the run that the first lookup did not return.
  const TextRun* headerLabel = nullptr;
  for (const DisplayItem& item : list.items) {
    const auto* run = std::get_if<TextRun>(&item);
    if (run && run->text == "الإجمالي" && run != label) headerLabel = run;
  }
  ASSERT_NE(headerLabel, nullptr);  // the column header's
  // Which of the two came first in the lookup doesn't matter: the totals stand below the column
  // header, so the one with the larger top is the totals label.
  const TextRun* totalsLabel = label->box.top() > headerLabel->box.top() ? label : headerLabel;
  // The block is the smaller of 280 points and the 523-point content width, so its right edge is
  // at 36 + 280 = 316 points.
  EXPECT_NEAR(totalsLabel->box.right(), (36 + 280) * s, 0.01);
  EXPECT_EQ(totalsLabel->font.pixelSize(), 17 * s);
  EXPECT_TRUE(totalsLabel->font.bold());
}

TEST_F(ReceiptPdfA4Page, LongNamesTakeTwoLinesAndPacksOne) {
  ReceiptA4PageView view = page();
  // The spaces between the repeated words give the text places to wrap, so the name would run to
  // many lines without the limit.
  QString longName;
  for (int i = 0; i < 30; ++i) longName += QStringLiteral("زيت زيتون ");
  QString longPack;
  for (int i = 0; i < 30; ++i) longPack += QStringLiteral("كرتون كبير ");
  view.rows = {receiptLine(longName.toStdString(), longPack.toStdString(), 1, 1)};
  const DisplayList list = layout(view);

  // The content width is 595 - 2 × 36 = 523 points. Taking off the three figure columns and three
  // gaps of 10 leaves 257 points, or 514 units.
  const double nameWidth = (523 - 92 - 48 - 96 - 30) * s;
  int nameLines = 0;
  int packLines = 0;
  for (const DisplayItem& item : list.items) {
    const auto* run = std::get_if<TextRun>(&item);
    if (run == nullptr) continue;
    // Counts drawn lines, not words: each wrapped line is a run of its own, and one containing the
    // word several times still counts once.
    if (run->text.contains(QStringLiteral("زيتون"))) {
      ++nameLines;
      EXPECT_LE(run->box.width(), nameWidth + 0.01);
    }
    if (run->text.contains(QStringLiteral("كبير"))) {
      ++packLines;
      EXPECT_LE(run->box.width(), nameWidth + 0.01);
      // U+2026 is the "…" that elidedText puts where it cuts the text.
      EXPECT_TRUE(run->text.endsWith(QChar(0x2026)));
    }
  }
  EXPECT_EQ(nameLines, 2);
  EXPECT_EQ(packLines, 1);
}

TEST_F(ReceiptPdfA4Page, LogoFitsItsFrameAtTheLeft) {
  ReceiptA4PageView view = page();
  QImage logo(360, 90, QImage::Format_Grayscale8);
  // A QImage created from a size has uninitialised pixels, so they are set before use.
  logo.fill(0);
  view.data.logo = ReceiptLogo{logo};
  const DisplayList list = layout(view);
  const auto image = std::find_if(list.items.begin(), list.items.end(), [](const DisplayItem& i) {
    return std::holds_alternative<ImageRun>(i);
  });
  ASSERT_NE(image, list.items.end());
  // 360 × 90 fitted into the 120 × 56 frame: the width binds, 120 × 30, centred in height.
  EXPECT_EQ(std::get<ImageRun>(*image).box, QRectF(36 * s, (36 + 13) * s, 120 * s, 30 * s));

  // A square logo is centred across the frame.
  view.data.logo = ReceiptLogo{logo.copy(0, 0, 90, 90)};
  // The height binds here: 90 × 90 scales by 56 / 90 to 56 × 56, leaving (120 - 56) / 2 = 32
  // points on either side.
  const DisplayList square = layout(view);
  for (const DisplayItem& item : square.items) {
    if (const auto* run = std::get_if<ImageRun>(&item)) {
      EXPECT_EQ(run->box, QRectF((36 + 32) * s, 36 * s, 56 * s, 56 * s));
    }
  }
  const TextRun* name = findTextRun(list, "متجر النور");
  ASSERT_NE(name, nullptr);
  EXPECT_NEAR(name->box.right(), 559 * s, 0.01);
}

// The parties row, the title row and the tax number keep inside the page's margins, however
// long the names: side by side while they fit, one under the other when not, and a name longer
// than the page is shortened with "…".
class A4PartiesRow : public ReceiptPdfA4Page {
 protected:
  // The header's text runs that leave the margins.
  std::vector<QString> outside(const ReceiptA4PageView& view) {
    // Copies the texts out, because the runs belong to a list that is gone once this function
    // returns. Only the left and right edges are tested, so text running too far down is not
    // reported.
    std::vector<QString> texts;
    for (const DisplayItem& item : layout(view).items) {
      const auto* run = std::get_if<TextRun>(&item);
      if (run == nullptr) continue;
      if (run->box.left() < 36 * s - 0.01 || run->box.right() > (595 - 36) * s + 0.01) {
        texts.push_back(run->text);
      }
    }
    return texts;
  }

  // Returns the first run containing `part`, or null. The pointer leads into `list`, so the caller
  // must keep the list alive while using it.
  const TextRun* runWith(const DisplayList& list, const QString& part) {
    for (const DisplayItem& item : list.items) {
      const auto* run = std::get_if<TextRun>(&item);
      if (run != nullptr && run->text.contains(part)) return run;
    }
    return nullptr;
  }
};

TEST_F(A4PartiesRow, LongNamesStayInsideTheMargins) {
  std::string longRep;  // 36 characters
  // Six letters six times, with no space, so the name offers no word break.
  for (int i = 0; i < 6; ++i) longRep += "عبدالر";
  std::string veryLong;
  for (int i = 0; i < 40; ++i) veryLong += "سوبرماركت ";
  struct Case {
    const char* name;
    // Both long strings are passed in because a lambda that captured them would not convert to a
    // function pointer.
    void (*change)(ReceiptA4PageView&, const std::string&, const std::string&);
  };
  const Case cases[] = {
      {"36-character rep name",
       [](ReceiptA4PageView& v, const std::string& rep, const std::string&) {
         v.data.repName = rep;
         v.data.shopName = "بقالة الأمل والنور للمواد الغذائية والتموينية";
       }},
      {"customer name longer than the page",
       [](ReceiptA4PageView& v, const std::string&, const std::string& long_) {
         // partiesRow shortens each name to the content width less its label. The two parties
         // together then no longer fit, and each takes its own line.
         v.data.shopName = long_;
       }},
      {"rep name longer than the page",
       [](ReceiptA4PageView& v, const std::string&, const std::string& long_) {
         v.data.repName = long_;
       }},
      {"order number longer than the page",
       [](ReceiptA4PageView& v, const std::string&, const std::string&) {
         // The number is cut to what the title and a 10-point gap leave of the row.
         v.data.orderNumber = std::string(120, '7');
       }},
      {"tax number longer than the page",
       [](ReceiptA4PageView& v, const std::string&, const std::string&) {
         v.data.taxNumber = std::string(150, '5');
       }},
      {"date beside a long title",
       [](ReceiptA4PageView& v, const std::string&, const std::string&) {
         // titleRow gives the date a line of its own once title, number, their 10-point gaps and
         // the date add up to more than 523 points.
         v.data.orderNumber = std::string(60, '7');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptA4PageView view = page();
    c.change(view, longRep, veryLong);
    EXPECT_EQ(outside(view), std::vector<QString>{});
  }

  // The 36-character name is drawn whole, apart from the customer's.
  ReceiptA4PageView view = page();
  view.data.repName = longRep;
  view.data.shopName = "بقالة الأمل والنور للمواد الغذائية والتموينية";
  const DisplayList list = layout(view);
  // Searching for all 36 characters proves the name was not shortened, since a cut name would no
  // longer contain them.
  const TextRun* rep = runWith(list, QString::fromStdString(longRep));
  const TextRun* shop = runWith(list, QStringLiteral("بقالة الأمل والنور"));
  ASSERT_TRUE(rep != nullptr && shop != nullptr);
  // Holds for either arrangement, side by side or one under the other.
  EXPECT_FALSE(rep->box.intersects(shop->box));
}

TEST_F(A4PartiesRow, ShortNamesStaySideBySide) {
  const DisplayList list = layout(page());
  const TextRun* rep = runWith(list, QStringLiteral("سامي"));
  const TextRun* shop = runWith(list, QStringLiteral("بقالة الأمل"));
  ASSERT_TRUE(rep != nullptr && shop != nullptr);
  // Both lines are centred on the same height, so the names' middles may differ by at most half a
  // point.
  EXPECT_NEAR(rep->box.center().y(), shop->box.center().y(), 0.5 * s);
  // The customer is added before the rep and placing runs from the right, so the rep stands to the
  // customer's left.
  EXPECT_LT(rep->box.right(), shop->box.left());
}

}  // namespace
}  // namespace dz::printing
