#include "state/cart_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dz::state {
namespace {

using model::OrderStatus;
using ::testing::ElementsAre;
using ::testing::Pair;

model::Order order(std::string id, std::string date, std::vector<model::OrderItem> items,
                   OrderStatus status = OrderStatus::delivered) {
  model::Order o;
  o.id = std::move(id);
  o.date = std::move(date);
  o.items = std::move(items);
  o.status = status;
  return o;
}

TEST(AppStateCartsPricing, LastSoldPriceComesFromTheNewestPricedSale) {
  const std::vector<model::Order> orders = {
      order("o1", "2024-01-01", {{"a", 1, 8.0, ""}, {"b", 1, 3.0, ""}}),
      // Newer, but a draft and a cancelled order never count.
      order("o2", "2024-03-01", {{"a", 1, 1.0, ""}}, OrderStatus::pending),
      order("o3", "2024-03-02", {{"a", 1, 2.0, ""}}, OrderStatus::cancelled),
      // The newest sale of b has no unit price: the older priced one holds.
      order("o4", "2024-02-01", {{"b", 1, std::nullopt, ""}, {"c", 2, 5.0, ""}},
            OrderStatus::confirmed),
      // Same date as o6: the greater id is the newer. Only the first item of a product counts.
      order("o5", "2024-02-10", {{"a", 1, 9.0, ""}}),
      order("o6", "2024-02-10", {{"a", 1, 9.5, ""}, {"a", 1, 7.0, ""}}),
      // Only sold without a price: no entry.
      order("o7", "2024-02-11", {{"d", 1, std::nullopt, ""}}),
  };
  EXPECT_THAT(lastSoldPrices(orders), ElementsAre(Pair("a", 9.5), Pair("b", 3.0), Pair("c", 5.0)));
  EXPECT_TRUE(lastSoldPrices({}).empty());
}

TEST(AppStateCartsPricing, NewLinePriceIsTheLastSoldPriceHeldAtTheMinimum) {
  struct Case {
    std::optional<double> lastSold;
    std::optional<double> minimum;
    double expected;
  };
  const std::vector<Case> cases = {
      {9.5, 9.0, 9.5},           // sold above the minimum
      {9.5, 9.75, 9.75},         // sold below today's minimum
      {9.0, 9.0, 9.0},           // at the minimum
      {9.5, std::nullopt, 9.5},  // no minimum
      {10.0, 9.0, 10.0},         // equal to the list price: the caller makes no override
      {std::nullopt, 12.0, 10.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(newLinePrice(10.0, c.lastSold, c.minimum), c.expected);
  }
}

TEST(AppStateCartsLines, ListsLinesOfOneOrMoreByProductId) {
  EXPECT_THAT(sortedCartLines({{"b", 2}, {"a", 1}, {"c", 0}, {"d", -4}}),
              ElementsAre(store::CartLine{"a", 1}, store::CartLine{"b", 2}));
}

TEST(AppStateCartsLines, OrderDateStaysWithinThirtyDaysOfToday) {
  struct Case {
    std::string day;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"2024-05-01", "2024-04-14"},                      // 45 days ahead
      {"2024-02-14", "2024-02-14"},                      // 30 days back is allowed
      {"2024-01-30", "2024-02-14"},                      // 45 days back
      {"2024-03-20", "2024-03-20"}, {"", "2024-02-14"},  // the empty text sorts first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampOrderDate(c.day, "2024-03-15", "Asia/Riyadh"), c.expected) << c.day;
  }
}

}  // namespace
}  // namespace dz::state
