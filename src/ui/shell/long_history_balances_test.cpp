// After a thousand orders and payments read from the database, the order-confirmed card offers
// the payment chips of the exact balance under the rounding rule, and the customer strip shows
// that balance; a customer who paid everything shows no debt on the strip.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/number_format.h"
#include "model/testing/exact_decimal.h"
#include "state/testing/app_harness.h"
#include "state/testing/long_history.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using model::test::fromMicros;
using model::test::sameAmount;
using state::testing::AppHarness;
using state::testing::HistoryCase;

// Each case gets a fresh harness and two customers built from one generated history: one who still
// owes, and one whose history is derived from the first by settling it. The reference balance is
// an integer count of micros, so the expected amounts do not come from the floating-point sums
// under test.
TEST(LongHistoryBalances, OrderConfirmedChipsAndTheStripShowTheRoundedExactBalance) {
  std::uint32_t seed = 109;
  for (const HistoryCase& c : state::testing::historyCases()) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    auto& app = harness.state();
    app.isStoreReady.set(true);
    const model::TenantSettings tenant = state::testing::historyTenant(c);
    app.tenant.set(tenant);
    // Raising the seed gives each case its own one, the same on every run: the first case takes
    // 109, the second 110.
    const auto owing = state::testing::makeHistory(c, "a", seed++);
    const auto paid = state::testing::settled(owing, "b");
    state::testing::writeHistory(harness, "owes", "بقالة النور", owing);
    state::testing::writeHistory(harness, "paid", "سوبرماركت الأمل", paid);
    ASSERT_TRUE(state::testing::loadHistories(harness, {{"owes", &owing}, {"paid", &paid}}));
    const auto settle = [&] {
      // Qt events and the harness's own work are separate queues, and work done in one may post to
      // the other, so a single pass of each could leave the models behind the app state.
      for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        harness.poll();
      }
    };

    AppContext context(harness.statePtr(), nullptr);
    ShellHeaderModel header;
    header.setContext(&context);
    OrderConfirmedModel card;
    card.setContext(&context);
    PaymentModalModel modal;
    modal.setContext(&context);

    // The card of the last order placed for the customer who owes.
    app.selectCustomer("owes");
    app.lastPlacedOrderId.set(owing.orders.back().id);
    app.lastPlacedShopId.set(std::string("owes"));
    app.lastPlacedStatus.set(model::OrderStatus::confirmed);
    settle();
    const std::int64_t balance = owing.balanceMicros();
    const double exact = fromMicros(balance);
    EXPECT_TRUE(sameAmount(card.balance(), exact)) << card.balance();
    // The amount goes through the modal first, so the chips are computed from the balance the
    // modal holds, as it may differ from what the card handed over.
    modal.setBalance(card.balance());
    const std::vector<QuickAmount> chips = quickAmounts(modal.balance(), tenant);
    const std::vector<std::int64_t> expected = state::testing::expectedChips(c, balance);
    // Must stop the test on a mismatch, because the loop below indexes `expected` by the positions
    // of `chips`.
    ASSERT_EQ(chips.size(), expected.size());
    for (std::size_t i = 0; i < chips.size(); ++i) {
      EXPECT_TRUE(sameAmount(chips[i].value, fromMicros(expected[i])))
          << "chip " << i << ": " << chips[i].value << " for "
          << model::test::microsText(expected[i]);
    }
    EXPECT_TRUE(header.hasDebt());
    EXPECT_TRUE(header.stripDebt());
    EXPECT_TRUE(sameAmount(header.ledgerBalance(), exact)) << header.ledgerBalance();
    EXPECT_TRUE(sameAmount(header.stripBalance(), exact));

    app.selectCustomer("paid");
    // The last order's id and status stay those of the customer who owes; only the selected
    // customer and this shop id change before the card is read again.
    app.lastPlacedShopId.set(std::string("paid"));
    settle();
    // Compared without tolerance: a leftover of even one micro after a thousand entries would
    // count as debt.
    EXPECT_EQ(card.balance(), 0.0);
    EXPECT_FALSE(header.hasDebt());
    EXPECT_FALSE(header.stripDebt());
    EXPECT_EQ(header.ledgerBalance(), 0.0);
  }
}

}  // namespace
}  // namespace dz::ui
