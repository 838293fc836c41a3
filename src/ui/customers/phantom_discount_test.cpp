// The feed's opened order under cash rounding: an order whose stored discount is what binary
// fractions leave of its rounded total (an order stored so before that noise was cleared, or by
// another client) shows no "خصم الطلب" row, never "−0"; a real remainder shows with its sign.
#include <gtest/gtest.h>

#include <string>

#include "ui/customers/activity_feed_model.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::makeOrder;
using testing::makeShop;

class PhantomDiscount : public ::testing::Test, public testing::CustomersFixture {
 protected:
  PhantomDiscount() {
    setShops({makeShop("shop", "بقالة النور")});
    state().selectCustomer("shop");
  }
};

TEST_F(PhantomDiscount, TheOpenedOrderShowsNoDiscountRowForNoiseAndTheRealRemainder) {
  struct Case {
    const char* name;
    std::int64_t decimals;
    std::vector<double> prices;
    double discount;
    const char* totals;
  };
  const Case cases[] = {
      {"three decimals", 3, {12.345, 3.005}, (0.0 + 12.345 + 3.005) - 15.35,
       "المجموع الفرعي=15.35|الإجمالي=15.35"},
      {"the seed's tenant", 2, {1.1, 2.2}, (0.0 + 1.1 + 2.2) - 3.3,
       "المجموع الفرعي=3.3|الإجمالي=3.3"},
      {"a real remainder", 3, {12.348, 3.005}, (0.0 + 12.348 + 3.005) - 15.35,
       "المجموع الفرعي=15.353|خصم الطلب=−0.003|الإجمالي=15.35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::TenantSettings tenant;
    tenant.currency = "ر.ع.";
    tenant.currencyDecimals = c.decimals;
    state().tenant.set(tenant);
    model::Order order = makeOrder("o1", daysAgo(1), model::OrderStatus::confirmed, 0,
                                   c.discount);
    order.items.clear();
    for (std::size_t i = 0; i < c.prices.size(); ++i) {
      order.items.push_back(model::OrderItem{"n" + std::to_string(i), 1, c.prices[i], ""});
    }
    setOrders("shop", {order});

    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("shop"));
    feed.setContext(&context);
    settle();
    feed.toggle(QStringLiteral("o1"));
    ASSERT_EQ(feed.entryList().rowCount(), 1);
    QStringList totals;
    for (const auto& row : feed.entryList().rows().front().value("totals").toList()) {
      const auto m = row.toMap();
      totals << m.value("label").toString() + "=" + m.value("minus").toString() +
                    m.value("amount").toString();
    }
    EXPECT_EQ(totals.join('|').toStdString(), c.totals);
  }
}

}  // namespace
}  // namespace dz::ui
