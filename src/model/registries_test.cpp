/*
 * Fills the process-wide product, category and shop lists through their setters, then reads back
 * both the ordered list and the id index to check how the two treat duplicates, replacement and
 * appending. The registries outlive a single test, so the fixture empties all three before and
 * after each one, and a test sets up the lists it reads. Barcode lookup runs over stored codes
 * that carry stray white space.
 */
#include "model/registries.h"

#include <gtest/gtest.h>

namespace dz::model {
namespace {

class CatalogRegistry : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    setCatalogProducts({});
    setCatalogCategories({});
    setCatalogShops({});
  }
};

TEST_F(CatalogRegistry, FirstDuplicateWinsInEveryIndex) {
  setCatalogProducts({Product{.name = "first", .productId = "p"},
                      Product{.name = "second", .productId = "p"},
                      Product{.name = "other", .productId = "q"}});
  ASSERT_EQ(catalogProducts().size(), 3u) << "the list keeps both duplicates";
  EXPECT_EQ(catalogProductIndex().size(), 2u);
  EXPECT_EQ(catalogProductIndex().at("p").name, "first");

  setCatalogCategories({Category{.id = "c", .name = "first"}, Category{.id = "c", .name = "second"}});
  EXPECT_EQ(catalogCategories().size(), 2u);
  EXPECT_EQ(catalogCategoryIndex().at("c").name, "first");

  setCatalogShops({Shop{.id = "s", .name = "first"}, Shop{.id = "s", .name = "second"}});
  EXPECT_EQ(catalogShops().size(), 2u);
  EXPECT_EQ(catalogShopIndex().at("s").name, "first");

  setCatalogProducts({});
  EXPECT_TRUE(catalogProducts().empty());
  EXPECT_TRUE(catalogProductIndex().empty());
}

// The id is stored with the single code point U+00E9 and looked up as e followed by the combining
// U+0301. The bytes differ but the texts are canonically equal, so a plain byte-wise map would
// count 0 here.
TEST_F(CatalogRegistry, IndexKeysMatchByCanonicalEquivalence) {
  setCatalogShops({Shop{.id = "caf\xC3\xA9", .name = "Café"}});
  EXPECT_EQ(catalogShopIndex().count("cafe\xCC\x81"), 1u);
}

TEST_F(CatalogRegistry, UpsertReplacesTheFirstMatchInPlaceOrAppends) {
  setCatalogProducts({Product{.name = "a", .productId = "p"},
                      Product{.name = "b", .productId = "q"},
                      Product{.name = "dup", .productId = "p"}});

  upsertCatalogProduct(Product{.name = "new a", .productId = "p"});
  ASSERT_EQ(catalogProducts().size(), 3u);
  EXPECT_EQ(catalogProducts()[0].name, "new a");
  EXPECT_EQ(catalogProducts()[1].name, "b");
  // Only the first "p" is replaced. The later duplicate keeps its place and its name, while the
  // index entry moves to the new value.
  EXPECT_EQ(catalogProducts()[2].name, "dup");
  EXPECT_EQ(catalogProductIndex().at("p").name, "new a");

  upsertCatalogProduct(Product{.name = "c", .productId = "r"});
  ASSERT_EQ(catalogProducts().size(), 4u);
  EXPECT_EQ(catalogProducts().back().name, "c");
  EXPECT_EQ(catalogProductIndex().at("r").name, "c");
}

TEST_F(CatalogRegistry, BarcodeLookupTrimsBothSidesAndTakesTheFirstMatch) {
  // The product with an empty barcode is there for the empty-code lookups below: they would return
  // it if a blank code were compared at all.
  setCatalogProducts({Product{.name = "no code", .barcode = "", .productId = "0"},
                      Product{.name = "tea", .barcode = "6291\n", .productId = "1"},
                      Product{.name = "tea again", .barcode = "6291", .productId = "2"}});

  const auto found = catalogProductByBarcode("  6291 ");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->productId, "1");

  EXPECT_EQ(catalogProductByBarcode(""), std::nullopt);
  EXPECT_EQ(catalogProductByBarcode(" \n "), std::nullopt) << "empty codes match nothing";
  EXPECT_EQ(catalogProductByBarcode("629"), std::nullopt) << "no prefix matches";
}

}  // namespace
}  // namespace dz::model
