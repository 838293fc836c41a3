#include "state/sale_planning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dz::state {
namespace {

using store::InventoryLotRow;
using store::LotConsumptionSlice;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

InventoryLotRow lot(std::string id, std::string product, std::string location, std::int64_t qty,
                    std::optional<double> cost = 1.5) {
  return {std::move(id), std::move(product), std::move(location), cost, qty, "2024-01-01"};
}

// Lots of product "p" in mirror order: A (oldest, 3) and B (5) at the van, C (9) at the
// warehouse, and a lot of another product at the van.
std::vector<InventoryLotRow> mirror() {
  return {lot("A", "p", "van", 3, 2.0), lot("B", "p", "van", 5, 2.5), lot("C", "p", "warehouse", 9),
          lot("D", "q", "van", 4)};
}

TEST(SalePlanning, TakesTheOldestLotsFirstAndKeepsTheFullQuantity) {
  struct Case {
    std::int64_t qty;
    std::vector<LotConsumptionSlice> slices;
  };
  const std::vector<Case> cases = {
      {6, {{"A", 3, 2.0}, {"B", 3, 2.5}}},
      {8, {{"A", 3, 2.0}, {"B", 5, 2.5}}},
      {10, {{"A", 3, 2.0}, {"B", 5, 2.5}}},  // a shortage is left to the store to refuse
      {2, {{"A", 2, 2.0}}},
      {0, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    const auto plan = planLineSale(mirror(), "p", "van", c.qty, "order-1");
    EXPECT_EQ(plan.qty, c.qty);
    EXPECT_EQ(plan.consumptions, c.slices) << "qty " << c.qty;
    EXPECT_EQ(plan.productId, "p");
    EXPECT_EQ(plan.locationId, "van");
    EXPECT_EQ(plan.orderId, "order-1");
  }
}

TEST(SalePlanning, MakesTwoDistinctTimeOrderedIds) {
  const auto plan = planLineSale(mirror(), "p", "van", 1, "order-1");
  EXPECT_EQ(plan.movementId.size(), 36u);
  EXPECT_EQ(plan.movementId[14], '7');  // version 7
  EXPECT_EQ(plan.opId[14], '7');
  EXPECT_NE(plan.movementId, plan.opId);
}

TEST(SalePlanning, NeverTakesFromAnotherLocationOrProduct) {
  EXPECT_THAT(planLineSale(mirror(), "p", "shop", 4, "o").consumptions, IsEmpty());
  EXPECT_THAT(planLineSale({}, "p", "van", 4, "o").consumptions, IsEmpty());
  EXPECT_THAT(planLineSale(mirror(), "p", "warehouse", 4, "o").consumptions,
              ElementsAre(LotConsumptionSlice{"C", 4, 1.5}));
}

TEST(SalePlanning, LotsWithTheSameReceiptAreTakenInMirrorOrderAndMissingCostIsZero) {
  // The mirror orders equal receipt times by lot id; planning keeps that order.
  const std::vector<InventoryLotRow> lots = {lot("lot-1", "p", "van", 1, std::nullopt),
                                             lot("lot-2", "p", "van", 1, 4.0)};
  EXPECT_THAT(
      planLineSale(lots, "p", "van", 2, "o").consumptions,
      ElementsAre(LotConsumptionSlice{"lot-1", 1, 0.0}, LotConsumptionSlice{"lot-2", 1, 4.0}));
}

model::Order storedOrder(std::vector<model::OrderItem> items,
                         std::optional<std::string> loadedOn = std::nullopt) {
  model::Order order;
  order.id = "order-7";
  order.items = std::move(items);
  order.loadedLocationId = std::move(loadedOn);
  return order;
}

TEST(SalePlanning, StoredOrderSourcesFollowTheVanThenTheSalesThenTheLineChoice) {
  const store::ProductLocations sold = {{"p", "warehouse"}};
  const store::ProductLocations chosen = {{"p", "van"}, {"q", "van"}};
  // Loaded on a van: every item comes from it, whatever was recorded.
  auto loaded = storedOrder({{"p", 1}, {"q", 1}}, "van");
  EXPECT_EQ(storedOrderItemSource(loaded, "p", sold, chosen), "van");
  auto plans = planStoredOrderLines(loaded, sold, chosen, mirror());
  ASSERT_TRUE(plans);
  EXPECT_EQ((*plans)[0].locationId, "van");
  EXPECT_EQ((*plans)[1].locationId, "van");

  // An empty van id counts as not loaded: earlier sales win over the placement's choice.
  auto unloaded = storedOrder({{"p", 2}, {"q", 1}}, "");
  plans = planStoredOrderLines(unloaded, sold, chosen, mirror());
  ASSERT_TRUE(plans);
  EXPECT_EQ((*plans)[0].locationId, "warehouse");
  EXPECT_THAT((*plans)[0].consumptions, ElementsAre(LotConsumptionSlice{"C", 2, 1.5}));
  EXPECT_EQ((*plans)[1].locationId, "van");
  EXPECT_EQ((*plans)[1].orderId, "order-7");
}

TEST(SalePlanning, StoredOrderWithoutASourceGivesNoPlanAndWithoutItemsAnEmptyOne) {
  EXPECT_FALSE(
      planStoredOrderLines(storedOrder({{"p", 1}, {"z", 1}}), {}, {{"p", "van"}}, mirror()));
  // A recorded but empty source is taken as it stands, and refused.
  EXPECT_FALSE(
      planStoredOrderLines(storedOrder({{"p", 1}}), {{"p", ""}}, {{"p", "van"}}, mirror()));
  const auto empty = planStoredOrderLines(storedOrder({}), {}, {}, mirror());
  ASSERT_TRUE(empty);
  EXPECT_THAT(*empty, IsEmpty());
}

TEST(SalePlanning, TwoItemsOfOneProductShareOneWorkingCopyOfTheLots) {
  // Each item of 3 would take lot A alone against the unreduced mirror, asking A for 6 units
  // it does not hold; planned together the second item moves on to lot B.
  const auto plans =
      planStoredOrderLines(storedOrder({{"p", 3}, {"p", 3}, {"p", 4}}, "van"), {}, {}, mirror());
  ASSERT_TRUE(plans);
  ASSERT_EQ(plans->size(), 3u);
  EXPECT_THAT((*plans)[0].consumptions, ElementsAre(LotConsumptionSlice{"A", 3, 2.0}));
  EXPECT_THAT((*plans)[1].consumptions, ElementsAre(LotConsumptionSlice{"B", 3, 2.5}));
  // Only 2 units are left: the line keeps its quantity and the store refuses the shortfall.
  EXPECT_EQ((*plans)[2].qty, 4);
  EXPECT_THAT((*plans)[2].consumptions, ElementsAre(LotConsumptionSlice{"B", 2, 2.5}));
}

TEST(SalePlanning, ConsumingPlanTakesItsSlicesOutOfTheWorkingCopy) {
  auto lots = mirror();
  planLineSaleConsuming(lots, "p", "van", 4, "o");
  EXPECT_EQ(lots[0].qtyRemaining, 0);
  EXPECT_EQ(lots[1].qtyRemaining, 4);
  EXPECT_EQ(lots[2].qtyRemaining, 9);
  EXPECT_EQ(lots[3].qtyRemaining, 4);
}

}  // namespace
}  // namespace dz::state
