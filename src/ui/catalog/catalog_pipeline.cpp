/*
 * Turns category ids into slot numbers once, then lets filtering, counting and grouping of a
 * search result work on those numbers. CategorySlots is built first, and the other category
 * functions take product positions and look up their slots, so the positions must come from the
 * same product list the slots were built over. The column, state block and cart button functions
 * depend on their arguments alone.
 */
#include "ui/catalog/catalog_pipeline.h"

#include <cmath>

#include "ui/catalog/catalog_texts.h"

namespace dz::ui {

CategorySlots::CategorySlots(const std::vector<model::Product>& products,
                             const std::vector<model::Category>& categories)
    : other_(static_cast<std::uint32_t>(categories.size())) {
  byId_.reserve(categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // The first position wins for a repeated id: ids a, b, a map a to 0 and b to 1, and slot 2
    // gets no products.
    byId_.try_emplace(categories[i].id, static_cast<std::uint32_t>(i));
  }
  slots_.reserve(products.size());
  // find() reads byId_, so the map has to be complete before the products are resolved.
  for (const auto& p : products) slots_.push_back(find(p.cat));
}

std::uint32_t CategorySlots::find(std::string_view id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? other_ : found->second;
}

ProductPositions inCategory(const ProductPositions& found, std::string_view key,
                            const std::vector<model::Product>& products,
                            const CategorySlots& categorySlots) {
  if (key == catalog_texts::kAllKey) return found;
  ProductPositions out;
  // Unlisted keys all resolve to other(), so comparing slots for them would mix products of
  // different unlisted categories; the ids decide there.
  const std::uint32_t slot = categorySlots.find(key);
  for (const auto i : found) {
    // A key of no listed category still finds the products that carry it.
    const bool in =
        slot != categorySlots.other() ? categorySlots.of(i) == slot : products[i].cat == key;
    if (in) out.push_back(i);
  }
  return out;
}

std::vector<std::int64_t> categoryCounts(const ProductPositions& found,
                                         const CategorySlots& categorySlots) {
  // One entry more than there are categories keeps other() a valid index: three categories give
  // slots 0 to 2 and other() 3.
  std::vector<std::int64_t> counts(categorySlots.other() + 1, 0);
  for (const auto i : found) ++counts[categorySlots.of(i)];
  return counts;
}

std::vector<CatalogSection> groupedByCategory(const ProductPositions& found,
                                              const std::vector<model::Category>& categories,
                                              const CategorySlots& categorySlots) {
  std::vector<ProductPositions> bySlot(categorySlots.other() + 1);
  for (const auto i : found) bySlot[categorySlots.of(i)].push_back(i);
  std::vector<CatalogSection> sections;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // A repeated id has its products in the slot where the id first stands.
    auto& products = bySlot[i];
    if (products.empty() || categorySlots.find(categories[i].id) != i) continue;
    sections.push_back({categories[i].id, categories[i].name, std::move(products)});
  }
  if (!bySlot.back().empty()) {
    sections.push_back(
        {catalog_texts::kOtherKey, catalog_texts::kOtherSection, std::move(bySlot.back())});
  }
  return sections;
}

int gridColumns(double width) {
  if (!(width > 36)) return 2;  // also NaN
  // n columns take 180n - 12 points because the last one has no gap, hence the added 12: 564 gives
  // 540 / 180 = 3, while 563 stays at 2.
  const double n = std::floor((width - 36 + 12) / 180);
  // The cap comes before the cast, since converting an infinite or huge double to int is
  // undefined.
  return n > 2 ? static_cast<int>(std::min(n, 1000.0)) : 2;
}

CatalogBlock catalogBlock(bool listEmpty, bool catalogueEmpty, CatalogLoad load) {
  if (!listEmpty) return CatalogBlock::none;
  if (!catalogueEmpty) return CatalogBlock::noMatches;
  switch (load) {
    case CatalogLoad::loading:
      return CatalogBlock::loading;
    case CatalogLoad::loaded:
      return CatalogBlock::emptyCatalog;
    case CatalogLoad::failed:
      return CatalogBlock::failed;
  }
  return CatalogBlock::loading;
}

bool cartToggleVisible(bool showCartToggle, bool toolbarToggle, bool cartOpenGiven, bool compact) {
  return showCartToggle && cartOpenGiven && (toolbarToggle || compact);
}

std::string cartToggleLabel(std::string_view prefix, std::int64_t count) {
  std::string label(prefix);
  if (count < 1) return label;
  return label + catalog_texts::kCartCountSeparator + std::to_string(count) +
         catalog_texts::kCartCountUnit;
}

}  // namespace dz::ui
