/*
 * Checks the order totals with tables of worked cases, covering new orders, edits, write-offs and
 * the question whether a payment needs adjusting. Each table runs through one loop that prints the
 * case's name or its inputs on failure. Besides the expected figures, the loops over totals check
 * that the amount before the order's discount, less that discount, gives the total charged.
 */
#include "state/order_totals.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace dz::state {
namespace {

using model::RoundingMode;

// Stands for a discount that is not a number; the case using it expects the full net of 10 to be
// charged.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// PricedLine is filled in the order quantity, list price, unit price; swapping the two prices
// would turn a line discount into a surcharge.
TEST(PlaceOrderStateTotals, WorkedExampleWithHalfSteps) {
  // L = 12, U = 10, q = 10, requested discount 7.3, step 0.5 to the nearest.
  const PlacementTotals totals =
      placementTotals({{10, 12, 10}}, 7.3, 0.5, RoundingMode::nearest, 2);
  EXPECT_DOUBLE_EQ(totals.gross, 120);
  EXPECT_DOUBLE_EQ(totals.lineDiscounts, 20);
  EXPECT_DOUBLE_EQ(totals.net, 100);
  // 100 − 7.3 = 92.7, and the nearest half is 92.5.
  EXPECT_DOUBLE_EQ(totals.total, 92.5);
  EXPECT_DOUBLE_EQ(totals.orderDiscount, 7.5);
  // The line discount of 20 plus the order discount of 7.5.
  EXPECT_DOUBLE_EQ(totals.receiptDiscount, 27.5);
}

TEST(PlaceOrderStateTotals, TableOfRequestsStepsAndModes) {
  struct Case {
    const char* name;
    std::vector<PricedLine> lines;
    double requested;
    double increment;
    RoundingMode mode;
    double total;
    double orderDiscount;
  };
  // The rounding cases share a net of 10.3 and a step of 0.5. The nearest half would be 10.5, more
  // than the customer owes, so the total is held at 10, the net rounded down, and 0.3 becomes the
  // order discount. The oversized discount of 50 on a net of 10 is stored as 10, not 50.
  const Case cases[] = {
      {"no step: net minus the clamped discount", {{3, 10, 10}}, 4.25, 0, RoundingMode::nearest,
       25.75, 4.25},
      {"a discount above the net is cut to it", {{1, 10, 10}}, 50, 0, RoundingMode::nearest, 0,
       10},
      {"a negative discount counts as none", {{1, 10, 10}}, -5, 0, RoundingMode::nearest, 10, 0},
      {"a NaN discount counts as none", {{1, 10, 10}}, kNaN, 0.5, RoundingMode::nearest, 10, 0},
      {"nearest never rises above the net rounded down", {{1, 10.3, 10.3}}, 0, 0.5,
       RoundingMode::nearest, 10, 0.3},
      {"up never rises above the net rounded down", {{1, 10.3, 10.3}}, 0, 0.5, RoundingMode::up,
       10, 0.3},
      {"down", {{1, 10.3, 10.3}}, 0, 0.5, RoundingMode::down, 10, 0.3},
      {"an override above the list price is charged in full", {{2, 10, 12}}, 0, 0,
       RoundingMode::nearest, 24, 0},
  };
  for (const Case& c : cases) {
    const PlacementTotals totals = placementTotals(c.lines, c.requested, c.increment, c.mode, 2);
    EXPECT_NEAR(totals.total, c.total, 1e-9) << c.name;
    EXPECT_NEAR(totals.orderDiscount, c.orderDiscount, 1e-9) << c.name;
    // Holds in every case, clamped and rounded ones included: what is stored must lead back to
    // what was charged.
    EXPECT_NEAR(totals.net - totals.orderDiscount, totals.total, 1e-9) << c.name;
  }
}

TEST(PlaceOrderStateTotals, OverridesSplitIntoListPriceAndLineDiscount) {
  // Charging 12 against a list price of 10 raises the gross to 2 × 12 and shows no negative
  // discount.
  const PlacementTotals above = placementTotals({{2, 10, 12}}, 0, 0, RoundingMode::nearest, 2);
  EXPECT_DOUBLE_EQ(above.gross, 24);
  EXPECT_DOUBLE_EQ(above.lineDiscounts, 0);
  // Charging 8 keeps the gross at 2 × 10 and shows 2 × 2 as the discount, leaving 16 to pay.
  const PlacementTotals below = placementTotals({{2, 10, 8}}, 0, 0, RoundingMode::nearest, 2);
  EXPECT_DOUBLE_EQ(below.gross, 20);
  EXPECT_DOUBLE_EQ(below.lineDiscounts, 4);
  EXPECT_DOUBLE_EQ(below.receiptDiscount, 4);
  EXPECT_DOUBLE_EQ(below.total, 16);
}

// Builds an edited line; the product id is fixed because the totals read only quantity and unit
// price.
store::OrderItemWrite line(std::int64_t qty, double unitPrice) {
  return store::OrderItemWrite{"p", qty, unitPrice, ""};
}

TEST(EditOrderStateRounding, TableOfEdits) {
  struct Case {
    const char* name;
    std::vector<store::OrderItemWrite> lines;
    double discount;
    double increment;
    RoundingMode mode;
    double total;
    double storedDiscount;
  };
  // 10.75 lies midway between 10.5 and 11, and the limit of the subtotal rounded down settles it
  // at 10.5. With a discount of 1 the amount is 9.75, which goes up to 10, so only 0.75 is stored,
  // less than the rep asked for. An order without lines gives 0 throughout, even with a discount
  // of 5.
  const Case cases[] = {
      {"10.75 to halves, no discount", {line(1, 10.75)}, 0, 0.5, RoundingMode::nearest, 10.5,
       0.25},
      {"10.75 to halves, discount 1", {line(1, 10.75)}, 1, 0.5, RoundingMode::nearest, 10, 0.75},
      {"no step keeps the clamped discount", {line(1, 10.75)}, 1, 0, RoundingMode::nearest, 9.75,
       1},
      {"a discount above the subtotal takes it all", {line(2, 5)}, 25, 0.5,
       RoundingMode::nearest, 0, 10},
      {"a negative discount is stored as 0 without a step", {line(2, 5)}, -3, 0,
       RoundingMode::nearest, 10, 0},
      {"up still stays under the subtotal rounded down", {line(1, 10.3)}, 0, 0.5,
       RoundingMode::up, 10, 0.3},
      {"no lines", {}, 5, 0.5, RoundingMode::nearest, 0, 0},
  };
  for (const Case& c : cases) {
    const EditTotals totals = editTotals(c.lines, c.discount, c.increment, c.mode, 2);
    EXPECT_NEAR(totals.total, c.total, 1e-9) << c.name;
    EXPECT_NEAR(totals.storedDiscount, c.storedDiscount, 1e-9) << c.name;
    EXPECT_NEAR(totals.subtotal - totals.storedDiscount, totals.total, 1e-9) << c.name;
  }
}

// A write-off takes exactly the residual off the total, with no rounding, and adds it to the
// rep's discount; binary noise is not kept, and the total stays within 0 … subtotal.
TEST(WriteOffTotals, TheResidualComesOffExactly) {
  struct Case {
    const char* name;
    std::vector<store::OrderItemWrite> lines;
    double total;
    double repDiscount;
    double residual;
    double writtenTotal;
    double storedDiscount;
    double writtenRepDiscount;
  };
  // The first residual is written as a subtraction on purpose, since it carries binary noise that
  // must not reach the results. Forgiving 5 on a total of 3 stops the total at 0, while the rep's
  // discount still grows by the full 5. A total of 6 over lines worth 4 would become 5 and is cut
  // to 4, leaving no stored discount.
  const Case cases[] = {
      {"151.307 charged 151.305, 3.3 forgiven", {line(1, 28.502), line(1, 122.805)}, 151.305, 0,
       151.305 - 148.005, 148.005, 3.302, 3.3},
      {"off the step, onto a discount", {line(2, 10)}, 19.5, 0.5, 1.003, 18.497, 1.503, 1.503},
      {"more than the total", {line(1, 4)}, 3, 0, 5, 0, 4, 5},
      {"a total above the lines", {line(1, 4)}, 6, 0, 1, 4, 0, 1},
  };
  for (const Case& c : cases) {
    const WriteOffTotals totals = writeOffTotals(c.lines, c.total, c.repDiscount, c.residual);
    // Compared exactly, unlike the stored discount, because a near match would let the noise in
    // the residual pass.
    EXPECT_EQ(totals.total, c.writtenTotal) << c.name;
    EXPECT_NEAR(totals.storedDiscount, c.storedDiscount, 1e-9) << c.name;
    EXPECT_EQ(totals.repDiscount, c.writtenRepDiscount) << c.name;
    EXPECT_NEAR(totals.subtotal - totals.storedDiscount, totals.total, 1e-9) << c.name;
  }
}

TEST(EditOrderStatePaymentAdjust, RaisedOnlyWhenAnExactPaymentNoLongerMatches) {
  struct Case {
    double paid;
    double oldTotal;
    double newTotal;
    bool raised;
  };
  // Differences of 0.00005 fall inside the tolerance of 0.0001 and 0.0002 falls outside. The
  // payment of 50 never matched the old total of 100, so the new total does not matter.
  const Case cases[] = {
      {100, 100, 90, true},          // edited down
      {100, 100, 110, true},         // edited up
      {100, 100, 100.00005, false},  // within the tolerance
      {100, 100, 100, false},
      {100, 100.00005, 90, true},    // the payment still counts as settling the old total
      {50, 100, 90, false},          // a part payment is never adjusted
      {100, 100, 100.0002, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editCallsForPaymentAdjust(c.paid, c.oldTotal, c.newTotal), c.raised)
        << c.paid << " " << c.oldTotal << " " << c.newTotal;
  }
}

}  // namespace
}  // namespace dz::state
