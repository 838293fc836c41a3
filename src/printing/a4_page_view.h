#pragma once
// One A4 page of the invoice form of a receipt, laid out right to left on a 595 × 842 point page
// with 36 points of padding. The first page carries the invoice header (store, logo, title,
// order number, date, customer and rep); a page with rows has the column header and one row per
// line; the last page carries the totals and the footer note; every page ends with the credit
// and "صفحة i من n" at the bottom of the content area. Amounts, numbers and the date are
// left-to-right runs inside the right-to-left page.
//
// The layout is in units of 1/kA4LayoutScale point, so that every font size of the page
// (11.5, 10.5, 12.5 …) is a whole number of units; draw it scaled by 1/kA4LayoutScale to get
// points. Laying out measures text with the bundled fonts, so a QGuiApplication must exist.
// Rows whose real height passes the content area (long names wrap) run on under the page
// footer, which always stays at the bottom of the page.
#include <vector>

#include "model/tenant_settings.h"
#include "printing/display_list.h"
#include "printing/receipt_data.h"

namespace dz::printing {

inline constexpr double kA4PageWidth = 595;   // points
inline constexpr double kA4PageHeight = 842;  // points
inline constexpr double kA4LayoutScale = 2;   // layout units per point

// The column widths the PDF export gives every page, in points.
inline constexpr double kA4PriceColumn = 92;
inline constexpr double kA4QtyColumn = 48;
inline constexpr double kA4TotalColumn = 96;

struct ReceiptA4PageView {
  ReceiptData data;               // the whole receipt
  std::vector<ReceiptLine> rows;  // the lines this page shows, in receipt order
  bool isFirst = true;            // shows the invoice header
  bool isLast = true;             // shows the totals and the footer note
  int pageIndex = 0;              // 0-based
  int pageCount = 1;
  double priceColumn = kA4PriceColumn;  // points
  double qtyColumn = kA4QtyColumn;
  double totalColumn = kA4TotalColumn;

  // The page, kA4PageWidth × kA4PageHeight points in layout units. Amounts use the settings'
  // currency decimals.
  DisplayList layout(const model::TenantSettings& settings) const;
};

}  // namespace dz::printing
