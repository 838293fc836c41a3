#pragma once
// The catalogue search: which products a search text finds. A product matches when the
// normalised query occurs, as one contiguous run, in the normalised form of its name, brand,
// barcode or abbreviation (tried in that order); other fields (category, pack, unit, price)
// are never searched. Canonically equivalent spellings (a precomposed letter and its decomposed
// form) match alike. Pure; safe from any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"

namespace dz::ui {

// The form both sides of the search are compared in: composed (NFC), then normalizeForSearch
// (lower case, alef and teh marbuta folds, marks and tatweel dropped, Arabic digits as 0-9,
// trimmed), then composed again. An empty key (spaces or marks only) matches every product.
std::string catalogSearchKey(std::string_view text);

// What one search found: the query's key and the positions of the products it finds.
struct CatalogMatches {
  std::string key;
  std::vector<std::uint32_t> positions;
};

// The searched fields of a catalogue, normalised once, so that a keystroke only compares.
// Built whenever the catalogue changes; a match gives the same answer as normalising the four
// fields afresh.
class CatalogSearchIndex {
 public:
  CatalogSearchIndex() = default;
  explicit CatalogSearchIndex(std::vector<model::Product> products);

  const std::vector<model::Product>& products() const { return products_; }

  // The positions in products() of the products `query` finds, in catalogue order; every
  // position when the query's key is empty.
  std::vector<std::uint32_t> matching(std::string_view query) const;

  // The same search, keeping its key. `previous`, an earlier answer of this index, narrows the
  // work when its key occurs in the new key (the usual keystroke adds a letter): a field that
  // holds the new key holds the previous one, so only the products it found are compared. The
  // answer is the same with or without it.
  CatalogMatches search(std::string_view query, const CatalogMatches* previous = nullptr) const;

 private:
  std::vector<model::Product> products_;
  std::vector<std::array<std::string, 4>> keys_;  // name, brand, barcode, abbr
};

// The products of `products` that `query` finds, in their order (builds a one-off index).
std::vector<model::Product> filteredProducts(const std::vector<model::Product>& products,
                                             std::string_view query);

}  // namespace dz::ui
