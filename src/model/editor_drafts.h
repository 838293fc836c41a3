#pragma once
// The new, empty rows the customer, product and category editors start from. Each gets a fresh
// UUIDv7 id. They work on any row type with the named fields (the store's customer, product and
// category rows), so the rules live here beside the id helper. Safe from any thread.
#include <optional>
#include <string>

#include "model/identifiers.h"

namespace dz::model {

// The colour a new category starts with (OKLCH).
inline constexpr double kDraftCategoryL = 0.55;
inline constexpr double kDraftCategoryC = 0.12;
inline constexpr double kDraftCategoryH = 250;

// The key of a category made on the device: the first 12 characters of its id (the first
// group, the hyphen and the first three digits of the second group).
inline std::string draftCategoryKey(const std::string& id) { return id.substr(0, 12); }

// A customer row with a new id and every text field empty.
template <typename CustomerRow>
CustomerRow newCustomerDraft() {
  CustomerRow row{};
  row.id = uuidV7String();
  return row;
}

// A product row with a new id, empty texts, price 0, no minimum price, stock 0 and reorder
// point 0 (a row read from the database carries another default; a draft does not).
template <typename ProductRow>
ProductRow newProductDraft() {
  ProductRow row{};
  row.id = uuidV7String();
  row.price = 0;
  row.minPrice = std::nullopt;
  row.stock = 0;
  row.reorderPoint = 0;
  return row;
}

// A category row with a new id, the key derived from it, an empty name and the draft colour.
template <typename CategoryRow>
CategoryRow newCategoryDraft() {
  CategoryRow row{};
  row.id = uuidV7String();
  row.key = draftCategoryKey(row.id);
  row.colorL = kDraftCategoryL;
  row.colorC = kDraftCategoryC;
  row.colorH = kDraftCategoryH;
  return row;
}

}  // namespace dz::model
