/*
 * Checks the thermal and A4 file names built from a receipt, comparing short names whole and long
 * names by their properties. One table covers how the parts are chosen and made safe, the other
 * how a name over the byte limit is cut. Each case runs through both functions, because their
 * endings differ in length and so leave different room for the stem.
 */
#include "printing/receipt_file_name.h"

#include <gtest/gtest.h>

#include "model/unicode_text.h"

namespace dz::printing {
namespace {

// Sets just the three receipt fields that the names are built from; the rest keep their defaults.
ReceiptData receipt(std::optional<std::string> orderNumber, std::string shopName,
                    std::string dateText = "2026-01-05") {
  ReceiptData data;
  data.orderNumber = std::move(orderNumber);
  data.shopName = std::move(shopName);
  data.dateText = std::move(dateText);
  return data;
}

TEST(ReceiptFileName, NamesForBothFormats) {
  struct Case {
    const char* name;
    ReceiptData data;
    std::string thermal;
    std::string a4;
  };
  // "../../etc" shows the order of replacement: the dots go first, giving "-/-/etc", then the
  // slashes, giving "----etc". The NUL case passes a length of 3, as the literal would otherwise
  // end at its NUL.
  const Case cases[] = {
      {"order number", receipt("ORD-17", "Shop 1"), "acme-foods-ORD-17.pdf",
       "acme-foods-ORD-17-A4.pdf"},
      {"no order number", receipt(std::nullopt, "Shop 1"), "إيصال Shop 1 2026-01-05.pdf",
       "إيصال Shop 1 2026-01-05-A4.pdf"},
      {"empty order number counts as none", receipt("", "Shop 1"), "إيصال Shop 1 2026-01-05.pdf",
       "إيصال Shop 1 2026-01-05-A4.pdf"},
      {"no shop name: one space only", receipt(std::nullopt, ""), "إيصال 2026-01-05.pdf",
       "إيصال 2026-01-05-A4.pdf"},
      {"an order number of spaces is present", receipt("  ", "Shop 1"), "acme-foods-  .pdf",
       "acme-foods-  -A4.pdf"},
      {"slash and colon in the shop name", receipt(std::nullopt, "a/b:c"),
       "إيصال a-b-c 2026-01-05.pdf", "إيصال a-b-c 2026-01-05-A4.pdf"},
      {"slash in the date", receipt(std::nullopt, "", "2026/01/05"), "إيصال 2026-01-05.pdf",
       "إيصال 2026-01-05-A4.pdf"},
      {"two dots become one hyphen", receipt("a..b", ""), "acme-foods-a-b.pdf",
       "acme-foods-a-b-A4.pdf"},
      {"dots before slashes", receipt("../../etc", ""), "acme-foods-----etc.pdf",
       "acme-foods-----etc-A4.pdf"},
      {"NUL removed", receipt(std::string("A\0B", 3), ""), "acme-foods-AB.pdf",
       "acme-foods-AB-A4.pdf"},
      {"a trailing dot keeps the ending", receipt("17.", ""), "acme-foods-17..pdf",
       "acme-foods-17.-A4.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(receiptFileName(c.data, "acme-foods"), c.thermal) << c.name;
    EXPECT_EQ(a4ReceiptFileName(c.data, "acme-foods"), c.a4) << c.name;
  }
}

TEST(ReceiptFileName, LongNamesAreShortenedAtCharacterBoundaries) {
  // 150 Arabic letters: 300 bytes of shop name.
  std::string longShop;
  for (int i = 0; i < 150; ++i) longShop += "ب";
  // The byte counts of the cases below hold only if each letter takes two bytes in the compiled
  // source.
  ASSERT_EQ(longShop.size(), 300u);

  struct Case {
    const char* name;
    ReceiptData data;
    std::string tail;  // what must survive before the ending
  };
  const std::string longOrder(400, '7');
  const Case cases[] = {
      {"long Arabic shop name", receipt(std::nullopt, longShop), " 2026-01-05"},
      {"long order number", receipt(longOrder, ""), "7"},
      {"long shop name with an odd byte left over", receipt(std::nullopt, "x" + longShop),
       "ب 2026-01-05"},
  };
  for (const Case& c : cases) {
    const std::pair<std::string, std::string> names[] = {
        {receiptFileName(c.data, "acme-foods"), c.tail + ".pdf"},
        {a4ReceiptFileName(c.data, "acme-foods"), c.tail + "-A4.pdf"}};
    for (const auto& [name, ending] : names) {
      EXPECT_LE(name.size(), kMaxReceiptFileNameBytes) << c.name;
      // One byte may stay unused, since half of a two-byte letter cannot be kept. The first case
      // has a 322-byte stem and room for 251, so the shop name may keep 229 bytes but keeps 228,
      // and the name ends at 254.
      EXPECT_GE(name.size(), kMaxReceiptFileNameBytes - 1) << c.name;  // cut no more than needed
      EXPECT_TRUE(model::isValidUtf8(name)) << c.name;
      EXPECT_TRUE(name.ends_with(ending)) << c.name << ": " << name;
    }
  }
  // The cut must also spare the front: the prefix and the start of the shortened part.
  EXPECT_TRUE(receiptFileName(receipt(std::nullopt, longShop), "acme-foods").starts_with("إيصال ب"));
  EXPECT_TRUE(receiptFileName(receipt(longOrder, ""), "acme-foods").starts_with("acme-foods-777"));
}

}  // namespace
}  // namespace dz::printing
