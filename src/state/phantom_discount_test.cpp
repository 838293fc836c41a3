// An order whose prices sum with floating-point noise under cash rounding (12.345 + 3.005 is
// 15.350000000000001, its total 15.35) has no discount: none stored, none sent, none on its
// receipt, before and after the rep edits it; a real cash-rounding remainder is kept exactly as
// net − total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/registries.h"
#include "services/connector/mutation_envelope.h"
#include "state/testing/order_test_support.h"

namespace dz::state {
namespace {

using test::roundingTenant;

class PhantomDiscount : public test::ShopFixture {
 protected:
  PhantomDiscount() { model::setCatalogShops({}); }

  double storedDiscount(const std::string& id) {
    return std::stod(text("SELECT printf('%.17g', discount) FROM commerce_orders WHERE id = '" +
                          id + "'"));
  }

  // The discount of the order's create as the connector sends it now.
  double sentDiscount(const std::string& id) {
    const engine::CrudEntry insert{
        .id = id, .op = engine::UpdateType::put, .table = "commerce_orders"};
    const auto operation = app.run(app.store().db()->readLock(
        [&](engine::ConnectionContext& context) {
          return services::connector::orderOperation(insert, context);
        }));
    EXPECT_TRUE(operation.has_value()) << id;
    return operation ? operation->data.value("discount", -1.0) : -1.0;
  }
};

TEST_F(PhantomDiscount, NoiseIsNoDiscountStoredSentOrPrintedAndARealRemainderIsKept) {
  struct Case {
    const char* name;
    model::TenantSettings tenant;
    std::vector<double> prices;
    double total;
    double discount;  // net − total as the totals compute it, or exactly 0
  };
  // 12.348 + 3.005 − 15.35, summed in millionths: exactly 0.003, not the 0.0030000000000001137
  // that binary fractions summed one after another leave.
  const double remainder = 0.003;
  const Case cases[] = {
      {"three decimals, 0.005 steps", roundingTenant(3, 0.005, "ر.ع."), {12.345, 3.005}, 15.35,
       0.0},
      {"the seed's tenant, 0.1 steps", roundingTenant(2, 0.1, "₪"), {1.1, 2.2}, 3.3, 0.0},
      {"a real remainder", roundingTenant(3, 0.005, "ر.ع."), {12.348, 3.005}, 15.35, remainder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = placeOrderOfPrices(c.tenant, c.prices);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(storedDiscount(id), c.discount);
    EXPECT_EQ(sentDiscount(id), c.discount);
    const std::optional<ReceiptSnapshot>& receipt = state().lastConfirmedReceipt.get();
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->discount, c.discount);
    EXPECT_EQ(receipt->total, c.total);

    // The rep opens the order and saves it with a note: the edit prices it again the same way.
    const model::Order placed = order(id);
    std::vector<store::OrderItemWrite> lines;
    for (const model::OrderItem& item : placed.items) {
      lines.push_back({item.productId, item.qty, item.unitPrice.value_or(0), item.note});
    }
    ASSERT_TRUE(app.run(state().editOrder(placed, "shop", lines, "عند الباب",
                                          /*skipPaymentCheck=*/true, *placed.discount)));
    EXPECT_EQ(text("SELECT note FROM commerce_orders WHERE id = '" + id + "'"), "عند الباب");
    EXPECT_EQ(storedDiscount(id), c.discount);
    EXPECT_EQ(sentDiscount(id), c.discount);
    EXPECT_NEAR(order(id).total().value(), c.total, 1e-9);
  }
}

}  // namespace
}  // namespace dz::state
