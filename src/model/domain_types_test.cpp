/*
 * Checks how orders are priced and how the domain values compare, hash, parse and identify
 * themselves. Line prices may come from the catalogue registry, which outlives a single test, so
 * the fixture empties it before and after every case and a test that needs products sets its own.
 * The other checks mostly build two values that differ in one respect and compare them, so a
 * failure points at that one field or rule.
 */
#include "model/domain_types.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/registries.h"

namespace dz::model {
namespace {

// "é" precomposed (U+00E9) and as "e" + combining acute (U+0301).
const std::string kComposed = "caf\xC3\xA9";
const std::string kDecomposed = "cafe\xCC\x81";

class DomainValues : public ::testing::Test {
 protected:
  void SetUp() override { setCatalogProducts({}); }
  void TearDown() override { setCatalogProducts({}); }

  // Both lines carry their own price, 2 × 30 + 4 × 10 = 100, so the catalogue has no part in the
  // result.
  static Order orderWorth100(double discount) {
    Order order;
    order.id = "o1";
    order.items = {{"p1", 2, 30.0, ""}, {"p2", 4, 10.0, ""}};
    order.discount = discount;
    return order;
  }
};

TEST_F(DomainValues, TotalClampsTheDiscountBetweenZeroAndTheSubtotal) {
  struct Case {
    double discount;
    double total;
  };
  // Against a subtotal of 100, -5 and NaN take nothing off, 150 is cut to 100 and leaves 0, and
  // 100 sits exactly on the upper bound.
  const Case cases[] = {
      {-5, 100}, {150, 0}, {30, 70}, {0, 100}, {100, 0},
      {std::numeric_limits<double>::quiet_NaN(), 100},
  };
  for (const auto& c : cases) {
    const Order order = orderWorth100(c.discount);
    EXPECT_DOUBLE_EQ(order.subtotal().value(), 100) << c.discount;
    EXPECT_DOUBLE_EQ(order.total().value(), c.total) << "discount " << c.discount;
  }
}

TEST_F(DomainValues, EmptyOrNegativeSubtotalGivesTotalZero) {
  Order empty;
  empty.discount = 25;
  // No lines give a present 0, not nullopt; the discount of 25 is then capped at that 0.
  EXPECT_EQ(empty.subtotal(), 0);
  EXPECT_EQ(empty.total(), 0);

  Order refund;
  refund.items = {{"p1", -3, 10.0, ""}};
  refund.discount = 5;
  EXPECT_DOUBLE_EQ(refund.subtotal().value(), -30);
  // The cap is the subtotal itself: min(5, -30) is -30, and -30 - (-30) = 0, so the total is
  // neither -30 nor -35.
  EXPECT_DOUBLE_EQ(refund.total().value(), 0);
}

TEST_F(DomainValues, SubtotalPricesFromLineThenCatalogueThenZero) {
  // Catalogue prices differ from the line prices so that a wrong source shows in the sum: taking
  // 99 for the "free" line would add 297 to the expected 19.
  setCatalogProducts({Product{.price = 7.5, .productId = "tea"},
                      Product{.price = 99, .productId = "free"}});
  Order order;
  order.items = {
      {"tea", 2, std::nullopt, ""},  // catalogue price: 15
      {"tea", 1, 4.0, ""},           // own price wins: 4
      {"free", 3, 0.0, ""},          // own price 0 is a price: 0
      {"ghost", 5, std::nullopt, ""} // not in the catalogue: 0
  };
  EXPECT_DOUBLE_EQ(order.subtotal().value(), 19);

  setCatalogProducts({});
  // Prices are looked up at each call and not kept in the order, so after the catalogue is emptied
  // only the line with its own price of 4 still counts.
  EXPECT_DOUBLE_EQ(order.subtotal().value(), 4) << "an empty catalogue prices unpriced lines at 0";
}

TEST_F(DomainValues, CanonicallyEquivalentTextsCompareAndHashEqual) {
  Product composed{.name = kComposed, .productId = "p"};
  Product decomposed{.name = kDecomposed, .productId = "p"};
  EXPECT_EQ(composed, decomposed);
  // Values that compare equal must hash alike, or an unordered container could hold both spellings
  // as separate keys.
  EXPECT_EQ(std::hash<Product>{}(composed), std::hash<Product>{}(decomposed));

  Order a;
  a.note = kComposed;
  // A text inside an optional has to follow the same equivalence as a plain one.
  a.supersedesOrderId = kComposed;
  Order b = a;
  b.note = kDecomposed;
  b.supersedesOrderId = kDecomposed;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Order>{}(a), std::hash<Order>{}(b));

  // Only the encoding of the accent is ignored; without the accent it is another text.
  EXPECT_NE(Product{.name = "cafe"}, Product{.name = kComposed});
}

TEST_F(DomainValues, InvalidUtf8OnlyEqualsTheSameBytes) {
  // Both would decode to U+FFFD; they must still be different texts.
  EXPECT_NE(Category{.id = "\xFF"}, Category{.id = "\xFE"});
  EXPECT_EQ(Category{.id = "\xFF"}, Category{.id = "\xFF"});
}

TEST_F(DomainValues, EqualityReachesIntoNestedListsAndOptionals) {
  Order first;
  first.id = "o";
  first.items = {{"p", 1, std::nullopt, "no sugar"}};
  Order second = first;
  // The copies now differ only in a text inside a list element, which a comparison of ids or list
  // sizes would miss.
  second.items[0].note = "extra sugar";
  EXPECT_NE(first, second);

  Shop shop{.id = "s", .name = "Corner"};
  Shop withHistory = shop;
  withHistory.orders = {first};
  EXPECT_NE(shop, withHistory);

  Payment onAccount{.id = "pay"};
  Payment againstOrder = onAccount;
  // A present but empty text is the closest thing to an absent one, and the two must still differ.
  againstOrder.orderId = "";
  EXPECT_NE(onAccount, againstOrder) << "absent only equals absent";
}

TEST_F(DomainValues, DoublesCompareNumerically) {
  const Agent positive{.id = "a", .l = 0.0};
  const Agent negative{.id = "a", .l = -0.0};
  EXPECT_EQ(positive, negative);
  // The two zeros differ in their sign bit, so hashing the raw bytes would separate values that
  // compare equal.
  EXPECT_EQ(std::hash<Agent>{}(positive), std::hash<Agent>{}(negative));

  InvInfo nan{.cost = std::numeric_limits<double>::quiet_NaN()};
  // A value with a NaN field differs even from itself, so a search by equality cannot find it.
  EXPECT_NE(nan, nan);
}

TEST_F(DomainValues, EnumTextsParseExactly) {
  // Each listed value must survive the trip to its text and back.
  for (OrderStatus status : allOrderStatuses()) {
    EXPECT_EQ(parseOrderStatus(toString(status)), status);
  }
  for (FulfillmentMode mode : allFulfillmentModes()) {
    EXPECT_EQ(parseFulfillmentMode(toString(mode)), mode);
  }
  EXPECT_EQ(allOrderStatuses(), (std::vector<OrderStatus>{OrderStatus::delivered,
                                                          OrderStatus::confirmed,
                                                          OrderStatus::pending,
                                                          OrderStatus::cancelled}));
  EXPECT_EQ(parseOrderStatus("cancelled"), OrderStatus::cancelled);
  // Near misses in case and spacing, the empty text and an unknown word all give nullopt, not a
  // default status.
  for (const char* text : {"Cancelled", " cancelled", "cancelled ", "", "draft"}) {
    EXPECT_EQ(parseOrderStatus(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(parseFulfillmentMode("VAN"), std::nullopt);
  EXPECT_EQ(displayName(OrderStatus::pending), "مسودة");
  EXPECT_EQ(displayName(FulfillmentMode::delivery), "توصيل");
}

TEST_F(DomainValues, EachToastGetsItsOwnId) {
  const Toast first("تم الحفظ");
  // The message is the same on purpose: only the random id tells the two apart.
  const Toast second("تم الحفظ");
  EXPECT_NE(first.id, second.id);
}

}  // namespace
}  // namespace dz::model
