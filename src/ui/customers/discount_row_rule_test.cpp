// A discount row shows exactly when its amount does not write as 0, by one rule shared by the
// row's test and the amount's text: on screen (the cart's totals, the feed's opened order) and
// on both papers (thermal receipt, A4 page). Half a unit, which the formatter rounds to even,
// has no row and never reads "−0"; the next amount above it shows.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

#include "model/number_format.h"
#include "printing/a4_page_view.h"
#include "printing/receipt_view.h"
#include "printing/testing/receipt_test_support.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

struct RowCase {
  int decimals;
  double discount;
  const char* written;  // the row's amount, or nullptr when there is no row
};

// Around half a unit at 0, 2 and 3 decimals.
const RowCase kCases[] = {
    {0, 0.4, nullptr},   {0, 0.5, nullptr},     {0, 0.51, "1"},       {0, 1.5, "2"},
    {0, 2.5, "2"},       {2, 0.004, nullptr},   {2, 0.005, nullptr},  {2, 0.0051, "0.01"},
    {2, 0.006, "0.01"},  {2, 0.015, "0.02"},    {2, 0.025, "0.02"},   {3, 0.0004, nullptr},
    {3, 0.0005, nullptr}, {3, 0.00051, "0.001"}, {3, 0.0015, "0.002"}, {3, 1e-15, nullptr},
};

class DiscountRowRule : public testing::OrderStateFixture {
 protected:
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      h.poll();
    }
  }

  void useDecimals(int decimals) {
    state::AppState::mutate(app().tenant, [&](model::TenantSettings& t) {
      t.currencyDecimals = decimals;
      t.currency = "₪";
    });
  }

  // The feed's opened order of 10 with `discount`: its discount row as "−amount", or "".
  std::string feedDiscountRow(double discount) {
    model::Order order;
    order.id = "o1";
    order.date = model::dayString(app().now());
    order.status = model::OrderStatus::confirmed;
    order.items = {model::OrderItem{"p", 1, 10.0, ""}};
    order.discount = discount;
    state::AppState::mutate(app().sessionOrders, [&](auto& m) { m["c1"] = {order}; });
    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("c1"));
    feed.setContext(&context);
    settle();
    feed.toggle(QStringLiteral("o1"));
    EXPECT_EQ(feed.entryList().rowCount(), 1);
    if (feed.entryList().rowCount() != 1) return "<no entry>";
    std::string found;
    for (const auto& row : feed.entryList().rows().front().value("totals").toList()) {
      const auto m = row.toMap();
      if (m.value("label").toString() == QStringLiteral("خصم الطلب")) {
        found = (m.value("minus").toString() + m.value("amount").toString()).toStdString();
      }
    }
    return found;
  }

  // What the thermal receipt and the A4 page draw as the discount of a receipt of 10 with
  // `discount`: "-amount" per paper, "" for no row. Fails on a "-0".
  std::vector<std::string> paperDiscountRows(double discount) {
    const model::TenantSettings& tenant = app().tenant.get();
    printing::ReceiptData data;
    data.currency = tenant.currency;
    data.lines = {printing::receiptLine("زيت", "", 10, 1)};
    data.subtotal = 10;
    data.discount = discount;
    data.total = 10 - discount;
    printing::ReceiptA4PageView page;
    page.data = data;
    page.rows = data.lines;
    std::vector<std::string> found;
    for (const printing::DisplayList& list :
         {printing::ReceiptView{data}.layout(printing::kThermalReceiptWidth, tenant),
          page.layout(tenant)}) {
      std::string row;
      for (const printing::TextRun* run : printing::textRuns(list)) {
        EXPECT_NE(run->text, "-0");
        if (run->text.startsWith(QLatin1Char('-'))) row = run->text.toStdString();
      }
      EXPECT_EQ(printing::findTextRun(list, QStringLiteral("الخصم")) != nullptr, !row.empty());
      found.push_back(row);
    }
    return found;
  }
};

TEST_F(DiscountRowRule, ARowShowsExactlyWhenItsAmountDoesNotWriteAsZero) {
  CartPaneModel pane;
  pane.setContext(&context);
  pane.setQty(QStringLiteral("p"), 1);
  for (const RowCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.discount << " at " << c.decimals << " decimals");
    useDecimals(c.decimals);
    // The one rule, and the text it agrees with.
    EXPECT_EQ(model::isAboveZeroAt(c.discount, c.decimals), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(model::formatNumber(c.discount, c.decimals), c.written);
    }
    const std::string minus = c.written ? std::string("−") + c.written : std::string();
    const std::string hyphen = c.written ? std::string("-") + c.written : std::string();

    // The cart's footer: the discount chip, else the "add a discount" button.
    state::AppState::mutate(app().discounts, [&](auto& m) { m["c1"] = c.discount; });
    settle();
    EXPECT_EQ(pane.hasDiscount(), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(pane.discountText().toStdString(), c.written);
    }

    EXPECT_EQ(feedDiscountRow(c.discount), minus);
    EXPECT_EQ(paperDiscountRows(c.discount), (std::vector<std::string>{hyphen, hyphen}));
  }
}

// The cart's item-discount row follows the same rule (halves that binary fractions hold
// exactly: a line of 10 sold at 9.5, 8.5 and 7.5 at whole units, and what lies beside them).
TEST_F(DiscountRowRule, TheCartsItemDiscountRowFollowsTheSameRule) {
  useDecimals(0);
  CartPaneModel pane;
  pane.setContext(&context);
  pane.setQty(QStringLiteral("p"), 1);
  const struct {
    double price;
    const char* written;
  } cases[] = {{9.5, nullptr}, {8.5, "-2"}, {7.5, "-2"}, {9.6, nullptr}, {9.49, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    state::AppState::mutate(app().priceOverrides, [&](auto& m) { m["c1"]["p"] = c.price; });
    settle();
    EXPECT_EQ(pane.showItemDiscount(), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(pane.itemDiscountText().toStdString(), c.written);
    }
  }
}

}  // namespace
}  // namespace dz::ui
