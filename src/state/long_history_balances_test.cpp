// Balances after a long history, read from the database through the app state: the balance,
// every running balance and the ageing are the decimal sums of a thousand orders and payments,
// so a customer whose amounts are on a step owes an amount on that step, and one who paid
// everything owes exactly 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "model/testing/exact_decimal.h"
#include "state/app_state_cart.h"
#include "state/customer_ledger.h"
#include "state/testing/app_harness.h"
#include "state/testing/long_history.h"

namespace dz::state {
namespace {

using model::test::fromMicros;
using model::test::microsOf;
using model::test::microsText;
using model::test::sameAmount;
using testing::AppHarness;
using testing::HistoryCase;

// Every running balance is a whole number of `grain` millionths, held as the double nearest it:
// nothing of the binary fractions of the amounts summed before it is left. (Past 2^33 of the
// currency a double holds no millionths, and two of them may share one double.)
::testing::AssertionResult runningBalancesOnTheGrain(const model::Ledger& ledger,
                                                     std::int64_t grain) {
  for (const model::LedgerEntry& entry : ledger.entries) {
    if (!(std::fabs(entry.balAfter()) < 0x1p33)) continue;
    const std::int64_t nearest = std::llround(entry.balAfter() * 1e6);
    bool onGrain = false;
    for (const std::int64_t micros : {nearest - 1, nearest, nearest + 1}) {
      onGrain = onGrain || (micros % grain == 0 && fromMicros(micros) == entry.balAfter());
    }
    if (!onGrain) {
      return ::testing::AssertionFailure()
             << "running balance " << entry.balAfter() << " after " << entry.ref()
             << " is not a decimal of the grain";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(LongHistoryBalances, BalanceRunningBalancesAndAgeingAreTheDecimalSums) {
  std::uint32_t seed = 109;
  for (const HistoryCase& c : testing::historyCases()) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    AppState& state = app.state();
    state.tenant.set(testing::historyTenant(c));
    const testing::History owing = testing::makeHistory(c, "a", seed++);
    const testing::History paid = testing::settled(owing, "b");
    testing::writeHistory(app, "owes", "بقالة النور", owing);
    testing::writeHistory(app, "paid", "سوبرماركت الأمل", paid);
    ASSERT_TRUE(testing::loadHistories(app, {{"owes", &owing}, {"paid", &paid}}));

    const std::int64_t balance = owing.balanceMicros();
    const double exact = fromMicros(balance);
    EXPECT_TRUE(sameAmount(state.balance("owes").value(), exact))
        << state.balance("owes").value() << " for " << microsText(balance);
    const model::Ledger ledger = buildCustomerLedger(state.sessionOrders->at("owes"),
                                                     state.sessionPayments->at("owes"),
                                                     state.now()).value();
    EXPECT_TRUE(sameAmount(ledger.balance, exact)) << ledger.balance;
    ASSERT_FALSE(ledger.entries.empty());
    EXPECT_EQ(ledger.entries.front().balAfter(), ledger.balance);
    const std::int64_t grain = microsOf(c.grain);
    EXPECT_TRUE(runningBalancesOnTheGrain(ledger, grain));
    const std::vector<std::int64_t> ageing = testing::expectedAgeing(app, owing);
    const double buckets[] = {ledger.ageing.b0, ledger.ageing.b30, ledger.ageing.b60,
                              ledger.ageing.b90};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(sameAmount(buckets[i], fromMicros(ageing[i])))
          << "bucket " << i << ": " << buckets[i] << " for " << microsText(ageing[i]);
    }

    // The cart's debt banner takes the active customer's ledger balance.
    AppStateCart cart(app.statePtr());
    state.activeTab.set("owes");
    EXPECT_TRUE(sameAmount(cart.balance().value(), exact)) << cart.balance().value();

    // Paid in full after the same thousand amounts: exactly nothing owed, nothing aged.
    state.activeTab.set("paid");
    EXPECT_EQ(cart.balance().value(), 0.0);
    EXPECT_EQ(state.balance("paid").value(), 0.0);
    const model::Ledger settled = buildCustomerLedger(state.sessionOrders->at("paid"),
                                                      state.sessionPayments->at("paid"),
                                                      state.now()).value();
    EXPECT_EQ(settled.balance, 0.0);
    EXPECT_EQ(settled.ageing, model::Ageing{});
    EXPECT_TRUE(runningBalancesOnTheGrain(settled, grain));
  }
}

}  // namespace
}  // namespace dz::state
