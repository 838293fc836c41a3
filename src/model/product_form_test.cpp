/*
 * Runs the form check on inputs that may fail several conditions at once, which pins the order of
 * the checks, and runs the row tidying on a small local row type.
 */
#include "model/product_form.h"

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(ProductForm, FirstFailingCheckDecides) {
  struct Case {
    const char* name;
    const char* price;
    bool hasStockLocation;
    std::optional<std::string> message;
  };
  // The first row fails on name, price and location together and the name's message wins; "-5"
  // without a location reports the sign first.
  const Case cases[] = {
      {"", "abc", false, "أدخل اسم المنتج"},
      {" \t ", "5", true, "أدخل اسم المنتج"},
      {"شاي", "abc", false, "أدخل سعرًا صحيحًا"},
      {"شاي", "nan", true, "أدخل سعرًا صحيحًا"},
      {"شاي", "5\n", true, "أدخل سعرًا صحيحًا"},
      {"شاي", "-5", false, "لا يمكن أن يكون السعر سالبًا"},
      {"شاي", "٥", false, "بانتظار مزامنة مواقع المخزون"},
      {"شاي", "0", true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateProductForm(c.name, c.price, c.hasStockLocation), c.message)
        << '"' << c.name << "\" / \"" << c.price << '"';
  }
}

// normalizedProduct is a template, so a struct with name, brand and abbr is enough; barcode shows
// that a further field passes through untouched.
struct Row {
  std::string name, brand, abbr, barcode;
};

TEST(ProductForm, NormalizedTrimsNamesAndFillsAnEmptyAbbreviation) {
  const Row tidy = normalizedProduct(Row{"  Green Tea\n", "\t Lipton ", "", " 629 "});
  EXPECT_EQ(tidy.name, "Green Tea");
  EXPECT_EQ(tidy.brand, "Lipton");
  EXPECT_EQ(tidy.abbr, "Gr");
  EXPECT_EQ(tidy.barcode, " 629 ") << "other fields are left alone";

  EXPECT_EQ(normalizedProduct(Row{"Tea", "", " T ", ""}).abbr, " T ")
      << "a non-blank abbreviation stays untrimmed";
  EXPECT_EQ(normalizedProduct(Row{"Tea", "", " \t", ""}).abbr, "Te");
  // The name is trimmed before the abbreviation is cut from it, so the leading blank does not take
  // one of the two places.
  EXPECT_EQ(normalizedProduct(Row{" T ", "", "", ""}).abbr, "T");
  // Two user-perceived characters, each of two scalars.
  EXPECT_EQ(normalizedProduct(Row{"e\xCC\x81" "a\xCC\x80" "b", "", "", ""}).abbr,
            "e\xCC\x81" "a\xCC\x80");
}

}  // namespace
}  // namespace dz::model
