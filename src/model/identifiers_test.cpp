/*
 * Checks the identifier functions and the editor drafts by their results. Fixed times pin the time
 * part of an id, while fresh ids, whose digits cannot be predicted, are checked for length,
 * dashes, version and variant. The text and parsing tests share one set of bytes in both
 * directions. The device identifier tests use an in-memory preference store, so the returned text
 * can be compared with the stored entry.
 */
#include "model/identifiers.h"

#include <cctype>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "model/editor_drafts.h"
#include "platform/preferences.h"

namespace dz::model {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point atMillis(long long ms) { return system_clock::time_point(milliseconds(ms)); }

// Fifteen characters hold the 12 time digits, two dashes and the version digit: 1767225600000 is
// 0x019b76daa800, hence 019b76da-a800-7. Random digits start right after them.
TEST(UuidV7, EncodesTheMillisecondsBigEndianFirst) {
  EXPECT_EQ(uuidV7String(atMillis(1767225600000)).substr(0, 15), "019b76da-a800-7");
  EXPECT_EQ(uuidV7String(atMillis(-86'400'000)).substr(0, 15), "00000000-0000-7")
      << "a time before 1970 gives the time part 0";

  // The leading 1 is bit 48 and is dropped, so byte 0 is 0x02.
  const Uuid bytes = uuidV7Bytes(0x1'0203'0405'0607ULL);  // only the low 48 bits are kept
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[5], 0x07);
}

TEST(UuidV7, TextHasVersionVariantAndLayout) {
  std::set<std::string> seen;
  // Ids made in a quick loop can share a millisecond, so the random bits must keep them apart.
  for (int i = 0; i < 256; ++i) {
    const std::string id = uuidV7String();
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t at : {8u, 13u, 18u, 23u}) ASSERT_EQ(id[at], '-') << id;
    for (char ch : id) {
      ASSERT_TRUE(ch == '-' || std::isdigit(static_cast<unsigned char>(ch)) ||
                  (ch >= 'a' && ch <= 'f'))
          << id;
    }
    // Character 14 is the high digit of byte 6. Character 19 is the high digit of byte 8, whose
    // top bits 10 leave only 8, 9, a or b.
    ASSERT_EQ(id[14], '7') << id;
    ASSERT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 256u) << "the random part differs between ids";
}

TEST(UuidV7, IdsOfLaterMillisecondsSortAfter) {
  // The texts differ in the last time digit, a800 against a801, so the order is settled before a
  // random digit is reached.
  const std::string earlier = uuidV7String(atMillis(1767225600000));
  const std::string later = uuidV7String(atMillis(1767225600001));
  EXPECT_LT(earlier, later);
}

TEST(UuidV7, RandomUuidIsVersion4) {
  const std::string id = uuidString(randomUuid());
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

TEST(UuidText, ParsesEitherCaseAndRejectsAnythingElse) {
  const Uuid bytes = {0x49, 0x53, 0x53, 0x43, 0xFE, 0x7D, 0x4A, 0xE5,
                      0x8F, 0xA9, 0x9F, 0xAF, 0xD2, 0x05, 0xE4, 0x55};
  EXPECT_EQ(uuidUpperString(bytes), "49535343-FE7D-4AE5-8FA9-9FAFD205E455");
  EXPECT_EQ(parseUuid("49535343-FE7D-4AE5-8FA9-9FAFD205E455"), bytes);
  EXPECT_EQ(parseUuid("49535343-fe7d-4ae5-8fa9-9fafd205e455"), bytes);
  // In turn: empty, no dashes, a digit short, a digit too many, the right length with the first
  // dash misplaced, and a letter that is not hexadecimal.
  for (const char* bad : {"", "49535343FE7D4AE58FA99FAFD205E455", "49535343-FE7D-4AE5-8FA9-9FAFD205E45",
                          "49535343-FE7D-4AE5-8FA9-9FAFD205E4555", "4953534-3FE7D-4AE5-8FA9-9FAFD205E455",
                          "G9535343-FE7D-4AE5-8FA9-9FAFD205E455"}) {
    EXPECT_EQ(parseUuid(bad), std::nullopt) << bad;
  }
}

TEST(UuidV7DeathTest, TextOfWrongLengthStops) {
  const std::uint8_t fifteen[15] = {};
  // The call runs in a child process, which must die with this text on its error output.
  EXPECT_DEATH(uuidString(fifteen), "16 bytes");
}

// Stand-ins with the fields (and a database default) of the store's editor rows.
struct CustomerRow {
  std::string id, name, area, address, phone, contact, pricingTierKey, since, routeId;
};
// The non-zero defaults make the draft test fail if a field is left as the row type set it.
struct ProductRow {
  std::string id, name;
  double price = 1;
  std::optional<double> minPrice = 2;
  std::int64_t stock = 3;
  std::int64_t reorderPoint = 24;
};
struct CategoryRow {
  std::string id, key, name;
  double colorL = 0, colorC = 0, colorH = 0;
};

TEST(UuidV7EditorDrafts, DraftsStartEmptyWithAFreshId) {
  const auto customer = newCustomerDraft<CustomerRow>();
  EXPECT_EQ(customer.id.size(), 36u);
  EXPECT_EQ(customer.id[14], '7');
  EXPECT_TRUE(customer.name.empty() && customer.routeId.empty());

  const auto product = newProductDraft<ProductRow>();
  EXPECT_EQ(product.id[14], '7');
  EXPECT_EQ(product.price, 0);
  EXPECT_EQ(product.minPrice, std::nullopt);
  EXPECT_EQ(product.stock, 0);
  EXPECT_EQ(product.reorderPoint, 0) << "a draft's reorder point is 0, not the read default";

  const auto category = newCategoryDraft<CategoryRow>();
  // Twelve characters of the id are eight digits, the dash and three more digits.
  ASSERT_EQ(category.key.size(), 12u);
  EXPECT_EQ(category.key, category.id.substr(0, 12));
  EXPECT_EQ(category.key[8], '-');
  EXPECT_TRUE(category.name.empty());
  EXPECT_EQ(category.colorL, 0.55);
  EXPECT_EQ(category.colorC, 0.12);
  EXPECT_EQ(category.colorH, 250);
}

TEST(DeviceId, IsMadeOnceUpperCaseAndKept) {
  platform::MemoryPreferences preferences;
  const std::string first = deviceIdentifier(preferences);
  ASSERT_EQ(first.size(), 36u);
  for (char ch : first) {
    EXPECT_FALSE(ch >= 'a' && ch <= 'z') << first;
  }
  // The key is spelled out, so changing the constant, which would orphan stored identifiers, fails
  // here.
  EXPECT_EQ(preferences.getString("dazoru.commerce.deviceID"), first);
  EXPECT_EQ(deviceIdentifier(preferences), first);
}

TEST(DeviceId, StoredValueIsUsedUnlessEmpty) {
  platform::MemoryPreferences preferences;
  preferences.set("dazoru.commerce.deviceID", "kept-as-is");
  EXPECT_EQ(deviceIdentifier(preferences), "kept-as-is");

  preferences.set("dazoru.commerce.deviceID", "");
  const std::string replaced = deviceIdentifier(preferences);
  EXPECT_EQ(replaced.size(), 36u);
  EXPECT_EQ(preferences.getString("dazoru.commerce.deviceID"), replaced);
}

}  // namespace
}  // namespace dz::model
