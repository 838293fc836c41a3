/*
 * Fills pages in one pass with a single open page and its used height, then checks the totals
 * against the last page once the lines have run out.
 */
#include "printing/paginate_receipt.h"

namespace dz::printing {

double estimatedA4RowHeight(const ReceiptLine& line) {
  const bool hasPack = !line.pack.empty();
  const bool hasDiscount = line.discount > 0;  // false for NaN
  if (hasPack && hasDiscount) return 84;
  if (hasPack || hasDiscount) return 68;
  return 52;
}

std::vector<std::vector<ReceiptLine>> paginateReceipt(std::span<const ReceiptLine> lines) {
  std::vector<std::vector<ReceiptLine>> pages;
  std::vector<ReceiptLine> page;
  double used = 0;
  // Evaluated at each call, so the limit changes from 486 to 696 as soon as the first page is
  // pushed.
  const auto capacity = [&pages] {
    return pages.empty() ? kFirstPageRowCapacity : kLaterPageRowCapacity;
  };
  for (const ReceiptLine& line : lines) {
    const double height = estimatedA4RowHeight(line);
    if (!page.empty() && used + height > capacity()) {
      pages.push_back(std::move(page));
      // The move leaves the vector in an unspecified state, so it is cleared before reuse.
      page.clear();
      used = 0;
    }
    page.push_back(line);
    used += height;
  }
  // The capacity of the page still open, asked before it is appended.
  const bool totalsFit = used + kTotalsBlockEstimate <= capacity();
  pages.push_back(std::move(page));
  if (!totalsFit) pages.emplace_back();
  return pages;
}

}  // namespace dz::printing
