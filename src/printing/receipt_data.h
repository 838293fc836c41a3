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

namespace dz::printing {

// One row of the receipt, one per order item.
struct ReceiptLine {
  model::Uuid id{};       // random, made with the row; views key rows by it
  std::string name;       // product name
  std::string pack;       // packaging text; may be empty
  double unitPrice = 0;   // price of one unit as printed
  std::int64_t qty = 0;
  double lineTotal = 0;   // unitPrice × qty, before the row's own discount
  double discount = 0;    // taken off this row; 0 means none
};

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
