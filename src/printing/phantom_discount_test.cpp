// Receipts of orders placed through the app state whose prices sum with floating-point noise
// under cash rounding: neither the thermal receipt nor the A4 page draws a discount row (never
// "-0"), whether the receipt comes from the confirmed cart or from the stored order, even one
// stored with the noise before it was cleared; a real cash-rounding remainder is drawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/registries.h"
#include "printing/a4_page_view.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "state/testing/order_test_support.h"

namespace dz::printing {
namespace {

using state::test::roundingTenant;

class PhantomDiscount : public state::test::ShopFixture {
 protected:
  PhantomDiscount() { model::setCatalogShops({}); }

  // What the thermal receipt and the A4 page of `data` draw for the order discount: the number
  // of its amount, or nothing when there is no discount row. Fails the test on a "-0".
  std::vector<std::optional<QString>> drawnDiscounts(const ReceiptData& data,
                                                     const model::TenantSettings& settings) {
    ReceiptA4PageView page;
    page.data = data;
    page.rows = data.lines;
    std::vector<std::optional<QString>> found;
    for (const DisplayList& list : {ReceiptView{data}.layout(kThermalReceiptWidth, settings),
                                    page.layout(settings)}) {
      std::optional<QString> discount;
      for (const TextRun* run : textRuns(list)) {
        EXPECT_NE(run->text, "-0");
        if (run->text.startsWith(QLatin1Char('-')) &&
            findAmount(list, run->text, QString::fromStdString(settings.currency))) {
          discount = run->text;
        }
      }
      EXPECT_EQ(findTextRun(list, "الخصم") != nullptr, discount.has_value());
      found.push_back(discount);
    }
    return found;
  }
};

TEST_F(PhantomDiscount, NoDiscountRowOnPaperAndARealRemainderIsDrawn) {
  struct Case {
    const char* name;
    model::TenantSettings tenant;
    std::vector<double> prices;
    std::optional<QString> discount;  // as drawn on both receipts
  };
  const Case cases[] = {
      {"three decimals, 0.005 steps", roundingTenant(3, 0.005, "ر.ع."), {12.345, 3.005},
       std::nullopt},
      {"the seed's tenant, 0.1 steps", roundingTenant(2, 0.1, "₪"), {1.1, 2.2}, std::nullopt},
      {"a real remainder", roundingTenant(3, 0.005, "ر.ع."), {12.348, 3.005},
       QStringLiteral("-0.003")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = placeOrderOfPrices(c.tenant, c.prices);
    ASSERT_FALSE(id.empty());
    const std::vector<std::optional<QString>> expected(2, c.discount);
    // The receipt of the order-confirmed modal, and the one the customer screens build later.
    ASSERT_TRUE(state().lastConfirmedReceipt->has_value());
    EXPECT_EQ(drawnDiscounts(receiptDataFromSnapshot(**state().lastConfirmedReceipt), c.tenant),
              expected);
    const ReceiptData stored = *buildReceiptData(order(id), nullptr, "سامي", c.tenant, {}, {});
    EXPECT_EQ(drawnDiscounts(stored, c.tenant), expected);
  }

  // An order stored with the noise as its discount (before it was cleared, or by another
  // client) prints no discount either.
  const model::TenantSettings omani = roundingTenant(3, 0.005, "ر.ع.");
  const std::string id = placeOrderOfPrices(omani, {12.345, 3.005});
  app.exec("UPDATE commerce_orders SET discount = 1.7763568394002505e-15 WHERE id = '" + id + "'");
  const model::Order noisy = order(id);
  ASSERT_GT(noisy.discount, 0);
  EXPECT_EQ(drawnDiscounts(*buildReceiptData(noisy, nullptr, "", omani, {}, {}), omani),
            (std::vector<std::optional<QString>>(2, std::nullopt)));
}

}  // namespace
}  // namespace dz::printing
