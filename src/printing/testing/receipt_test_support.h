#pragma once
// Helpers the printing tests share: a receipt line made from its figures, and the text runs of
// a laid-out page.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "printing/display_list.h"
#include "printing/receipt_data.h"

namespace dz::printing {

// A line whose lineTotal is unitPrice × qty.
inline ReceiptLine receiptLine(std::string name, std::string pack, double unitPrice,
                               std::int64_t qty, double discount = 0) {
  ReceiptLine line;
  line.name = std::move(name);
  line.pack = std::move(pack);
  line.unitPrice = unitPrice;
  line.qty = qty;
  line.lineTotal = unitPrice * double(qty);
  line.discount = discount;
  return line;
}

// A receipt to share or export: a store, a shop, a rep, `lines` lines of one product with
// quantities 1, 2, 3, ... at 10 each, and their total.
inline ReceiptData sampleReceipt(int lines = 3) {
  ReceiptData data;
  data.workspaceName = "متجر التجربة";
  data.shopName = "سوبرماركت النور";
  data.repName = "سامي";
  data.dateText = "2025-03-07";
  data.currency = "ر.س";
  data.orderNumber = "ORD-17";
  for (int i = 0; i < lines; ++i) {
    data.lines.push_back(receiptLine("زيت زيتون", "كرتون", 10, i + 1));
    data.subtotal += data.lines.back().lineTotal;
  }
  data.total = data.subtotal;
  return data;
}

inline std::vector<const TextRun*> textRuns(const DisplayList& list) {
  std::vector<const TextRun*> found;
  for (const DisplayItem& item : list.items)
    if (const auto* run = std::get_if<TextRun>(&item)) found.push_back(run);
  return found;
}

// The first run whose text is `text`, or null.
inline const TextRun* findTextRun(const DisplayList& list, const QString& text) {
  for (const TextRun* run : textRuns(list))
    if (run->text == text) return run;
  return nullptr;
}

}  // namespace dz::printing
