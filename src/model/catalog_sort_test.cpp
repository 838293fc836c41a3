/*
 * Checks the catalogue orders by sorting short product lists and comparing the resulting ids. Each
 * list is arranged so that a wrong key, a lost tie order or a misplaced NaN changes the id
 * sequence. The lists are const and passed by value, so each sort starts again from the incoming
 * order.
 */
#include "model/catalog_sort.h"

#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

// Sets only the fields the orders read; the id doubles as the label the expectations are written
// in.
Product item(std::string id, std::string name, double price) {
  return Product{.name = std::move(name), .price = price, .productId = std::move(id)};
}

std::vector<std::string> ids(const std::vector<Product>& products) {
  std::vector<std::string> out;
  for (const auto& p : products) out.push_back(p.productId);
  return out;
}

// Calling an empty std::function throws std::bad_function_call, so an order that consulted the
// stock without need would fail its test.
const StockSource kNoStock;  // only stockDesc may call it

TEST(CatalogSort, TextsParseExactlyAndListInDeclarationOrder) {
  // Going from case to text and back also shows that no two orders share a text.
  for (CatalogSort sort : allCatalogSorts()) EXPECT_EQ(parseCatalogSort(toString(sort)), sort);
  EXPECT_EQ(allCatalogSorts().front(), CatalogSort::category);
  EXPECT_EQ(allCatalogSorts().back(), CatalogSort::stockDesc);
  EXPECT_EQ(parseCatalogSort("nameasc"), std::nullopt);
  EXPECT_EQ(parseCatalogSort("Category"), std::nullopt);
  EXPECT_EQ(displayName(CatalogSort::priceAsc), "السعر (الأقل أولًا)");
}

TEST(CatalogSort, CategoryKeepsTheIncomingOrder) {
  // Sorting by name would put Alpha first, so the expected z, a shows that no name sort took
  // place.
  const std::vector<Product> products{item("z", "Zeta", 1), item("a", "Alpha", 9)};
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::category, kNoStock)),
            (std::vector<std::string>{"z", "a"}));
}

TEST(CatalogSort, NameOrderReadsDigitRunsAsNumbersAndIgnoresCase) {
  // Plain byte order would give Apple, Item 10, Item 2, banana, item 1: capitals first, and 10
  // before 2 because '1' is below '2'.
  const std::vector<Product> products{item("10", "Item 10", 0), item("2", "Item 2", 0),
                                      item("b", "banana", 0), item("A", "Apple", 0),
                                      item("1", "item 1", 0)};
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::nameAsc, kNoStock)),
            (std::vector<std::string>{"A", "b", "1", "2", "10"}));
}

TEST(CatalogSort, EqualPricesKeepIncomingOrderBothWays) {
  // The two products at 5 have another between them. Descending order is not the ascending list
  // reversed: "first" stays ahead of "second" both ways.
  const std::vector<Product> products{item("first", "", 5), item("cheap", "", 1),
                                      item("second", "", 5), item("dear", "", 9)};
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::priceAsc, kNoStock)),
            (std::vector<std::string>{"cheap", "first", "second", "dear"}));
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::priceDesc, kNoStock)),
            (std::vector<std::string>{"dear", "first", "second", "cheap"}));
}

TEST(CatalogSort, NanPriceSortsLastBothWays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaNs start at the front and in the middle, so they have to move, and must still end as
  // nan1, nan2 in both directions.
  const std::vector<Product> products{item("nan1", "", nan), item("mid", "", 5),
                                      item("nan2", "", nan), item("low", "", 1),
                                      item("high", "", 9)};
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::priceAsc, kNoStock)),
            (std::vector<std::string>{"low", "mid", "high", "nan1", "nan2"}));
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::priceDesc, kNoStock)),
            (std::vector<std::string>{"high", "mid", "low", "nan1", "nan2"}));
}

TEST(CatalogSort, StockOrderTakesEachStockFromTheSource) {
  // "few" and "tie" share 2 to test stability. "unknown" is left out of the map, so it counts as 0
  // and lands above "owed" at -3.
  const std::map<std::string, std::int64_t> stock{{"few", 2}, {"many", 40}, {"owed", -3},
                                                  {"tie", 2}};
  const StockSource stockOf = [&stock](const std::string& id) -> std::int64_t {
    const auto found = stock.find(id);
    return found == stock.end() ? 0 : found->second;
  };
  const std::vector<Product> products{item("owed", "", 0), item("unknown", "", 0),
                                      item("few", "", 0), item("many", "", 0),
                                      item("tie", "", 0)};
  EXPECT_EQ(ids(sortedProducts(products, CatalogSort::stockDesc, stockOf)),
            (std::vector<std::string>{"many", "few", "tie", "unknown", "owed"}));
}

}  // namespace
}  // namespace dz::model
