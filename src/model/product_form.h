#pragma once
// The checks and tidying of the product editor's form before a product is saved. Pure; safe
// from any thread.
#include <optional>
#include <string>
#include <string_view>

#include "model/unicode_text.h"

namespace dz::model {

// The Arabic message that blocks saving the form, or nullopt when it may be saved. Checked in
// order, the first failure deciding: the name trimmed of white space is empty; the price text,
// trimmed of white space, is not a number (readTypedAmount); the price is past what a sum of
// money holds ("المبلغ أكبر من الحد المسموح", as every typed amount); the price is below 0; no
// stock location is known yet (`hasStockLocation` false: the application has no store location
// id).
std::optional<std::string> validateProductForm(std::string_view name, std::string_view priceText,
                                               bool hasStockLocation);

// The abbreviation a product is saved with: `abbr` exactly as it is (untrimmed) when it holds
// anything besides white space, else the first two characters (grapheme clusters) of the
// trimmed name, or fewer when the name is shorter.
std::string normalizedProductAbbreviation(std::string_view abbr, std::string_view name);

// A product row tidied for saving: `name` and `brand` trimmed of white space and line breaks,
// `abbr` as normalizedProductAbbreviation gives it, every other field unchanged. Works on any
// row type with text fields `name`, `brand` and `abbr` (the store's product row).
template <typename ProductRow>
ProductRow normalizedProduct(ProductRow row) {
  row.name = trimWhitespaceAndNewlines(row.name);
  row.brand = trimWhitespaceAndNewlines(row.brand);
  row.abbr = normalizedProductAbbreviation(row.abbr, row.name);
  return row;
}

}  // namespace dz::model
