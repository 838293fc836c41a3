#pragma once
// Helpers the printing tests share: a receipt line made from its figures, and the text runs of
// a laid-out page.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <QString>

#include "model/money_sum.h"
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
  line.lineTotal = model::moneyProduct(unitPrice, qty);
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

// The currency of a tenant that writes it in Arabic letters, with a full stop of its own at its
// end, and its decimals.
inline constexpr const char* kArabicLetterCurrency = "\u0631.\u0639.";
inline constexpr int kArabicLetterDecimals = 3;

// A receipt in kArabicLetterCurrency whose every amount needs its third decimal: 12.345 × 1 and
// 1.237 × 3 (3.711, with 0.011 off the line), subtotal 16.056, discount 0.021, total 16.035.
inline ReceiptData arabicCurrencyReceipt() {
  ReceiptData data;
  data.workspaceName = "متجر النور";
  data.shopName = "بقالة الأمل";
  data.repName = "سامي";
  data.dateText = "2026-01-05";
  data.currency = kArabicLetterCurrency;
  data.lines = {receiptLine("زيت", "", 12.345, 1), receiptLine("أرز", "كيس", 1.237, 3, 0.011)};
  data.subtotal = 16.056;
  data.discount = 0.021;
  data.total = 16.035;
  data.footer = "شكراً لتعاملكم معنا";
  return data;
}

// The numbers arabicCurrencyReceipt draws, each followed by the currency.
inline const std::vector<QString>& arabicCurrencyReceiptAmounts() {
  static const std::vector<QString> numbers{"12.345", "1.237", "3.711", "-0.011",
                                            "16.056", "-0.021", "16.035"};
  return numbers;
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

// An amount as drawn: the number's run and the currency's run beside it.
struct DrawnAmount {
  const TextRun* number = nullptr;
  const TextRun* currency = nullptr;
  explicit operator bool() const { return number != nullptr && currency != nullptr; }
};

// The first amount drawn whole and in order: a left-to-right run of `number`, and on the same
// line, in the same font, exactly one space's advance to its right, a run of `currency`.
inline DrawnAmount findAmount(const DisplayList& list, const QString& number,
                              const QString& currency) {
  const auto runs = textRuns(list);
  for (const TextRun* figure : runs) {
    if (figure->text != number || figure->direction != Qt::LeftToRight) continue;
    const double space = QFontMetricsF(figure->font).horizontalAdvance(QLatin1Char(' '));
    for (const TextRun* unit : runs) {
      if (unit->text == currency && unit->font == figure->font &&
          std::abs(unit->box.top() - figure->box.top()) < 1e-6 &&
          std::abs(unit->box.left() - (figure->box.right() + space)) < 1e-6) {
        return {figure, unit};
      }
    }
  }
  return {};
}

}  // namespace dz::printing
