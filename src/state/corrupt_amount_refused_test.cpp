// A stored amount that is not finite, or beyond what a sum of money holds, in an order or a
// payment row: the customer's balance, ledger and cart balance are refused, never made into a
// figure; a draft or a cancelled order, which counts in no balance, refuses nothing, and an
// amount of the largest size money holds still counts.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "state/customer_ledger.h"
#include "state/testing/app_harness.h"
#include "state/testing/raw_rows.h"

namespace dz::state {
namespace {

using testing::AppHarness;
using testing::RawOrder;
using testing::RawPayment;

// The rows stored for one customer and the balance they must come to. Amounts are given as text so
// that 9e999 can be written as it stands: it lies beyond the largest double, about 1.8e308, and
// reads as infinity.
struct Case {
  const char* name;
  std::vector<RawOrder> orders;
  std::vector<RawPayment> payments;
  std::optional<double> balance;  // nullopt: refused
};

TEST(CorruptAmountRefused, StoredRowsRefuseTheBalanceTheLedgerAndTheCartBalance) {
  // The cases close in on the limit for one line: 4e12 counts and 5e12 is refused. A billion units
  // at 100,000 come to 1e14, so the line is refused although its price alone is small. An infinite
  // order less an infinite payment is no number at all, so the two must not cancel out. The
  // default order less the default payment leaves 5, the figure expected where the bad row does
  // not count.
  const std::vector<Case> cases{
      {"an order line of 9e999", {{.id = "o", .unitPrice = "9e999"}}, {}, std::nullopt},
      {"an order line of -9e999", {{.id = "o", .unitPrice = "-9e999"}}, {}, std::nullopt},
      {"an order line of 1e300", {{.id = "o", .unitPrice = "1e300"}}, {}, std::nullopt},
      {"an order discount of 9e999", {{.id = "o", .discount = "9e999"}}, {}, std::nullopt},
      {"an order discount of 1e300", {{.id = "o", .discount = "1e300"}}, {}, std::nullopt},
      {"a payment of 9e999", {{.id = "o"}}, {{.id = "p", .amount = "9e999"}}, std::nullopt},
      {"a payment of -9e999", {{.id = "o"}}, {{.id = "p", .amount = "-9e999"}}, std::nullopt},
      {"a payment of 1e300", {{.id = "o"}}, {{.id = "p", .amount = "1e300"}}, std::nullopt},
      {"an infinite order and an infinite payment",
       {{.id = "o", .unitPrice = "9e999"}}, {{.id = "p", .amount = "9e999"}}, std::nullopt},
      {"a line of a billion units at 100,000",
       {{.id = "o", .unitPrice = "100000", .qty = 1'000'000'000}}, {}, std::nullopt},
      {"an order line of 5e12", {{.id = "o", .unitPrice = "5e12"}}, {}, std::nullopt},
      {"an order line of 4e12 counts", {{.id = "o", .unitPrice = "4e12"}}, {}, 4e12},
      {"a draft of 9e999 counts in no balance",
       {{.id = "o"}, {.id = "d", .unitPrice = "9e999", .status = "pending"}},
       {{.id = "p"}}, 5},
      {"a cancelled order of 1e300 counts in no balance",
       {{.id = "o"}, {.id = "c", .unitPrice = "1e300", .status = "cancelled"}},
       {{.id = "p"}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own app, so rows and balances from one cannot reach the next.
    AppHarness app;
    AppState& state = app.state();
    const std::string day = model::dayString(state.now());
    testing::writeRawRows(app, "bad", "بقالة الأمل", day, c.orders, c.payments);
    // A second customer with only the default order and payment, used at the end to show that a
    // refusal does not spread.
    testing::writeRawRows(app, "good", "سوبرماركت النور", day, {{.id = "g"}}, {{.id = "gp"}});
    // The expected row counts are passed in, so a refusal below cannot simply come from rows that
    // were never loaded.
    ASSERT_TRUE(testing::loadRawRows(app, "bad", c.orders.size(), c.payments.size()));
    ASSERT_TRUE(testing::loadRawRows(app, "good", 1, 1));

    // A customer without payments may have no entry in the map, where at() would throw, so an
    // empty list stands in.
    const auto ledger = buildCustomerLedger(state.sessionOrders->at("bad"),
                                            state.sessionPayments.get().count("bad")
                                                ? state.sessionPayments->at("bad")
                                                : std::vector<model::Payment>{},
                                            state.now());
    // The cart's balance takes no customer id and goes by the selected one, so the selection has
    // to come first.
    state.selectCustomer("bad");
    const std::optional<double> cartBalance = AppStateCart(app.statePtr()).balance();
    // The state, the ledger and the cart must agree: either all three give the figure or none
    // does.
    if (c.balance) {
      EXPECT_EQ(state.balance("bad"), c.balance);
      ASSERT_TRUE(ledger);
      EXPECT_EQ(ledger->balance, *c.balance);
      EXPECT_EQ(cartBalance, c.balance);
    } else {
      EXPECT_EQ(state.balance("bad"), std::nullopt);
      EXPECT_FALSE(ledger);
      EXPECT_EQ(cartBalance, std::nullopt);
    }
    // The refusal is the corrupt customer's alone.
    EXPECT_EQ(state.balance("good"), 5);
  }
}

TEST(CorruptAmountRefused, ANaNIsStoredAsNullAndReadsAsNoAmount) {
  AppHarness app;
  AppState& state = app.state();
  const std::string day = model::dayString(state.now());
  // The order starts with a real price of 12, so the balance of 0 at the end shows that the update
  // took the price away.
  testing::writeRawRows(app, "c", "بقالة الأمل", day, {{.id = "o", .unitPrice = "12"}}, {});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The writes and the clearing of ks_crud share one transaction, so they take effect together or
  // not at all.
  app.run(app.store().db()->writeTransaction([&](engine::Transaction& tx) {
    // NaN has no literal in SQL, so it is bound as a parameter here and in the updates; SQLite
    // turns a bound NaN into NULL.
    tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method) "
               "VALUES ('p', 'c', ?, ?, 'نقدًا')",
               {day, nan});
    tx.execute("UPDATE commerce_orders SET discount = ? WHERE id = 'o'", {nan});
    tx.execute("UPDATE commerce_order_items SET unit_price = ? WHERE order_id = 'o'", {nan});
    tx.execute("DELETE FROM ks_crud");
  }));
  // Asking the table for the type tells NULL from a stored 0, which the checks on the loaded state
  // cannot do because both read as 0.
  EXPECT_EQ(app.texts("SELECT typeof(amount) FROM commerce_payments WHERE id = 'p'"),
            std::vector<std::string>{"null"});
  EXPECT_EQ(app.texts("SELECT typeof(discount) FROM commerce_orders WHERE id = 'o'"),
            std::vector<std::string>{"null"});
  EXPECT_EQ(app.texts("SELECT typeof(unit_price) FROM commerce_order_items"),
            std::vector<std::string>{"null"});
  ASSERT_TRUE(testing::loadRawRows(app, "c", 1, 1));
  // No price of its own (the catalogue knows no "p"), no discount, a payment of nothing.
  EXPECT_EQ(state.balance("c"), 0.0);
  // The payment is kept with an amount of 0 and not dropped, so front() has an element to return.
  EXPECT_EQ(state.sessionPayments->at("c").front().amount, 0.0);
}

}  // namespace
}  // namespace dz::state
