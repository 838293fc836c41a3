// The overview tab: the order figures, the ageing bars and their scale, the contact rows, and
// when the ageing card shows.
#include <gtest/gtest.h>

#include "ui/customers/customer_overview_model.h"
#include "ui/customers/testing/customers_fixture.h"

namespace dz::ui {
namespace {

using model::OrderStatus;
using testing::CustomersFixture;
using testing::makeOrder;
using testing::makePayment;
using testing::makeShop;

TEST(CustomerOverview, OnlyDeliveredAndConfirmedOrdersCountAtTheirClampedTotals) {
  struct Case {
    std::vector<model::Order> orders;
    int count;
    double total;
    double average;
  };
  // The discount is held between 0 and the subtotal: 100 less 30 is 70, a discount of -5 counts as
  // 0 and leaves 100, and 130 off 100 stops at 0. In the last case the pending 1,000 is left out,
  // so 150 over 2 orders averages 75.
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{makeOrder("d", "2025-06-01", OrderStatus::pending, 500),
        makeOrder("c", "2025-06-01", OrderStatus::cancelled, 900)},
       0, 0, 0},
      {{makeOrder("a", "2025-06-01", OrderStatus::delivered, 100, 30)}, 1, 70, 70},
      {{makeOrder("a", "2025-06-01", OrderStatus::delivered, 100, -5)}, 1, 100, 100},
      {{makeOrder("a", "2025-06-01", OrderStatus::confirmed, 100, 130)}, 1, 0, 0},
      {{makeOrder("a", "2025-06-01", OrderStatus::delivered, 100),
        makeOrder("b", "2025-06-02", OrderStatus::confirmed, 50),
        makeOrder("c", "2025-06-03", OrderStatus::pending, 1000)},
       2, 150, 75},
  };
  for (const Case& c : cases) {
    const OrderFigures figures = orderFigures(c.orders, 2);
    EXPECT_EQ(figures.count, c.count);
    // Stops the test before the dereferences below. It also requires that no counted orders give a
    // present 0, not an absent figure.
    ASSERT_TRUE(figures.total && figures.average);
    EXPECT_DOUBLE_EQ(*figures.total, c.total);
    EXPECT_DOUBLE_EQ(*figures.average, c.average);
  }
}

TEST(CustomerOverview, AgeingBarsAreScaledToTheLargestBucketAndNeverBelowOne) {
  struct Case {
    model::Ageing ageing;
    std::vector<double> fractions;
  };
  // In the last case the largest bucket is 90, so 30 and 60 become one third and two thirds.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{100, 50, 0, 200}, {0.5, 0.25, 0, 1}},
      {{0.5, 0, 0, 0}, {0.5, 0, 0, 0}},  // the scale is at least 1
      {{30, 60, 90, 0}, {1.0 / 3, 2.0 / 3, 1, 0}},
  };
  for (const Case& c : cases) {
    const auto bars = ageingBars(c.ageing);
    // An assertion, because the loop indexes four bars.
    ASSERT_EQ(bars.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(bars[i].fraction, c.fractions[i]) << i;
  }
  const auto bars = ageingBars({1, 2, 3, 4});
  const std::vector<std::string> labels{"حالي · ٠–٣٠ يوم", "٣١–٦٠ يوم", "٦١–٩٠ يوم",
                                        "أكثر من ٩٠ يوم"};
  const std::vector<bool> emphasised{false, false, true, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(bars[i].label.toStdString(), labels[i]);
    EXPECT_EQ(bars[i].emphasised, emphasised[i]);
  }
}

class CustomerOverviewState : public ::testing::Test, public CustomersFixture {
 protected:
  // The context is set last, so attaching draws the finished state and a test can read the model
  // without settling first. "shop" is made active because figures and debt follow the active
  // customer. No name is given for the tier.
  CustomerOverviewState() {
    auto shop = makeShop("shop", "بقالة النور");
    shop.contact = "أبو خالد";
    shop.phone = "+970 59-123 4567";
    shop.route = "r-1";
    shop.tier = "wholesale";
    shop.since = "2019";
    setShops({shop, makeShop("bare", "محل")});
    state().routeNameById.set({{"r-1", "خط الشمال"}});
    state().selectCustomer("shop");
    model.setShopId(QStringLiteral("shop"));
    model.setContext(&context);
  }
  // Reads one key from every row as text, so flags compare as "true" or "false" and fractions as
  // written decimals.
  std::vector<std::string> column(const QVariantList& list, const char* key) {
    std::vector<std::string> values;
    for (const auto& entry : list) values.push_back(entry.toMap()[key].toString().toStdString());
    return values;
  }
  CustomerOverviewModel model;
};

TEST_F(CustomerOverviewState, ContactRowsInTheirOrderWithoutEmptyOnes) {
  EXPECT_EQ(column(model.contactRows(), "label"),
            (std::vector<std::string>{"مسؤول التعامل", "الهاتف", "خط السير", "فئة السعر",
                                      "زبون منذ"}));
  // The route shows its name, while the tier, which has none here, shows its key "wholesale".
  EXPECT_EQ(column(model.contactRows(), "value"),
            (std::vector<std::string>{"أبو خالد", "+970 59-123 4567", "خط الشمال", "wholesale",
                                      "2019"}));
  EXPECT_EQ(column(model.contactRows(), "leftToRight"),
            (std::vector<std::string>{"false", "true", "false", "false", "false"}));

  // A route id that names no route has no row; a customer with nothing has none at all.
  state().routeNameById.set({});
  // State changes are drawn through the coalescer, so the model has to settle before it is read;
  // setShopId below refreshes directly and needs no wait.
  settle();
  EXPECT_EQ(model.contactRows().size(), 4);
  model.setShopId(QStringLiteral("bare"));
  EXPECT_TRUE(model.contactRows().isEmpty());
}

TEST_F(CustomerOverviewState, FiguresAndTheAgeingCardFollowTheLedger) {
  const auto values = [&] { return column(model.figures(), "value"); };
  // Without orders the average is 0 as well, not a placeholder.
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_FALSE(model.hasDebt());

  std::vector<model::Order> orders;
  // A thousand orders of 1 put 1,000 in the oldest bucket. With 250.5 and 300 the total is 1,550.5
  // over 1,002 orders, about 1.547, shown as 1.55; the pending 10,000 enters neither the figures
  // nor the ageing.
  for (int i = 0; i < 1000; ++i) {
    orders.push_back(makeOrder("o" + std::to_string(i), daysAgo(100), OrderStatus::delivered, 1));
  }
  orders.push_back(makeOrder("recent", daysAgo(5), OrderStatus::confirmed, 250.5));
  orders.push_back(makeOrder("old", daysAgo(70), OrderStatus::delivered, 300));
  orders.push_back(makeOrder("draft", daysAgo(1), OrderStatus::pending, 10000));
  setOrders("shop", orders);
  settle();
  EXPECT_EQ(values(), (std::vector<std::string>{"1,002", "1,550.5", "1.55"}));
  EXPECT_EQ(column(model.figures(), "unit"), (std::vector<std::string>{"", "\u2066 \u2068₪\u2069\u2069", "\u2066 \u2068₪\u2069\u2069"}));
  EXPECT_TRUE(model.hasDebt());
  EXPECT_EQ(column(model.ageing(), "amount"),
            (std::vector<std::string>{"250.5", "0", "300", "1,000"}));
  // The current bucket holds 250.5 and is still not marked, since only the two oldest buckets can
  // be.
  EXPECT_EQ(column(model.ageing(), "danger"),
            (std::vector<std::string>{"false", "false", "true", "true"}));
  // The largest bucket, 1,000, is the scale: 250.5 becomes 0.2505 and 300 becomes 0.3.
  EXPECT_EQ(column(model.ageing(), "fraction"),
            (std::vector<std::string>{"0.2505", "0", "0.3", "1"}));

  // Paid off (or in credit): no ageing card, whatever the buckets.
  setPayments("shop", {makePayment("p", daysAgo(1), 2000)});
  settle();
  // 2,000 paid against 1,550.5 leaves a credit of 449.5.
  EXPECT_FALSE(model.hasDebt());

  // Not the active customer: no debt to age.
  setPayments("shop", {});
  settle();
  // The debt must be back first, so that the false below can only come from the change of
  // customer.
  EXPECT_TRUE(model.hasDebt());
  // The model keeps the id "shop" here; only the active customer changes, and the debt follows
  // that.
  state().selectCustomer("bare");
  settle();
  EXPECT_FALSE(model.hasDebt());
}

}  // namespace
}  // namespace dz::ui
