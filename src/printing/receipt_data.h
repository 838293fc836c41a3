#pragma once
// The receipt as a plain value: built once from a placed order (or from the cart when an order
// is confirmed), then only read by the thermal view, printing, the A4 pages and PDF export.
// Copies are cheap to make and independent, except the logo image, which copies share.
//
// Invariants every producer keeps: a line's lineTotal is gross (its own discount is not taken
// off); subtotal is the sum of the lines' lineTotal; discount holds everything taken off;
// total = subtotal − discount. Amounts are not rounded here, only when they are formatted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "model/identifiers.h"
#include "model/receipt_content.h"

namespace dz::printing {

// One row of the receipt, one per order item (shared with the receipt content the state
// builds).
using model::ReceiptLine;

// The store logo as receipts carry it.
struct ReceiptLogo {
  // 8-bit grey (QImage::Format_Grayscale8), every pixel 0 (black) or 255 (white), at most 360
  // pixels wide. Never modified once made; copies of the receipt share it.
  QImage cgImage;
};

struct ReceiptData {
  std::string workspaceName;  // business name heading; empty when the tenant hides it
  std::string shopName;       // the customer's name; empty without a customer
  std::string repName;        // display name of the rep who took the order
  std::string dateText;       // "yyyy-MM-dd"
  std::string currency;       // written after every amount
  std::vector<ReceiptLine> lines;
  double subtotal = 0;
  double discount = 0;
  double total = 0;
  std::optional<std::string> footer;
  std::optional<ReceiptLogo> logo;
  std::optional<std::string> orderNumber;
  std::optional<std::string> taxNumber;
  std::optional<std::string> businessAddress;
};

}  // namespace dz::printing
