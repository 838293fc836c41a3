/*
 * Checks the loading rules on small hand-built orders: which are loadable, how quantities add up,
 * how orders sort and which of them a stock can serve. The tests start from confirmed delivery
 * orders and change only the fields that matter to the case. Results are mostly compared as lists
 * of ids, so order is checked along with membership.
 */
#include "model/van_load_selection.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

// Builds an order that passes the loadable filter as it stands, provided its loaded location
// starts out absent; tests that need a location set it afterwards.
Order deliveryOrder(std::string id, std::string date, std::vector<OrderItem> items) {
  Order order;
  order.id = std::move(id);
  order.date = std::move(date);
  order.status = OrderStatus::confirmed;
  order.fulfillmentMode = FulfillmentMode::delivery;
  order.items = std::move(items);
  return order;
}

// Keeps the sequence of the orders, so a comparison fails on a wrong order as well as on a wrong
// member.
std::vector<std::string> ids(const std::vector<Order>& orders) {
  std::vector<std::string> out;
  for (const auto& o : orders) out.push_back(o.id);
  return out;
}

TEST(VanLoadSelection, LoadableOrdersAreOpenUnloadedDeliveries) {
  auto open = deliveryOrder("open", "2026-01-01", {});
  auto draft = deliveryOrder("draft", "2026-01-01", {});
  // Despite its name this order is pending, the second status that counts as open.
  draft.status = OrderStatus::pending;
  auto emptyLocation = deliveryOrder("empty-location", "2026-01-01", {});
  // Present but empty, which must be treated like an absent location.
  emptyLocation.loadedLocationId = "";
  auto van = deliveryOrder("van", "2026-01-01", {});
  // From here each order breaks just one condition: mode, then status twice, then the loaded
  // location.
  van.fulfillmentMode = FulfillmentMode::van;
  auto delivered = deliveryOrder("delivered", "2026-01-01", {});
  delivered.status = OrderStatus::delivered;
  auto cancelled = deliveryOrder("cancelled", "2026-01-01", {});
  cancelled.status = OrderStatus::cancelled;
  auto loaded = deliveryOrder("loaded", "2026-01-01", {});
  loaded.loadedLocationId = "van-1";

  // Loadable and excluded orders are interleaved, so the expected ids also show that the input
  // order is kept.
  const std::vector<Order> orders{open, van, draft, delivered, emptyLocation, cancelled, loaded};
  EXPECT_EQ(ids(loadableDeliveryOrders(orders)),
            (std::vector<std::string>{"open", "draft", "empty-location"}));
  EXPECT_EQ(ids(ordersLoadedOnto(orders, "van-1")), (std::vector<std::string>{"loaded"}));
  EXPECT_TRUE(ordersLoadedOnto(orders, "").empty())
      << "an empty location id matches nothing, not even empty loaded locations";
}

TEST(VanLoadSelection, TotalsAddUpEveryItemOfEveryOrder) {
  const std::vector<Order> orders{
      deliveryOrder("a", "2026-01-01", {{"tea", 2, std::nullopt, ""}, {"rice", 1, 3.0, ""}}),
      deliveryOrder("b", "2026-01-02", {{"tea", 5, std::nullopt, ""}, {"tea", 1, std::nullopt, ""}}),
  };
  const ProductQuantities totals = totalQuantitiesByProduct(orders);
  // "tea" occurs three times, twice within one order, yet gives a single entry: 2 + 5 + 1 = 8.
  EXPECT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals.at("tea"), 8);
  EXPECT_EQ(totals.at("rice"), 1);
}

TEST(VanLoadSelection, SortsByDateThenId) {
  // "b" and "a" share a date and stand in reverse id order, so the id must decide between them;
  // "c" must move to the front by date alone.
  std::vector<Order> orders{deliveryOrder("b", "2026-01-02", {}),
                            deliveryOrder("c", "2026-01-01", {}),
                            deliveryOrder("a", "2026-01-02", {})};
  sortOrdersInPlace(orders);
  EXPECT_EQ(ids(orders), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(VanLoadSelection, GreedyOldestFirstSkipsWhatDoesNotFit) {
  const std::vector<Order> orders{
      // Given newest first: the selection must still go by date.
      deliveryOrder("later-small", "2026-01-03", {{"tea", 4, std::nullopt, ""}}),
      deliveryOrder("too-big", "2026-01-02", {{"tea", 5, std::nullopt, ""}}),
      deliveryOrder("no-items", "2026-01-02", {}),
      deliveryOrder("needs-rice", "2026-01-01", {{"rice", 1, std::nullopt, ""}}),
  };
  // Visited as "needs-rice", "no-items", "too-big", "later-small". The first three leave the 4 tea
  // untouched, so the last still finds all it needs.
  const TextSet chosen = selectOrdersFittingStock(orders, {{"tea", 4}});
  EXPECT_EQ(chosen, (TextSet{"later-small", "no-items"}))
      << "5 > 4 skips the older order, the later one needing 4 is taken, rice is missing";
}

// Taking "0190-b" and "0191-c" would use exactly 4 and serve two orders, but the greedy choice
// leaves 4 - 3 = 1, less than the 2 either needs.
TEST(VanLoadSelection, OlderOrderIsTakenEvenWhenSkippingItWouldFitMore) {
  const std::vector<Order> orders{
      deliveryOrder("0190-b", "2026-01-01", {{"tea", 2, std::nullopt, ""}}),
      deliveryOrder("0190-a", "2026-01-01", {{"tea", 3, std::nullopt, ""}}),
      deliveryOrder("0191-c", "2026-01-02", {{"tea", 2, std::nullopt, ""}}),
  };
  // Same day: "0190-a" sorts first and takes 3 of 4; neither 2-tea order then fits.
  EXPECT_EQ(selectOrdersFittingStock(orders, {{"tea", 4}}), (TextSet{"0190-a"}));
}

}  // namespace
}  // namespace dz::model
