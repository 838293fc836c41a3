#pragma once
// The thermal receipt: one long right-to-left column, black on white, laid out for a width in
// points that is also the printer's width in dots when drawn at scale 1 (576 for 80 mm paper).
// From top to bottom: logo, business name, customer, rep and date, a rule, one row per line,
// a rule, subtotal, discount (only when it shows above zero at the tenant's decimals), total,
// footer, a faint rule and the credit lines. Amounts (AmountText), the date and other
// left-to-right texts are shaped in their own runs, so "-5 ₪" and "12.345 ر.ع." keep their order
// inside the right-to-left rows.
//
// Laying out measures text with the bundled fonts, so a QGuiApplication must exist. A layout
// depends only on the receipt, the width and the settings' currency decimals.
#include "model/tenant_settings.h"
#include "printing/display_list.h"
#include "printing/receipt_data.h"

namespace dz::printing {

// The printer's width in dots.
inline constexpr int kThermalReceiptWidth = 576;

// The Latin credit line and the Arabic one under it.
inline constexpr const char* kReceiptCreditLatin = "produced by Zuzara Ruza (zuzararuza.com)";
inline constexpr const char* kReceiptCreditArabic = "طُبعت الفاتورة على برنامج vudod تك";

struct ReceiptView {
  ReceiptData data;

  // The receipt laid out `width` units wide (its height follows the content).
  DisplayList layout(double width, const model::TenantSettings& settings) const;
};

}  // namespace dz::printing
