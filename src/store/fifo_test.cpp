/*
 * Checks lot planning and the availability views on hand-built rows, without a database. Small
 * builders fill in default product, location, cost and day, so each test spells out only the
 * values it depends on. The planning tests cover order, shortage and skipping; the availability
 * tests cover summing by pair and the cart check.
 */
#include "store/fifo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The defaults match the product "p" and location "A" that the planning tests ask for, so a lot
// counts unless a test overrides one of them.
InventoryLotRow lot(std::string id, std::int64_t qty, std::optional<double> cost = 1.5,
                    std::string product = "p", std::string location = "A",
                    std::string receivedAt = "2024-01-01") {
  return {std::move(id), std::move(product), std::move(location), cost, qty, std::move(receivedAt)};
}

// Returns the caught error so that a test can compare all four of its fields at once. If nothing
// is thrown, the test is marked as failed and a placeholder error is returned, because the
// function must still return a value.
InventorySaleError shortageOf(const std::vector<InventoryLotRow>& lots, std::int64_t qty) {
  try {
    planLotConsumption("p", "A", qty, lots);
  } catch (const InventorySaleError& error) {
    return error;
  }
  ADD_FAILURE() << "no shortage for " << qty;
  return InventorySaleError::insufficientStock("", "", 0, 0);
}

TEST(FifoPlan, TakesTheLotsInOrderUntilTheQuantityIsCovered) {
  const std::vector lots = {lot("l3", 3, 2.0), lot("l5", 5, 4.0)};
  // The three quantities end inside the second lot (3 + 3), exactly at the end of both (3 + 5),
  // and inside the first, where the second lot must give no slice at all.
  EXPECT_THAT(planLotConsumption("p", "A", 6, lots),
              ElementsAre(LotConsumptionSlice{"l3", 3, 2.0}, LotConsumptionSlice{"l5", 3, 4.0}));
  EXPECT_THAT(planLotConsumption("p", "A", 8, lots),
              ElementsAre(LotConsumptionSlice{"l3", 3, 2.0}, LotConsumptionSlice{"l5", 5, 4.0}));
  EXPECT_THAT(planLotConsumption("p", "A", 2, lots),
              ElementsAre(LotConsumptionSlice{"l3", 2, 2.0}));
}

TEST(FifoPlan, ReportsTheShortageAsNeedAndWhatTheMatchingLotsHold) {
  // The lot of 50 belongs to "q" and must not count, so the amount held is 3 + 5 = 8, one short of
  // the 9 asked for.
  const std::vector lots = {lot("l3", 3), lot("other-product", 50, 1, "q"), lot("l5", 5)};
  EXPECT_EQ(shortageOf(lots, 9), InventorySaleError::insufficientStock("p", "A", 9, 8));
  EXPECT_EQ(shortageOf({}, 4), InventorySaleError::insufficientStock("p", "A", 4, 0));
}

TEST(FifoPlan, NonPositiveQuantityTakesNothingEvenWithoutLots) {
  for (const std::int64_t qty : {0, -3}) {
    EXPECT_THAT(planLotConsumption("p", "A", qty, {}), IsEmpty()) << qty;
    EXPECT_THAT(planLotConsumption("p", "A", qty, {lot("l", 5)}), IsEmpty()) << qty;
  }
}

TEST(FifoPlan, SkipsLotsOfOtherProductsOrLocationsAndEmptyLots) {
  // Only "mine" matches: the others differ in product, location or letter case of the product, or
  // hold no units. Asking for 4 uses it up exactly, so a wrongly counted lot would show up as a
  // different slice.
  const std::vector lots = {lot("q", 9, 1, "q"),      lot("b", 9, 1, "p", "B"),
                            lot("empty", 0),          lot("negative", -2),
                            lot("P-case", 9, 1, "P"), lot("mine", 4, std::nullopt)};
  // A lot without a unit cost gives a slice costing 0.
  EXPECT_THAT(planLotConsumption("p", "A", 4, lots),
              ElementsAre(LotConsumptionSlice{"mine", 4, 0}));
}

TEST(FifoPlan, FollowsTheGivenOrderRatherThanTheReceiptDay) {
  // The newer lot is listed first and must be drained first, which pins that sorting by receipt
  // day is left to the caller.
  const std::vector lots = {lot("newer", 2, 1, "p", "A", "2024-05-01"),
                            lot("older", 2, 1, "p", "A", "2023-01-01")};
  EXPECT_THAT(planLotConsumption("p", "A", 3, lots),
              ElementsAre(LotConsumptionSlice{"newer", 2, 1}, LotConsumptionSlice{"older", 1, 1}));
}

InventoryCacheRow row(std::string product, std::string location, std::int64_t qty) {
  // The counter gives each row its own id across all tests; the expectations do not depend on it.
  static int next = 0;
  return {"r" + std::to_string(++next), std::move(product), std::move(location), qty};
}

TEST(Availability, SumsEachLocationBeforeDroppingNonPositiveTotals) {
  const auto availability = computeAvailability({
      row("p", "A", 4), row("p", "A", 2), row("p", "B", -3),  // A 6; B absent
      row("q", "A", 4), row("q", "A", -3),                    // a negative row offsets its pair
      row("r", "A", 2), row("r", "A", -2), row("r", "B", 0),  // nothing positive: absent
  });
  EXPECT_EQ(availability.size(), 2u);
  EXPECT_EQ(availability.at("p"), (ProductAvailability{6, {{"A", 6}}}));
  EXPECT_EQ(availability.at("q"), (ProductAvailability{1, {{"A", 1}}}));
  EXPECT_FALSE(availability.contains("r"));
}

TEST(Availability, TotalAddsUpTheLocationsKept) {
  const auto availability =
      computeAvailability({row("p", "A", 3), row("p", "B", 5), row("p", "C", -1)});
  EXPECT_EQ(availability.at("p"), (ProductAvailability{8, {{"A", 3}, {"B", 5}}}));
  EXPECT_THAT(computeAvailability({}), IsEmpty());
}

TEST(Availability, LocationCoversCartOnlyWhenItHoldsEveryWantedLine) {
  // The two rows of "s" add up to 4 - 3 = 1 at "A", so a cart asking for 1 is covered and one
  // asking for 2 is not, although a single row holds 4.
  const std::vector rows = {row("p", "A", 5), row("q", "A", 2), row("q", "B", 9), row("s", "A", 4),
                            row("s", "A", -3)};
  struct Case {
    const char* name;
    std::string location;
    std::map<std::string, std::int64_t> cart;
    bool covered;
  };
  const Case cases[] = {
      {"exact quantities", "A", {{"p", 5}, {"q", 2}}, true},
      {"one line short", "A", {{"p", 5}, {"q", 3}}, false},
      {"other location holds it", "B", {{"p", 1}}, false},
      {"unknown product", "A", {{"nothing", 1}}, false},
      {"lines below 1 are ignored", "B", {{"p", 0}, {"nothing", -2}, {"q", 9}}, true},
      {"empty cart, empty location", "Z", {{"p", 0}}, true},
      {"negative row offsets its pair", "A", {{"s", 2}}, false},
      {"offset pair still holds 1", "A", {{"s", 1}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locationCoversCart(c.location, c.cart, rows), c.covered) << c.name;
  }
}

}  // namespace
}  // namespace dz::store
