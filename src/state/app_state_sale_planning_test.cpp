/*
 * Plans which lots a sale takes, for a single line and for a stored order. The lots come from the
 * in-memory mirror, set directly by the fixture, while a stored order's source location is read
 * from the harness database. Without a recorded source the order gets no plan, only a toast.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using store::LotConsumptionSlice;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SalePlanningAppState : public ::testing::Test {
 protected:
  SalePlanningAppState() {
    h.state().inventoryLots.set({{"A", "p", "van", 2.0, 3, "2025-01-01"},
                                 {"B", "p", "van", std::nullopt, 5, "2025-02-01"},
                                 {"C", "p", "store", 1.0, 9, "2025-01-01"}});
  }

  // The id has to match the order_id of the source row inserted below.
  static model::Order order(std::vector<model::OrderItem> items) {
    model::Order o;
    o.id = "order-1";
    o.items = std::move(items);
    return o;
  }

  testing::AppHarness h;
};

TEST_F(SalePlanningAppState, PlansALineFromTheLotMirror) {
  const auto plan = h.state().planLineSale("p", "van", 4, "order-1");
  EXPECT_EQ(plan.qty, 4);
  // The older lot A gives all its 3, B the remaining 1; B's missing unit cost counts as 0.0.
  EXPECT_THAT(plan.consumptions,
              ElementsAre(LotConsumptionSlice{"A", 3, 2.0}, LotConsumptionSlice{"B", 1, 0.0}));
  EXPECT_EQ(h.state().inventoryLots.get()[0].qtyRemaining, 3);  // the mirror is not reduced
}

TEST_F(SalePlanningAppState, StoredOrderTakesItsRecordedSourceOrStopsWithAToast) {
  // Nothing recorded: no plan, and the rep is told to choose a source.
  EXPECT_FALSE(h.run(h.state().planStoredOrderSale(order({{"p", 2}}))));
  EXPECT_THAT(h.toastTexts(), ElementsAre("حدّد موقع المصدر للمخزون"));

  h.exec(
      "INSERT INTO order_line_sources (id, order_id, product_id, location_id) "
      "VALUES ('s1', 'order-1', 'p', 'store')");
  // Together the items ask for 10 of C's 9: the second gets 7 of its 8, and the shortfall does not
  // stop the plan.
  const auto plans = h.run(h.state().planStoredOrderSale(order({{"p", 2}, {"p", 8}})));
  ASSERT_TRUE(plans);
  ASSERT_EQ(plans->size(), 2u);
  EXPECT_THAT((*plans)[0].consumptions, ElementsAre(LotConsumptionSlice{"C", 2, 1.0}));
  // The second item sees what the first left of the lot.
  EXPECT_THAT((*plans)[1].consumptions, ElementsAre(LotConsumptionSlice{"C", 7, 1.0}));

  // An order without items gives an empty plan, not a missing one, so no second toast appears.
  const auto none = h.run(h.state().planStoredOrderSale(order({})));
  ASSERT_TRUE(none);
  EXPECT_THAT(*none, IsEmpty());
  EXPECT_EQ(h.toastTexts().size(), 1u);
}

}  // namespace
}  // namespace dz::state
