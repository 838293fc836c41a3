// The load-from-orders picker: its order by delivery date, its rows, ticks that start from the
// list's selection, and "إضافة" replacing the earlier selection's quantities, on a real app state.
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/order_picker_model.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_rules.h"

namespace dz::ui {
namespace {
using testing::q;

// Sets just the id and the delivery date, the two values the sorting test looks at.
model::Order order(std::string id, std::optional<std::string> deliveryDate) {
  model::Order o;
  o.id = std::move(id);
  o.deliveryDate = std::move(deliveryDate);
  return o;
}

TEST(LoadFromOrders, OrdersSortByDeliveryDateUndatedLastEqualDatesKeepTheirOrder) {
  const auto sorted = van::sortedForLoading(
      {order("none-1", std::nullopt), order("b", "2025-03-02"), order("a1", "2025-03-01"),
       order("empty", ""), order("a2", "2025-03-01"), order("none-2", std::nullopt)});
  // A missing date goes last, but a present and empty one sorts as text, ahead of "2025-03-01".
  // "a1" stays before "a2", and "none-1" before "none-2", because equal keys keep their input
  // order.
  EXPECT_EQ(van::orderIds(sorted),
            (std::vector<std::string>{"empty", "a1", "a2", "b", "none-1", "none-2"}));
}

// Follows one draft through three pickers. Each picker is built anew, so the selection can only
// carry over through the app state.
TEST(LoadFromOrders, TicksStartFromTheSelectionAndAddingReplacesTheEarlierOrdersQuantities) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  const std::string a = testing::placeDeliveryOrder(*fixture, "cus-0005", {{"prd-0020", 3}, {"prd-0021", 4}});
  const std::string b = testing::placeDeliveryOrder(*fixture, "cus-0006", {{"prd-0020", 2}});
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  app.resetLoadDraft();
  // This unit belongs to no order but shares its product with both, so the later totals show
  // whether replacing the orders' quantities leaves it alone.
  app.setLoadDraftQty("prd-0020", 1);  // typed by the rep

  {
    OrderPickerModel picker;
    picker.setContext(fixture->context());
    auto& rows = picker.orderRows();
    // The row is looked up by order id, so the test does not depend on where the order is sorted
    // or on other rows. If it is not found, -1 stops the test at the assertion below.
    int rowA = -1;
    for (int i = 0; i < rows.count(); ++i) {
      if (rows.value(i, "orderId").toString() == QString::fromStdString(a)) rowA = i;
    }
    ASSERT_GE(rowA, 0);
    // Units of all lines, the customer's name, nothing ticked yet.
    EXPECT_EQ(rows.value(rowA, "units").toString(), "7");
    EXPECT_FALSE(rows.value(rowA, "customer").toString().isEmpty());
    EXPECT_FALSE(rows.value(rowA, "selected").toBool());
    picker.toggle(QString::fromStdString(a));
    picker.toggle(QString::fromStdString(b));
    EXPECT_TRUE(rows.value(rowA, "selected").toBool());
    picker.apply();
  }
  // For prd-0020, 1 typed + 3 from A + 2 from B = 6; prd-0021 has only A's 4.
  EXPECT_EQ(app.loadDraft.get(), (state::LoadDraft{{"prd-0020", 6}, {"prd-0021", 4}}));

  {
    // Reopened: both ticked; the same selection again adds nothing twice.
    OrderPickerModel picker;
    picker.setContext(fixture->context());
    EXPECT_EQ(picker.selectedIds().size(), 2);
    picker.apply();
    // The earlier orders' units come out before the new ones go in: 6 - 5 + 5 = 6, not 11.
    EXPECT_EQ(app.loadDraft.get(), (state::LoadDraft{{"prd-0020", 6}, {"prd-0021", 4}}));
    // Only B: A's quantities leave.
    picker.toggle(QString::fromStdString(a));
    picker.apply();
    // 6 - 5 + 2 = 3 for prd-0020. prd-0021 falls to 0, and its line disappears instead of staying
    // with a zero.
    EXPECT_EQ(app.loadDraft.get(), (state::LoadDraft{{"prd-0020", 3}}));
  }
  {
    // Nothing ticked: the earlier orders' quantities leave; the rep's own unit stays.
    OrderPickerModel picker;
    picker.setContext(fixture->context());
    picker.toggle(QString::fromStdString(b));
    picker.apply();
    // 3 - 2 = 1, the typed unit.
    EXPECT_EQ(app.loadDraft.get(), (state::LoadDraft{{"prd-0020", 1}}));
    EXPECT_TRUE(app.loadSelectedOrderIds->empty());
  }
}

// Both orders are worth 2 x 10 = 20 before discount and differ in a discount below zero and one
// above that value. Neither has a delivery date, so they keep their input order: row 0 is "neg"
// and row 1 is "above".
TEST(LoadFromOrders, RowsShowTheFallbackNameAndTheTotalAfterABoundedDiscount) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  model::Order base;
  base.fulfillmentMode = model::FulfillmentMode::delivery;
  base.status = model::OrderStatus::confirmed;
  base.items = {model::OrderItem{}};
  base.items[0].productId = "prd-0001";
  base.items[0].qty = 2;
  base.items[0].unitPrice = 10;
  model::Order negative = base, above = base;
  negative.id = "neg";
  negative.customerId = "nobody";
  negative.discount = -5;
  negative.date = "2025-3-7";
  above.id = "above";
  above.customerId = "nobody";
  above.discount = 50;
  app.sessionOrders.set({{"nobody", {negative, above}}});
  OrderPickerModel picker;
  picker.setContext(fixture->context());
  auto& rows = picker.orderRows();
  ASSERT_EQ(rows.count(), 2);
  EXPECT_EQ(rows.value(0, "customer").toString(), q("زبون"));
  // The discount of -5 counts as 0, so the total stays 20 and does not grow to 25.
  EXPECT_DOUBLE_EQ(rows.value(0, "total").toDouble(), 20);
  // Month and day are padded to two digits.
  EXPECT_EQ(rows.value(0, "date").toString(), q("· 2025-03-07"));
  // The discount of 50 is held to the order's 20, so the total stops at 0.
  EXPECT_DOUBLE_EQ(rows.value(1, "total").toDouble(), 0);
  EXPECT_EQ(rows.value(1, "date").toString(), QString());

  // The open picker follows the change without being given its context again.
  app.sessionOrders.set({});
  EXPECT_TRUE(picker.empty());
}

}  // namespace
}  // namespace dz::ui
