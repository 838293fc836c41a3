#pragma once
// The catalogue grid's decisions after the search: the category filter, the chip counts, the
// sections of the "category" order, the number of columns, which state block shows when the
// list is empty, and the cart button's presence and spoken label. Pure functions over products
// the caller keeps alive; safe from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/domain_types.h"

namespace dz::ui {

using ProductRefs = std::vector<const model::Product*>;
// Products as positions in the catalogue (the search index's product list).
using ProductPositions = std::vector<std::uint32_t>;

// Where each product's category stands in the category list: the position of the first
// category whose id is the product's `cat`, or other() for a product of no listed category.
// Worked out when the catalogue or the list changes, so that a keystroke counts and groups the
// products it finds by position instead of comparing ids.
class CategorySlots {
 public:
  CategorySlots() = default;
  CategorySlots(const std::vector<model::Product>& products,
                const std::vector<model::Category>& categories);

  // The slot of the product at `position` in the catalogue.
  std::uint32_t of(std::uint32_t position) const { return slots_[position]; }
  // The slot of the products of no listed category: the length of the list.
  std::uint32_t other() const { return other_; }
  // The slot of the listed category `id`; other() when no category has that id.
  std::uint32_t find(std::string_view id) const;

 private:
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  std::vector<std::uint32_t> slots_;
  std::unordered_map<std::string, std::uint32_t, IdHash, std::equal_to<>> byId_;
  std::uint32_t other_ = 0;
};

// The products of `found` in category `key`, in their order; all of them for "all". A key that
// names no product's category gives an empty list.
ProductPositions inCategory(const ProductPositions& found, std::string_view key,
                            const std::vector<model::Product>& products,
                            const CategorySlots& categorySlots);

// Number of products of `found` per slot (other() included), over the search result before the
// category filter, so the chips always describe the current search. A category's count is
// the count of its slot, `find(id)`.
std::vector<std::int64_t> categoryCounts(const ProductPositions& found,
                                         const CategorySlots& categorySlots);

struct CatalogSection {
  std::string id;    // the category's id; "_other" for the products of no known category
  std::string name;  // the category's name; "أخرى" for "_other"
  ProductPositions products;
};

// The sections of the "category" order: one per category of `categories` that holds products,
// in the categories' order (a repeated id counts once, where it first stands), then "_other"
// (last) for products whose `cat` names no category. Products keep their order inside a
// section. No products: no sections. `categorySlots` were worked out over the same categories.
std::vector<CatalogSection> groupedByCategory(const ProductPositions& found,
                                              const std::vector<model::Category>& categories,
                                              const CategorySlots& categorySlots);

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
