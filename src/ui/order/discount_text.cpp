/*
 * Chooses the field's text by comparing amounts: unreadable text stays at discount 0 and is
 * cleared below 0.
 */
#include "ui/order/discount_text.h"

#include "model/number_format.h"
#include "ui/order/amount_input.h"

namespace dz::ui {

std::string syncDiscountText(const std::string& text, double discount, int decimals) {
  if (readAmount(text).value_or(0.0) == discount) return text;
  return discount > 0 ? model::formatNumber(discount, decimals) : std::string();
}

}  // namespace dz::ui
