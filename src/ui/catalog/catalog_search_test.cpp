// The catalogue search: what a search text finds, and what it never finds.
#include <gtest/gtest.h>

#include <optional>

#include "ui/catalog/catalog_search.h"

namespace dz::ui {
namespace {

model::Product searchProduct(std::string id, std::string name, std::string brand = "",
                       std::string barcode = "", std::string abbr = "") {
  model::Product p;
  p.productId = std::move(id);
  p.name = std::move(name);
  p.brand = std::move(brand);
  p.barcode = std::move(barcode);
  p.abbr = std::move(abbr);
  p.cat = "drinks";
  p.pack = "كرتونة";
  p.unit = "علبة";
  return p;
}

std::vector<std::string> foundIds(const std::vector<model::Product>& products) {
  std::vector<std::string> out;
  for (const auto& p : products) out.push_back(p.productId);
  return out;
}

TEST(CatalogSearch, FindsTheWrittenVariantsOfOneWordInTheFourFieldsOnly) {
  const std::vector<model::Product> catalogue{
      searchProduct("hamza", "أرز بسمتي"),                    // alef with hamza above
      searchProduct("marbuta", "علبة صغيرة"),                 // ends in teh marbuta
      searchProduct("barcode", "Milk", "", "6291041500213"),  // Western digits
      searchProduct("latin", "Pepsi Cola", "PepsiCo"),
      searchProduct("precomposed", "Caf\u00e9 noir"),
      searchProduct("decomposed", "Cafe\u0301 au lait"),
      searchProduct("abbr", "شيء", "", "", "ZX"),
      searchProduct("maksura", "مستشفى"),
      searchProduct("vowels", "سُكَّر"),
  };
  struct Case {
    const char* query;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases{
      {"ارز", {"hamza"}},                        // bare alef finds hamza on alef
      {"ا\u0654رز", {"hamza"}},                  // decomposed hamza on alef, too
      {"صغيره", {"marbuta"}},                    // heh finds teh marbuta
      {"٦٢٩١٠٤١", {"barcode"}},                  // Arabic-Indic digits find the barcode
      {"۶۲۹۱", {"barcode"}},                     // extended Arabic-Indic digits too
      {"PEPSI", {"latin"}},                      // upper case finds lower case
      {"pepsico", {"latin"}},                    // the brand
      {"caf\u00e9", {"precomposed", "decomposed"}},   // precomposed query, both spellings
      {"cafe\u0301", {"precomposed", "decomposed"}},  // decomposed query, both spellings
      {"zx", {"abbr"}},                          // the abbreviation
      {"مستشفي", {"maksura"}},                   // yeh finds alef maksura
      {"سكر", {"vowels"}},                       // vowel marks are not letters
      {"cola pepsi", {}},                        // a contiguous run, not words
      {"pepsi  cola", {}},                       // an inner space is matched literally
      {"pepsi cola", {"latin"}},
      {"drinks", {}},                            // the category key is not searched
      {"كرتونة", {}},                            // nor the pack
      {"علبة", {"marbuta"}},                     // the unit is not searched: the name is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foundIds(filteredProducts(catalogue, c.query)), c.found) << c.query;
  }
}

TEST(CatalogSearch, AnEmptyKeyFindsEverythingInCatalogueOrder) {
  const std::vector<model::Product> catalogue{searchProduct("b", "Bread"), searchProduct("a", "Apple")};
  for (const char* query : {"", "   ", "\n\t ", "\u064E\u0651", "ـــ"}) {
    EXPECT_EQ(foundIds(filteredProducts(catalogue, query)), (std::vector<std::string>{"b", "a"}))
        << query;
  }
}

TEST(CatalogSearch, TheIndexAnswersLikeAFreshNormalisation) {
  std::vector<model::Product> catalogue;
  for (int i = 0; i < 50; ++i) {
    catalogue.push_back(searchProduct("p" + std::to_string(i), "منتج " + std::to_string(i), "ماركة",
                                std::to_string(1000 + i)));
  }
  const CatalogSearchIndex index(catalogue);
  EXPECT_EQ(index.matching("منتج 4").size(), 11u);  // 4 and 40 to 49
  EXPECT_EQ(index.matching("1004"), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(index.matching("").size(), 50u);
  EXPECT_TRUE(index.matching("xyz").empty());
}

// A search that narrows from the previous one (a letter typed) finds what a fresh search finds,
// whatever the rep does to the text in between.
TEST(CatalogSearch, NarrowingFromThePreviousSearchFindsWhatAFreshSearchFinds) {
  const std::vector<model::Product> catalogue{
      searchProduct("paste", "معجون أسنان 100 غ", "ماركة"),
      searchProduct("pasta", "معكرونة 500 غ", "ماركة"),
      searchProduct("rice", "أرز بسمتي", "", "6291041500213"),
      searchProduct("cafe", "Caf\u00e9 noir"),
      searchProduct("cafe2", "Cafe au lait"),
      searchProduct("cola", "Pepsi Cola", "PepsiCo"),
  };
  const CatalogSearchIndex index(catalogue);
  // Each sequence is typed in order, every search narrowing from the one before it.
  const std::vector<std::vector<std::string>> sequences{
      {"م", "مع", "معج", "معجون", "معجون ", "معجون أ", "معجون أسنان"},  // letters added
      {"معجون", "معج", "مع", "م", ""},                                   // letters taken away
      {"مع", "معك", "مع", "معج"},                                        // one letter replaced
      {"caf", "cafe", "cafe\u0301", "cafe\u0301 "},  // the key composes to "café": not narrower
      {"ا", "ار", "أرز"},                       // a folded letter: the key is what narrows
      {"pepsi", "xyz", "pepsi co", "   "},      // a miss, then a text that is no extension
      {"629", "6291", "٦٢٩١٠"},                 // Arabic-Indic digits fold to the barcode's
  };
  for (const auto& typed : sequences) {
    std::optional<CatalogMatches> previous;
    for (const auto& query : typed) {
      CatalogMatches found = index.search(query, previous ? &*previous : nullptr);
      EXPECT_EQ(found.positions, index.matching(query)) << query;
      previous = std::move(found);
    }
  }
}

}  // namespace
}  // namespace dz::ui
