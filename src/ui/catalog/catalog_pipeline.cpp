#include "ui/catalog/catalog_pipeline.h"

#include <cmath>
#include <unordered_map>

#include "ui/catalog/catalog_texts.h"

namespace dz::ui {

ProductRefs inCategory(const ProductRefs& products, std::string_view key) {
  if (key == catalog_texts::kAllKey) return products;
  ProductRefs out;
  for (const auto* p : products) {
    if (p->cat == key) out.push_back(p);
  }
  return out;
}

std::map<std::string, std::int64_t> categoryCounts(const ProductRefs& products) {
  std::unordered_map<std::string_view, std::int64_t> counts;
  for (const auto* p : products) ++counts[p->cat];
  return {counts.begin(), counts.end()};
}

std::vector<CatalogSection> groupedByCategory(const ProductRefs& products,
                                              const std::vector<model::Category>& categories) {
  std::vector<CatalogSection> sections;
  sections.reserve(categories.size() + 1);
  std::unordered_map<std::string_view, std::size_t> sectionOf;
  for (const auto& category : categories) {
    if (sectionOf.try_emplace(category.id, sections.size()).second) {
      sections.push_back({category.id, category.name, {}});
    }
  }
  CatalogSection other{catalog_texts::kOtherKey, catalog_texts::kOtherSection, {}};
  for (const auto* p : products) {
    const auto found = sectionOf.find(p->cat);
    (found == sectionOf.end() ? other : sections[found->second]).products.push_back(p);
  }
  std::erase_if(sections, [](const CatalogSection& s) { return s.products.empty(); });
  if (!other.products.empty()) sections.push_back(std::move(other));
  return sections;
}

int gridColumns(double width) {
  if (!(width > 36)) return 2;  // also NaN
  const double n = std::floor((width - 36 + 12) / 180);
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
