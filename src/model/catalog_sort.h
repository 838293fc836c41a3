#pragma once
// The five orders the catalogue grid can show products in, and the one operation that puts a
// product list into a chosen order. Called on the main executor (the stock source usually
// reads the application state's mirrors there); the functions themselves hold no state.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"

namespace dz::model {

// Stored as its text; the list of all orders has the cases in declaration order.
enum class CatalogSort {
  category,   // "category": as given (the grid groups by category itself)
  nameAsc,    // "nameAsc": name, A to Z
  priceAsc,   // "priceAsc": catalogue price, lowest first
  priceDesc,  // "priceDesc": catalogue price, highest first
  stockDesc,  // "stockDesc": stock quantity, largest first
};

std::string_view toString(CatalogSort sort);
// The label of the order in the sort menu ("حسب التصنيف", ...).
std::string_view displayName(CatalogSort sort);
// The case whose text equals `text` exactly (letter case matters); nullopt otherwise.
std::optional<CatalogSort> parseCatalogSort(std::string_view text);
const std::vector<CatalogSort>& allCatalogSorts();

// A product's stock quantity by product id: the grid's own stock function when it has one,
// else the application state's store stock of the product (0 when it has none).
using StockSource = std::function<std::int64_t(const std::string& productId)>;

// The same products in the chosen order. `category` returns them as given; the other orders
// sort stably, so products that compare equal keep their incoming order:
//  - nameAsc: by name, in the collation of the process's default locale (the root collation
//    under the C/POSIX locale) with runs of digits read as numbers ("Item 2" before "Item 10")
//    and letter case ignored;
//  - priceAsc / priceDesc: by price; a NaN price sorts after every number in both orders;
//  - stockDesc: by `stockOf(productId)`, largest first. `stockOf` is only called under
//    stockDesc, once per product, and must then be callable.
// Throws std::runtime_error when ICU has no collator for the locale.
std::vector<Product> sortedProducts(std::vector<Product> products, CatalogSort sort,
                                    const StockSource& stockOf);
// The same order over pointers to products (which must stay valid during the call), for lists
// too long to copy on every keystroke.
std::vector<const Product*> sortedProducts(std::vector<const Product*> products, CatalogSort sort,
                                           const StockSource& stockOf);

}  // namespace dz::model
