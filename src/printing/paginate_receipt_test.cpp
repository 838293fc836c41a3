/*
 * Checks the row estimates and the page breaks they lead to, using lines built by small factories
 * whose only layout-relevant differences are pack and discount. Most layout checks reduce the
 * pages to their line counts through pageSizes, and a separate test covers the order of the lines,
 * which counts cannot show.
 */
#include "printing/paginate_receipt.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace dz::printing {
namespace {

ReceiptLine plain() { return ReceiptLine{.name = "زيت", .unitPrice = 1, .qty = 1, .lineTotal = 1}; }
ReceiptLine packed() {
  ReceiptLine line = plain();
  line.pack = "كرتون";
  return line;
}
ReceiptLine discounted() {
  ReceiptLine line = plain();
  line.discount = 0.5;
  return line;
}
ReceiptLine packedAndDiscounted() {
  ReceiptLine line = packed();
  line.discount = 0.5;
  return line;
}

// Calls the factory once and copies its line, so the rows are identical and their total height is
// count times one estimate.
std::vector<ReceiptLine> repeat(ReceiptLine (*make)(), int count) {
  return std::vector<ReceiptLine>(static_cast<std::size_t>(count), make());
}

std::vector<std::size_t> pageSizes(const std::vector<ReceiptLine>& lines) {
  std::vector<std::size_t> sizes;
  for (const auto& page : paginateReceipt(lines)) sizes.push_back(page.size());
  return sizes;
}

TEST(PaginateReceipt, RowHeightsFollowPackAndDiscount) {
  // Starts from a packed line so that 68 proves both halves: the pack still counts, and NaN adds
  // nothing, where a real discount would give 84.
  ReceiptLine nanDiscount = packed();
  nanDiscount.discount = std::numeric_limits<double>::quiet_NaN();
  ReceiptLine negativeDiscount = plain();
  negativeDiscount.discount = -3;
  EXPECT_EQ(estimatedA4RowHeight(plain()), 52);
  EXPECT_EQ(estimatedA4RowHeight(packed()), 68);
  EXPECT_EQ(estimatedA4RowHeight(discounted()), 68);
  EXPECT_EQ(estimatedA4RowHeight(packedAndDiscounted()), 84);
  EXPECT_EQ(estimatedA4RowHeight(nanDiscount), 68);  // a NaN discount counts as none
  EXPECT_EQ(estimatedA4RowHeight(negativeDiscount), 52);
}

TEST(PaginateReceipt, PageCountsForLineCounts) {
  struct Case {
    const char* name;
    std::vector<ReceiptLine> lines;
    std::vector<std::size_t> pages;
  };
  auto concat = [](std::vector<ReceiptLine> a, const std::vector<ReceiptLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Nine plain rows use 468 of the first page's 486 points. On a later page 13 use 676 of 696, and
  // a 14th would need 728. A trailing 0 is the page added for the totals alone.
  const Case cases[] = {
      {"no lines: one empty page", {}, {0}},
      {"one line", repeat(plain, 1), {1}},
      {"six plain lines and the totals on one page (312 + 150 <= 486)", repeat(plain, 6), {6}},
      {"seven plain lines leave room for the totals (364 + 150 > 486)", repeat(plain, 7), {7, 0}},
      {"nine plain lines fit, their totals go to a page of their own", repeat(plain, 9), {9, 0}},
      {"the tenth plain line starts page 2 (520 > 486)", repeat(plain, 10), {9, 1}},
      {"a later page takes 13 plain lines (676), the 14th starts another", repeat(plain, 23),
       {9, 13, 1}},
      {"13 plain lines on a later page leave no room for the totals", repeat(plain, 22),
       {9, 13, 0}},
      {"seven packed lines on the first page (476)", repeat(packed, 8), {7, 1}},
      {"five lines with pack and discount on the first page (420)", repeat(packedAndDiscounted, 6),
       {5, 1}},
      // Page 2 holds 84 + 9 × 68 = 696, exactly its capacity: the tenth line stays.
      {"a later page filled exactly",
       concat(concat(repeat(plain, 9), repeat(packedAndDiscounted, 1)), repeat(packed, 9)),
       {9, 10, 0}},
      {"the line after an exact fit opens the next page",
       concat(concat(concat(repeat(plain, 9), repeat(packedAndDiscounted, 1)), repeat(packed, 9)),
              repeat(discounted, 1)),
       {9, 10, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(pageSizes(c.lines), c.pages) << c.name;
}

TEST(PaginateReceipt, PagesKeepTheLinesInReceiptOrder) {
  std::vector<ReceiptLine> lines = repeat(plain, 25);
  // The quantity plays no part in the row height, so it can serve as a sequence number. The 25
  // plain lines spread over three pages of 9, 13 and 3, which takes the check across both kinds of
  // page break.
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].qty = static_cast<std::int64_t>(i);
  std::int64_t expected = 0;
  for (const auto& page : paginateReceipt(lines))
    for (const ReceiptLine& line : page) EXPECT_EQ(line.qty, expected++);
  // Catches lines missing from the end, which the loop above would not notice.
  EXPECT_EQ(expected, 25);
}

}  // namespace
}  // namespace dz::printing
