/*
 * Checks the product form's fields in a fixed order, returning the message of the first failure,
 * and fills in a blank abbreviation from the product's name.
 */
#include "model/product_form.h"

#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/unicode_text.h"

namespace dz::model {

std::optional<std::string> validateProductForm(std::string_view name, std::string_view priceText,
                                               bool hasStockLocation) {
  if (trimWhitespace(name).empty()) return "أدخل اسم المنتج";
  // This trim leaves line breaks in place, so a price ending in one is refused as not a number.
  const TypedAmount price = readTypedAmount(trimWhitespace(priceText));
  if (!price.value) return "أدخل سعرًا صحيحًا";
  if (price.tooLarge) return "المبلغ أكبر من الحد المسموح";
  if (*price.value < 0) return "لا يمكن أن يكون السعر سالبًا";
  if (!hasStockLocation) return "بانتظار مزامنة مواقع المخزون";
  return std::nullopt;
}

std::string normalizedProductAbbreviation(std::string_view abbr, std::string_view name) {
  if (!trimWhitespace(abbr).empty()) return std::string(abbr);
  return leadingGraphemes(trimWhitespaceAndNewlines(name), 2);
}

}  // namespace dz::model
