#pragma once
// The catalogue grid's decisions after the search: the category filter, the chip counts, the
// sections of the "category" order, the number of columns, which state block shows when the
// list is empty, and the cart button's presence and spoken label. Pure functions over products
// the caller keeps alive; safe from any thread.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"

namespace dz::ui {

using ProductRefs = std::vector<const model::Product*>;

// `products` restricted to category `key`, in their order; all of them for "all". A key that
// names no product's category gives an empty list.
ProductRefs inCategory(const ProductRefs& products, std::string_view key);

// Number of products per category key (`cat`), over the search result before the category
// filter, so the chips always describe the current search.
std::map<std::string, std::int64_t> categoryCounts(const ProductRefs& products);

struct CatalogSection {
  std::string id;    // the category's id; "_other" for the products of no known category
  std::string name;  // the category's name; "أخرى" for "_other"
  ProductRefs products;
};

// The sections of the "category" order: one per category of `categories` that holds products,
// in the categories' order, then "_other" (last) for products whose `cat` names no category.
// Products keep their order inside a section. No products: no sections.
std::vector<CatalogSection> groupedByCategory(const ProductRefs& products,
                                              const std::vector<model::Category>& categories);

// Columns of the grid for a content width: a column needs 168 points and a 12-point gap, the
// grid keeps 18 points free at each side, and there are never fewer than two.
int gridColumns(double width);

// What the grid shows instead of an empty list.
enum class CatalogBlock {
  none,          // the list is not empty
  noMatches,     // products exist; the search or the category excluded them all
  loading,       // no products yet and the catalogue is still loading
  emptyCatalog,  // the catalogue loaded and holds no product
  failed,        // no products and reading the catalogue failed: retry offered
};
enum class CatalogLoad { loading, loaded, failed };
CatalogBlock catalogBlock(bool listEmpty, bool catalogueEmpty, CatalogLoad load);

// Whether the grid's toolbar shows the cart button. The host asks for it with `showCartToggle`
// and gives its cart-open flag (`cartOpenGiven`); `toolbarToggle` places it in the toolbar.
// A compact host always gets it: a compact selling screen has no other way to its cart while
// the cart is empty (the shell's floating button only appears once the cart holds something).
bool cartToggleVisible(bool showCartToggle, bool toolbarToggle, bool cartOpenGiven, bool compact);

// The cart button's spoken label: the prefix alone below 1, else the prefix, "، ", the count in
// plain digits and " قطعة".
std::string cartToggleLabel(std::string_view prefix, std::int64_t count);

}  // namespace dz::ui
