/*
 * Puts a product list into a chosen order and ties each order to its stored text and menu label.
 * Both sortedProducts overloads pass their list to sortedBy with a small function that reaches the
 * Product behind an element. sortedBy picks the key and the comparison, and sortByKey sorts pairs
 * of key and index before moving the elements out in that order. The table kSorts is the single
 * source for texts, labels, parsing and the list of orders.
 */
#include "model/catalog_sort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace dz::model {
namespace {

struct SortRow {
  CatalogSort sort;
  std::string_view text;
  std::string_view label;
};
// A new enum case needs a row here and a larger array size. Row order is the order allCatalogSorts
// returns.
constexpr std::array<SortRow, 5> kSorts{{
    {CatalogSort::category, "category", "حسب التصنيف"},
    {CatalogSort::nameAsc, "nameAsc", "الاسم (أ–ي)"},
    {CatalogSort::priceAsc, "priceAsc", "السعر (الأقل أولًا)"},
    {CatalogSort::priceDesc, "priceDesc", "السعر (الأعلى أولًا)"},
    {CatalogSort::stockDesc, "stockDesc", "المخزون (الأكثر أولًا)"},
}};

// Requires that `sort` has a row in kSorts, because the search result is dereferenced unchecked.
const SortRow& rowOf(CatalogSort sort) {
  return *std::find_if(kSorts.begin(), kSorts.end(),
                       [sort](const SortRow& row) { return row.sort == sort; });
}

// Sorts `products` stably by a key computed once per product; `productOf` gives the Product an
// element stands for (the element itself, or what a pointer points at).
template <typename Key, typename Element, typename ProductOf, typename KeyOf, typename Before>
std::vector<Element> sortByKey(std::vector<Element> products, ProductOf productOf, KeyOf keyOf,
                               Before before) {
  // Sorting small pairs computes each key once and leaves the elements in place until the end.
  // Prices 5, 1, 9 become (5,0), (1,1), (9,2), sort to (1,1), (5,0), (9,2), and the elements are
  // then taken from positions 1, 0, 2.
  std::vector<std::pair<Key, std::size_t>> keyed;
  keyed.reserve(products.size());
  for (std::size_t i = 0; i < products.size(); ++i) {
    keyed.emplace_back(keyOf(productOf(products[i])), i);
  }
  // Only the keys are compared, so equal keys stay in index order, which is the incoming order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
  std::vector<Element> sorted;
  sorted.reserve(products.size());
  // Each index occurs once, so no element is moved from twice.
  for (auto& [key, index] : keyed) sorted.push_back(std::move(products[index]));
  return sorted;
}

// The collator of the default locale: numeric digit runs, case ignored, accents kept. The
// C/POSIX locale's tailoring is plain code-point order (upper case before all lower case), so
// it falls back to the root collation.
std::unique_ptr<icu::Collator> nameCollator() {
  const icu::Locale& current = icu::Locale::getDefault();
  const icu::Locale& locale =
      std::string_view(current.getVariant()) == "POSIX" ? icu::Locale::getRoot() : current;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  // ICU reports a fallback to a more general locale as a warning, which U_FAILURE does not count,
  // so such a locale still gets a collator.
  if (U_FAILURE(status) || !collator) {
    throw std::runtime_error(std::string("no collator for the default locale: ") +
                             u_errorName(status));
  }
  // Case differs only at the tertiary level, so "item" and "Item" get equal keys while "e" and "é"
  // stay apart.
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("numeric collation unavailable: ") + u_errorName(status));
  }
  return collator;
}

// Turns a name into bytes whose plain comparison gives the collator's order, so the sort itself
// makes no ICU calls. getSortKey returns the full length needed even when the buffer is too short:
// a key of 80 bytes fails to fit in 64, the buffer grows to 80 and the second call fills it.
std::string sortKey(const icu::Collator& collator, const std::string& text) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  std::string key(64, '\0');
  int32_t length = collator.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                       static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(length));
    length = collator.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), length);
  }
  // The key ends with a zero byte, which is left out; keys compare bytewise as unsigned.
  key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return key;
}

// Strict "a before b" on prices, with NaN after every number so the order stays consistent.
bool priceBefore(double a, double b, bool ascending) {
  // Two NaNs return false both ways and so count as equal. With a bare `<`, NaN would tie with
  // both 1 and 5 while 1 is less than 5, which breaks the ordering stable_sort requires.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return ascending ? a < b : a > b;
}

}  // namespace

std::string_view toString(CatalogSort sort) { return rowOf(sort).text; }
std::string_view displayName(CatalogSort sort) { return rowOf(sort).label; }

std::optional<CatalogSort> parseCatalogSort(std::string_view text) {
  for (const auto& row : kSorts) {
    if (row.text == text) return row.sort;
  }
  return std::nullopt;
}

const std::vector<CatalogSort>& allCatalogSorts() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference.
  static const std::vector<CatalogSort> all = [] {
    std::vector<CatalogSort> values;
    for (const auto& row : kSorts) values.push_back(row.sort);
    return values;
  }();
  return all;
}

namespace {

template <typename Element, typename ProductOf>
std::vector<Element> sortedBy(std::vector<Element> products, CatalogSort sort,
                              const StockSource& stockOf, ProductOf productOf) {
  switch (sort) {
    case CatalogSort::category:
      return products;
    case CatalogSort::nameAsc: {
      // The key function captures the collator by reference, so it has to outlive the sortByKey
      // call; it is created once per sort, not per product.
      const auto collator = nameCollator();
      return sortByKey<std::string>(
          std::move(products), productOf,
          [&](const Product& p) { return sortKey(*collator, p.name); },
          [](const std::string& a, const std::string& b) { return a < b; });
    }
    case CatalogSort::priceAsc:
    case CatalogSort::priceDesc: {
      const bool ascending = sort == CatalogSort::priceAsc;
      return sortByKey<double>(
          std::move(products), productOf, [](const Product& p) {
            // A price that cannot be read sorts after every price, as NaN does.
            return p.price.value_or(std::numeric_limits<double>::quiet_NaN());
          },
          [ascending](double a, double b) { return priceBefore(a, b, ascending); });
    }
    case CatalogSort::stockDesc:
      return sortByKey<std::int64_t>(
          std::move(products), productOf,
          [&stockOf](const Product& p) { return stockOf(p.productId); },
          [](std::int64_t a, std::int64_t b) { return a > b; });
  }
  // Reached only by a value outside the listed cases, which leaves the list as given.
  return products;
}

}  // namespace

std::vector<Product> sortedProducts(std::vector<Product> products, CatalogSort sort,
                                    const StockSource& stockOf) {
  return sortedBy(std::move(products), sort, stockOf, [](const Product& p) -> const Product& {
    return p;
  });
}

// The pointers themselves are reordered and the products stay untouched. Orders other than
// category read through each pointer, so none may be null.
std::vector<const Product*> sortedProducts(std::vector<const Product*> products, CatalogSort sort,
                                           const StockSource& stockOf) {
  return sortedBy(std::move(products), sort, stockOf,
                  [](const Product* p) -> const Product& { return *p; });
}

}  // namespace dz::model
