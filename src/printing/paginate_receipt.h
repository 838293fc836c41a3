#pragma once
// Splitting a receipt's lines into A4 invoice pages. Row heights are estimates (52 points for a
// plain row, 68 with a pack text or a discount, 84 with both) filled greedily against the room
// a page leaves for rows: 486 points on the first page, which carries the invoice header, 696
// on every later one. The layout never checks the estimates. Pure; safe from any thread.
#include <span>
#include <vector>

#include "printing/receipt_data.h"

namespace dz::printing {

inline constexpr double kFirstPageRowCapacity = 486;
inline constexpr double kLaterPageRowCapacity = 696;
// Room the totals and the footer note need under the rows of the last page.
inline constexpr double kTotalsBlockEstimate = 150;

// The estimated height of one row on the A4 page. A discount that is not a number counts as
// none.
double estimatedA4RowHeight(const ReceiptLine& line);

// The pages, each a list of lines, in receipt order; never empty. A page closes before the line
// that would bring its rows past its capacity (a line that exactly reaches it stays); the first
// line of a page is always placed. When the last page has no room left for the totals, one more
// page without lines is added for them. No lines give one empty page.
std::vector<std::vector<ReceiptLine>> paginateReceipt(std::span<const ReceiptLine> lines);

}  // namespace dz::printing
