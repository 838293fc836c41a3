/*
 * Finds the products whose normalised fields contain the normalised query as a run of bytes. The
 * constructor builds four keys per product once, at the same position in keys_ as the product has
 * in products_, and search compares the query's key with them. It walks the positions of an
 * earlier answer when that can only narrow, else the whole catalogue. Both sides must go through
 * catalogSearchKey, or spellings that fold together would no longer meet.
 */
#include "ui/catalog/catalog_search.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "model/search_key.h"

namespace dz::ui {
namespace {

std::string composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Text that is already composed comes back as it was, without a conversion to UTF-8 and back.
  if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
  // ICU calls do nothing when handed a failed status, so a failure of the check above must be
  // cleared before normalize.
  status = U_ZERO_ERROR;
  const icu::UnicodeString normal = nfc->normalize(source, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  normal.toUTF8String(out);
  return out;
}

}  // namespace

std::string catalogSearchKey(std::string_view text) {
  // Composing first lets a decomposed hamza on alef fold like the precomposed letter; composing
  // again joins what the folds left next to each other.
  return composed(model::normalizeForSearch(composed(text)));
}

CatalogSearchIndex::CatalogSearchIndex(std::vector<model::Product> products)
    : products_(std::move(products)) {
  keys_.reserve(products_.size());
  for (const auto& p : products_) {
    keys_.push_back({catalogSearchKey(p.name), catalogSearchKey(p.brand),
                     catalogSearchKey(p.barcode), catalogSearchKey(p.abbr)});
  }
}

std::vector<std::uint32_t> CatalogSearchIndex::matching(std::string_view query) const {
  return search(query).positions;
}

CatalogMatches CatalogSearchIndex::search(std::string_view query,
                                          const CatalogMatches* previous) const {
  // The searcher below holds iterators into found.key, so the key must stay unchanged until the
  // last comparison.
  CatalogMatches found{catalogSearchKey(query), {}};
  const std::string& key = found.key;
  if (key.empty()) {
    found.positions.resize(products_.size());
    std::iota(found.positions.begin(), found.positions.end(), 0u);
    return found;
  }
  // Boyer-Moore-Horspool skips ahead by the key's bytes; a search for the key's first byte
  // would stop at every lead byte the Arabic letters share.
  const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
  const auto matches = [&](std::size_t i) {
    for (const auto& field : keys_[i]) {
      if (field.size() >= key.size() &&
          std::search(field.begin(), field.end(), searcher) != field.end()) {
        return true;
      }
    }
    return false;
  };
  // After "caf", the query "cafe" tests only the products "caf" found. The positions index keys_
  // unchecked, so `previous` must come from this same index; their ascending order carries over to
  // the answer.
  if (previous && previous->key.size() <= key.size() &&
      key.find(previous->key) != std::string::npos) {
    for (const auto i : previous->positions) {
      if (matches(i)) found.positions.push_back(i);
    }
    return found;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (matches(i)) found.positions.push_back(static_cast<std::uint32_t>(i));
  }
  return found;
}

std::vector<model::Product> filteredProducts(const std::vector<model::Product>& products,
                                             std::string_view query) {
  const CatalogSearchIndex index(products);
  std::vector<model::Product> out;
  for (const auto i : index.matching(query)) out.push_back(products[i]);
  return out;
}

}  // namespace dz::ui
