// A cash-rounding remainder below half a displayed unit is a real amount: the order keeps it
// as its discount, so the stored order's own total is what was charged and printed, when it is
// placed and after it is edited. A typed discount that small is kept the same way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/cash_rounding.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "printing/a4_page_view.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "state/testing/order_test_support.h"

namespace dz::printing {
namespace {

using state::test::roundingTenant;

class RemainderKept : public state::test::ShopFixture {
 protected:
  RemainderKept() { model::setCatalogShops({}); }

  // Both papers of `data` draw `total` as their total, and `discount` as their discount row, or
  // none (a remainder that writes as 0 at two decimals).
  void expectPrinted(const ReceiptData& data, const model::TenantSettings& tenant,
                     const char* total, const char* discount = nullptr) {
    ReceiptA4PageView page;
    page.data = data;
    page.rows = data.lines;
    for (const DisplayList& list : {ReceiptView{data}.layout(kThermalReceiptWidth, tenant),
                                    page.layout(tenant)}) {
      const QString currency = QString::fromStdString(tenant.currency);
      EXPECT_TRUE(findAmount(list, QString::fromUtf8(total), currency));
      EXPECT_EQ(findTextRun(list, QStringLiteral("الخصم")) != nullptr, discount != nullptr);
      if (discount) {
        EXPECT_TRUE(findAmount(list, QString::fromUtf8(discount), currency));
      }
      for (const TextRun* run : textRuns(list)) {
        if (run->text.startsWith('-')) {
          EXPECT_EQ(run->text, QString::fromUtf8(discount));
        }
      }
    }
  }
};

TEST_F(RemainderKept, TheStoredTotalIsWhatWasChargedAndPrinted) {
  struct Case {
    const char* name;
    model::TenantSettings tenant;
    double price;
    double typedDiscount;
    double charged;
    double remainder;        // price − charged, exact to the millionth
    double editedRemainder;  // the same of the order edited to two units
    const char* editedDiscount;  // the discount row after the edit to two units
  };
  const Case cases[] = {
      {"10.004 cash-rounded to 0.05", roundingTenant(2, 0.05, "₪"), 10.004, 0, 10, 0.004, 0.008,
       "-0.01"},
      {"0.004 typed without rounding", roundingTenant(2, 0, "₪"), 10, 0.004, 9.996, 0.004, 0.004,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::AppState::mutate(state().discounts, [&](auto& m) { m["shop"] = c.typedDiscount; });
    const std::string id = placeOrderOfPrices(c.tenant, {c.price});
    ASSERT_FALSE(id.empty());
    // Stored as the totals compute it: net − charged, not cleared for reading 0 at two decimals.
    EXPECT_EQ(order(id).discount, c.remainder);
    EXPECT_DOUBLE_EQ(order(id).total().value(), c.charged);
    const std::optional<state::ReceiptSnapshot>& receipt = state().lastConfirmedReceipt.get();
    ASSERT_TRUE(receipt.has_value());
    EXPECT_DOUBLE_EQ(receipt->total, c.charged);
    EXPECT_EQ(receipt->discount, c.remainder);
    expectPrinted(receiptDataFromSnapshot(*receipt), c.tenant, "10");
    expectPrinted(*buildReceiptData(order(id), nullptr, "سامي", c.tenant, {}, {}), c.tenant, "10");

    // Edited to two units with the rep's own discount: still what is charged is stored.
    const model::Order placed = order(id);
    std::vector<store::OrderItemWrite> lines;
    for (const model::OrderItem& item : placed.items) {
      lines.push_back({item.productId, 2, item.unitPrice.value_or(0), item.note});
    }
    ASSERT_TRUE(app.run(state().editOrder(placed, "shop", lines, "", /*skipPaymentCheck=*/true,
                                          c.typedDiscount)));
    const double charged = model::cashRoundedTotal(2 * c.price, c.typedDiscount,
                                                   c.tenant.roundingIncrement,
                                                   model::RoundingMode::nearest);
    EXPECT_DOUBLE_EQ(order(id).total().value(), charged);
    EXPECT_EQ(order(id).discount, c.editedRemainder);
    expectPrinted(*buildReceiptData(order(id), nullptr, "سامي", c.tenant, {}, {}), c.tenant, "20",
                  c.editedDiscount);
  }
}

}  // namespace
}  // namespace dz::printing
