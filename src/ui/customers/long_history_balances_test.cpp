// After a thousand orders and payments read from the database, the customer screens show the
// rounding rule applied to the exact balance: the hub's debt and its payment chips, the
// overview's ageing, the picker's row and the cart's debt banner; a customer who paid
// everything shows no debt on any of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/number_format.h"
#include "model/testing/exact_decimal.h"
#include "state/testing/long_history.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customer_overview_model.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/customers/shop_texts.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/order/cart_pane_model.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using model::test::fromMicros;
using model::test::microsOf;
using model::test::sameAmount;
using state::testing::HistoryCase;
using testing::CustomersFixture;

std::string text(const QVariant& value) { return value.toString().toStdString(); }

const ClientPickerRows::Row* pickerRow(const ClientPickerModel& picker, const char* id) {
  for (const auto& row : picker.rowList().rows()) {
    if (row.shopId == QString::fromLatin1(id)) return &row;
  }
  return nullptr;
}

// The chips a payment modal opened with `balance` offers: values as quickAmounts gives them, and
// the number each chip's text ends with.
void expectChips(PaymentModalModel& modal, double balance, const model::TenantSettings& tenant,
                 const std::vector<std::int64_t>& expected) {
  modal.setBalance(balance);
  const std::vector<QuickAmount> chips = quickAmounts(modal.balance(), tenant);
  const QVariantList shown = modal.chips();
  ASSERT_EQ(chips.size(), expected.size());
  ASSERT_EQ(shown.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const double value = fromMicros(expected[i]);
    EXPECT_TRUE(sameAmount(chips[i].value, value))
        << "chip " << i << ": " << chips[i].value << " for "
        << model::test::microsText(expected[i]);
    const std::string number =
        model::formatNumber(value, static_cast<int>(tenant.currencyDecimals));
    const std::string chipText = text(shown[static_cast<qsizetype>(i)].toMap()["text"]);
    EXPECT_TRUE(chipText.ends_with(number)) << chipText << " for " << number;
  }
}

TEST(LongHistoryBalances, HubChipsAgeingPickerAndCartShowTheRoundedExactBalance) {
  std::uint32_t seed = 109;
  for (const HistoryCase& c : state::testing::historyCases()) {
    SCOPED_TRACE(c.name);
    CustomersFixture f;
    auto& app = f.state();
    const model::TenantSettings tenant = state::testing::historyTenant(c);
    app.tenant.set(tenant);
    const auto owing = state::testing::makeHistory(c, "a", seed++);
    const auto paid = state::testing::settled(owing, "b");
    state::testing::writeHistory(f.harness, "owes", "بقالة النور", owing);
    state::testing::writeHistory(f.harness, "paid", "سوبرماركت الأمل", paid);
    ASSERT_TRUE(state::testing::loadHistories(f.harness, {{"owes", &owing}, {"paid", &paid}}));
    app.selectCustomer("owes");

    const std::int64_t balance = owing.balanceMicros();
    const double exact = fromMicros(balance);
    const int decimals = c.decimals;
    CustomerHubModel hub;
    hub.setContext(&f.context);
    CustomerOverviewModel overview;
    overview.setContext(&f.context);
    overview.setShopId(QStringLiteral("owes"));
    ClientPickerModel picker;
    picker.setContext(&f.context);
    CartPaneModel pane;
    pane.setContext(&f.context);
    PaymentModalModel modal;
    modal.setContext(&f.context);
    f.settle();

    EXPECT_TRUE(sameAmount(hub.balance(), exact)) << hub.balance();
    EXPECT_TRUE(hub.inDebt());
    const std::vector<std::int64_t> chips = state::testing::expectedChips(c, balance);
    expectChips(modal, hub.balance(), tenant, chips);
    if (c.orders == 0) {
      // 2.30 owed: "كامل المبلغ" is 2.3 in every mode; "النصف" is 1.15 taken away from zero to
      // 1.2 (up too), and down to 1.1.
      EXPECT_EQ(chips[0], microsOf("2.3"));
      EXPECT_EQ(chips[1], microsOf(std::string(c.mode) == "down" ? "1.1" : "1.2"));
    }

    EXPECT_TRUE(overview.hasDebt());
    const std::vector<std::int64_t> ageing = state::testing::expectedAgeing(f.harness, owing);
    const QVariantList cells = overview.ageing();
    ASSERT_EQ(cells.size(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(text(cells[i].toMap()["amount"]),
                model::formatNumber(fromMicros(ageing[static_cast<std::size_t>(i)]), decimals))
          << "bucket " << i;
    }

    const auto* owesRow = pickerRow(picker, "owes");
    const auto* paidRow = pickerRow(picker, "paid");
    ASSERT_TRUE(owesRow && paidRow);
    EXPECT_TRUE(owesRow->inDebt);
    EXPECT_EQ(owesRow->balanceText.toStdString(), moneyText(tenant, exact));
    EXPECT_FALSE(paidRow->inDebt);
    EXPECT_EQ(paidRow->balanceText.toStdString(), "لا مديونية");

    EXPECT_TRUE(pane.showBanner());
    EXPECT_EQ(pane.bannerAmountText().toStdString(),
              model::formatMoneyInText(exact, decimals, tenant.currency));

    // The customer who paid everything: exactly 0 on the hub, no ageing and no banner; the
    // chips offer 0.
    app.selectCustomer("paid");
    overview.setShopId(QStringLiteral("paid"));
    f.settle();
    EXPECT_EQ(hub.balance(), 0.0);
    EXPECT_FALSE(hub.inDebt());
    EXPECT_EQ(hub.debtStatus().toStdString(), "لا مديونية");
    EXPECT_FALSE(overview.hasDebt());
    EXPECT_FALSE(pane.showBanner());
    expectChips(modal, hub.balance(), tenant, state::testing::expectedChips(c, 0));
  }
}

}  // namespace
}  // namespace dz::ui
