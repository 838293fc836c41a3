#pragma once
// What a receipt shows, as a plain value free of any drawing library: the rows and every printed
// field, with the store logo still as the bytes of its image file. The application state builds
// one when an order is placed; the printing layer turns it into its drawable receipt, decoding
// and thresholding the logo there. Copies are independent and may go to any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/identifiers.h"

namespace dz::model {

// The thanks a receipt ends with: the footer of every receipt made when an order is placed,
// and of a printed order's receipt when the tenant has no footer of its own.
inline constexpr const char* kDefaultReceiptFooter = "شكراً لتعاملكم معنا";

// One row of a receipt, one per order line.
struct ReceiptLine {
  Uuid id{};              // random, made with the row; views key rows by it
  std::string name;       // product name
  std::string pack;       // packaging text; may be empty
  double unitPrice = 0;   // price of one unit as printed
  std::int64_t qty = 0;
  double lineTotal = 0;   // unitPrice × qty, before the row's own discount
  double discount = 0;    // taken off this row; 0 means none
};

// The fields of a receipt with the same meanings and invariants as the printed receipt
// (lineTotal gross, subtotal the sum of the line totals, total = subtotal − discount).
struct ReceiptContent {
  std::string workspaceName;
  std::string shopName;
  std::string repName;
  std::string dateText;  // "yyyy-MM-dd"
  std::string currency;
  std::vector<ReceiptLine> lines;
  double subtotal = 0;
  double discount = 0;
  double total = 0;
  std::optional<std::string> footer;
  // The store logo's image file, present only when the receipt is to carry a logo; the printing
  // layer leaves the logo out when these bytes do not decode.
  std::optional<std::vector<std::uint8_t>> logoData;
  std::optional<std::string> orderNumber;
  std::optional<std::string> taxNumber;
  std::optional<std::string> businessAddress;
};

}  // namespace dz::model
