// The grid's decisions after the search: sections, chip counts, sort orders, columns, state
// blocks and the cart button.
#include <gtest/gtest.h>

#include "model/catalog_sort.h"
#include "ui/catalog/catalog_pipeline.h"

namespace dz::ui {
namespace {

// Builds a product with just the fields these tests read.
model::Product pipelineProduct(std::string id, std::string cat, std::string name = "", double price = 0) {
  model::Product p;
  p.productId = std::move(id);
  p.cat = std::move(cat);
  // The fallback copies p.productId and not `id`, which was moved from two lines above.
  p.name = name.empty() ? p.productId : std::move(name);
  p.price = price;
  return p;
}

// The pointers refer into `products`, so that vector must outlive the result and must not grow
// meanwhile.
ProductRefs pipelineRefs(const std::vector<model::Product>& products) {
  ProductRefs out;
  for (const auto& p : products) out.push_back(&p);
  return out;
}

std::vector<std::string> refIds(const ProductRefs& products) {
  std::vector<std::string> out;
  for (const auto* p : products) out.push_back(p->productId);
  return out;
}

// The positions here are the slots the tests expect: drinks 0, snacks 1, empty 2, and 3 for
// products of no listed category. No test product is placed in "empty", which exercises the zero
// count and the left-out section.
const std::vector<model::Category> kCategories{{"drinks", "مشروبات", 0.7, 0.1, 200},
                                               {"snacks", "وجبات خفيفة", 0.7, 0.1, 100},
                                               {"empty", "فارغ", 0.7, 0.1, 10}};

// Every product of `products`, as positions.
ProductPositions allOf(const std::vector<model::Product>& products) {
  ProductPositions out;
  for (std::uint32_t i = 0; i < products.size(); ++i) out.push_back(i);
  return out;
}

std::vector<std::string> positionIds(const std::vector<model::Product>& products,
                                     const ProductPositions& positions) {
  std::vector<std::string> out;
  for (const auto i : positions) out.push_back(products[i].productId);
  return out;
}

// Checks section order, product order inside a section and the handling of unlisted and repeated
// categories. The first product is a snack, yet drinks comes first, so the order follows the
// category list and not the products.
TEST(CatalogSections, CategoriesInListOrderThenOtherLastAndEmptyOnesLeftOut) {
  // "ghost" and the empty category are both unlisted, so products 2 and 5 share the last section
  // in their input order.
  const std::vector<model::Product> products{pipelineProduct("1", "snacks"), pipelineProduct("2", "ghost"),
                                             pipelineProduct("3", "drinks"), pipelineProduct("4", "snacks"),
                                             pipelineProduct("5", "")};
  const CategorySlots categorySlots(products, kCategories);
  const auto sections = groupedByCategory(allOf(products), kCategories, categorySlots);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].id, "drinks");
  EXPECT_EQ(positionIds(products, sections[0].products), (std::vector<std::string>{"3"}));
  EXPECT_EQ(sections[1].id, "snacks");
  EXPECT_EQ(positionIds(products, sections[1].products), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(sections[2].id, "_other");
  EXPECT_EQ(sections[2].name, "أخرى");
  EXPECT_EQ(positionIds(products, sections[2].products), (std::vector<std::string>{"2", "5"}));

  // Without categories everything is "other"; without products there is no section.
  const auto noCategories = groupedByCategory(allOf(products), {}, CategorySlots(products, {}));
  // With an empty category list other() is 0, so all five products land in the single slot there
  // is.
  ASSERT_EQ(noCategories.size(), 1u);
  EXPECT_EQ(noCategories[0].products.size(), 5u);
  EXPECT_TRUE(groupedByCategory({}, kCategories, categorySlots).empty());

  // A category listed twice is one section, where it first stands.
  std::vector<model::Category> twice = kCategories;
  // The repeat stands at position 3, which moves other() to 4, so the slots have to be built again
  // over `twice`. Product 3 still resolves to slot 0 and slot 3 stays empty.
  twice.push_back({"drinks", "مشروبات مكررة", 0.7, 0.1, 200});
  const auto once = groupedByCategory(allOf(products), twice, CategorySlots(products, twice));
  ASSERT_EQ(once.size(), 3u);
  EXPECT_EQ(once[0].name, "مشروبات");
  EXPECT_EQ(positionIds(products, once[0].products), (std::vector<std::string>{"3"}));
}

// Checks the counts per slot and the filter over the same search result. The counts come from
// `found` before any key is applied, so choosing a chip would not alter them.
TEST(CatalogSections, CountsDescribeTheSearchWhateverTheCategoryFilter) {
  const std::vector<model::Product> products{pipelineProduct("1", "snacks"), pipelineProduct("2", "drinks"),
                                             pipelineProduct("3", "snacks"), pipelineProduct("4", "ghost")};
  const CategorySlots categorySlots(products, kCategories);
  const auto found = allOf(products);
  // The slots hold 1 for drinks, 2 for snacks, 0 for empty and 1 for the unlisted product.
  const auto counts = categoryCounts(found, categorySlots);
  EXPECT_EQ(counts[categorySlots.find("snacks")], 2);
  EXPECT_EQ(counts[categorySlots.find("drinks")], 1);
  EXPECT_EQ(counts[categorySlots.find("empty")], 0);
  EXPECT_EQ(categorySlots.find("ghost"), categorySlots.other());  // a product of no listed category
  EXPECT_EQ(counts[categorySlots.other()], 1);
  // Counts describe the products given, here the search result.
  EXPECT_EQ(categoryCounts({0, 1}, categorySlots)[categorySlots.find("snacks")], 1);

  struct Case {
    const char* key;
    std::vector<std::string> ids;
  };
  // "snacks" and "empty" are matched by slot. "deleted-key" and "ghost" both resolve to other()
  // and are matched by the product's own category id, which is why one finds nothing and the other
  // finds only product 4.
  for (const auto& c : {Case{"all", {"1", "2", "3", "4"}}, Case{"snacks", {"1", "3"}},
                        Case{"empty", {}},          // a chip with 0
                        Case{"deleted-key", {}},    // a key that names nothing
                        Case{"ghost", {"4"}}}) {    // a key no chip has still finds its products
    EXPECT_EQ(positionIds(products, inCategory(found, c.key, products, categorySlots)), c.ids)
        << c.key;
  }
}

// Checks the precedence of the three inputs. A list with products hides even a failed load, and a
// catalogue with products gives noMatches whatever the load state; the load state decides only
// when both are empty.
TEST(CatalogSections, StateBlocks) {
  using L = CatalogLoad;
  struct Case {
    bool listEmpty, catalogueEmpty;
    L load;
    CatalogBlock block;
  };
  for (const auto& c : {Case{false, false, L::failed, CatalogBlock::none},
                        Case{true, false, L::loading, CatalogBlock::noMatches},
                        Case{true, false, L::failed, CatalogBlock::noMatches},
                        Case{true, true, L::loading, CatalogBlock::loading},
                        Case{true, true, L::loaded, CatalogBlock::emptyCatalog},
                        Case{true, true, L::failed, CatalogBlock::failed}}) {
    EXPECT_EQ(catalogBlock(c.listEmpty, c.catalogueEmpty, c.load), c.block)
        << c.listEmpty << c.catalogueEmpty << static_cast<int>(c.load);
  }
}

// Checks that the button needs both the request and a cart-open flag, and then either the toolbar
// placement or a compact host. The two cases that fail on the request or the flag have the other
// inputs set, so neither condition can be dropped unnoticed.
TEST(CatalogSections, CartButtonPresenceAndSpokenLabel) {
  struct Case {
    bool show, toolbar, given, compact, visible;
  };
  for (const auto& c : {Case{true, true, true, false, true},    // van, edit order
                        Case{true, false, true, true, true},    // compact selling
                        Case{true, false, true, false, false},  // asked for, not in the toolbar
                        Case{false, true, true, true, false},   // wide layout
                        Case{true, true, false, true, false}}) {  // no cart to open
    EXPECT_EQ(cartToggleVisible(c.show, c.toolbar, c.given, c.compact), c.visible)
        << c.show << c.toolbar << c.given << c.compact;
  }
  EXPECT_EQ(cartToggleLabel("السلة", 0), "السلة");
  // Counts below 1 add nothing, so a negative count reads like an empty cart.
  EXPECT_EQ(cartToggleLabel("السلة", -2), "السلة");
  // 1234 stays without a thousands separator because the label uses std::to_string.
  EXPECT_EQ(cartToggleLabel("السلة", 1234), "السلة، 1234 قطعة");
}

// Runs each sort order through both overloads of sortedProducts, over pointers and over products,
// and expects the same sequence from both. The data has ties in price, stock and name, so a sort
// that is not stable would show up as a changed order.
TEST(CatalogSort, StableOrdersOverPointersAgreeWithTheProductOrders) {
  const std::vector<model::Product> products{
      pipelineProduct("a", "", "Item 10", 5), pipelineProduct("b", "", "item 2", 3), pipelineProduct("c", "", "Item 2", 5),
      pipelineProduct("d", "", "Apple", 3),   pipelineProduct("e", "", "banana", 9)};
  // b and e tie at 7 and the others at 1, so stockDesc has to give b, e and then a, c, d in input
  // order.
  const model::StockSource stock = [](const std::string& id) -> std::int64_t {
    return id == "e" ? 7 : id == "b" ? 7 : 1;
  };
  struct Case {
    model::CatalogSort sort;
    std::vector<std::string> order;
  };
  // Category order leaves the input as it is. By name, "item 2" and "Item 2" come before "Item
  // 10", so letter case is ignored and digits compare as numbers. In priceDesc a stays before c at
  // price 5: ties keep the input order and are not reversed.
  for (const auto& c : {Case{model::CatalogSort::category, {"a", "b", "c", "d", "e"}},
                        Case{model::CatalogSort::nameAsc, {"d", "e", "b", "c", "a"}},
                        Case{model::CatalogSort::priceAsc, {"b", "d", "a", "c", "e"}},
                        Case{model::CatalogSort::priceDesc, {"e", "a", "c", "b", "d"}},
                        Case{model::CatalogSort::stockDesc, {"b", "e", "a", "c", "d"}}}) {
    EXPECT_EQ(refIds(model::sortedProducts(pipelineRefs(products), c.sort, stock)), c.order)
        << model::toString(c.sort);
    std::vector<std::string> copied;
    for (const auto& p : model::sortedProducts(products, c.sort, stock)) copied.push_back(p.productId);
    EXPECT_EQ(copied, c.order) << model::toString(c.sort);
  }
}

// Checks the floor of two columns and the exact widths at which another column fits.
TEST(GridColumns, ColumnsFromTheContentWidth) {
  struct Case {
    double width;
    int columns;
  };
  // The result is (width - 24) / 180 rounded down, at least 2. 564, 744 and 1284 divide evenly
  // into 3, 4 and 7; 563 falls just short of 3; 1024 gives 5.55 and so 5; 300 gives 1.53 and is
  // raised to 2.
  for (const auto& c : {Case{0, 2}, Case{-5, 2}, Case{300, 2}, Case{390, 2}, Case{563, 2},
                        Case{564, 3}, Case{600, 3}, Case{744, 4}, Case{800, 4}, Case{1024, 5},
                        Case{1284, 7}}) {
    EXPECT_EQ(gridColumns(c.width), c.columns) << c.width;
  }
  // Comparisons with NaN are false, so the width check has to send it to the minimum before any
  // conversion to int.
  EXPECT_EQ(gridColumns(std::numeric_limits<double>::quiet_NaN()), 2);
}

}  // namespace
}  // namespace dz::ui
