/*
 * Checks what buildCustomerLedger makes of small hand-made histories: the order of its lines, the
 * running balance, the balance owed and the ageing buckets. The helpers make one-item orders and
 * cash payments, and linesOf cuts the entries down to comparable values. All but the time-zone
 * test pass the same fixed `now`, so ages don't depend on the day of the run.
 */
#include "state/customer_ledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include <date/date.h>

#include "model/testing/scoped_device_zone.h"

namespace dz::state {
namespace {

using model::Ageing;
using model::Order;
using model::OrderStatus;
using model::Payment;

// Noon of 2024-03-15 in the device's zone: the "today" every age is counted against.
const model::Instant kNow = model::dateFromYearMonthDay(2024, 3, 15) + std::chrono::hours(12);

// The tests count on dateFromYearMonthDay carrying days outside March into other months: 91 asks
// for day -76, which is 15 December 2023. A negative argument gives a future date.
std::string daysBefore(int days) {
  return model::dayString(model::dateFromYearMonthDay(2024, 3, 15 - days));
}

Order order(std::string date, double amount, OrderStatus status = OrderStatus::delivered,
            std::string number = "") {
  Order o;
  // Built before the move below, which leaves `date` unspecified.
  o.id = "o-" + date + "-" + std::to_string(amount);
  o.date = std::move(date);
  o.status = status;
  o.number = std::move(number);
  // One unit with a price of its own, so the total is `amount` and ledgerAmount doesn't look the
  // product up.
  o.items = {{"p", 1, amount, ""}};
  return o;
}

Payment payment(std::string date, double amount, std::string number = "") {
  Payment p;
  p.id = "pay-" + date;
  p.date = std::move(date);
  p.amount = amount;
  p.number = std::move(number);
  p.method = "cash";
  return p;
}

// Leaves out the entry's id, which differs on each build and would make the comparisons fail.
struct Line {
  std::string type;
  double amount;
  double balAfter;
  friend bool operator==(const Line&, const Line&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << l.type << " " << l.amount << " -> " << l.balAfter;
  }
};

std::vector<Line> linesOf(const model::Ledger& ledger) {
  std::vector<Line> lines;
  for (const auto& e : ledger.entries) lines.push_back({e.type(), e.amount(), e.balAfter()});
  return lines;
}

// Counted from the bottom: the order of 100 gives 100, the payment of the same day 70, and the
// later order of 50 gives 120.
TEST(CustomerLedger, RunsNewestFirstWithTheBalanceCountedOldestFirst) {
  const auto ledger = buildCustomerLedger(
      {order("2024-01-01", 100), order("2024-01-10", 50, OrderStatus::confirmed)},
      {payment("2024-01-01", 30)}, kNow).value();
  EXPECT_THAT(linesOf(ledger),
              ::testing::ElementsAre(Line{"order", 50, 120}, Line{"payment", 30, 70},
                                     Line{"order", 100, 100}));
  EXPECT_EQ(ledger.balance, 120);
  // 74 days (70 left after the payment) and 65 days (50) both fall in 61–90.
  EXPECT_EQ(ledger.ageing, (Ageing{0, 0, 120, 0}));
}

// The sort puts the payment first, but the balance is summed from the last line up, so the order
// counts before it: 40, then 0. The payment covers the order exactly, so nothing reaches a bucket.
TEST(CustomerLedger, OnOneDayThePaymentIsListedAboveTheOrder) {
  const auto ledger =
      buildCustomerLedger({order("2024-03-01", 40)}, {payment("2024-03-01", 40)}, kNow).value();
  EXPECT_THAT(linesOf(ledger),
              ::testing::ElementsAre(Line{"payment", 40, 0}, Line{"order", 40, 40}));
  EXPECT_EQ(ledger.balance, 0);
  EXPECT_EQ(ledger.ageing, Ageing{});
}

TEST(CustomerLedger, DraftsAndCancelledOrdersTakeNoPartButTheirPaymentsDo) {
  Payment linked = payment("2024-03-10", 25);
  // The build doesn't look at orderId, so the 25 is subtracted all the same: -25 on 10 March, then
  // 75 after the order of 100. It also joins the pool that settles that order, which leaves 75 to
  // age.
  linked.orderId = "o-draft";
  const auto ledger = buildCustomerLedger(
      {order("2024-03-10", 60, OrderStatus::pending),
       order("2024-03-11", 70, OrderStatus::cancelled), order("2024-03-12", 100)},
      {linked}, kNow).value();
  EXPECT_THAT(linesOf(ledger),
              ::testing::ElementsAre(Line{"order", 100, 75}, Line{"payment", 25, -25}));
  EXPECT_EQ(ledger.balance, 75);
  EXPECT_EQ(ledger.ageing, (Ageing{75, 0, 0, 0}));
}

TEST(CustomerLedger, PaymentsBeyondTheOrdersLeaveACreditAndNoAgeing) {
  const auto onlyPayments =
      buildCustomerLedger({}, {payment("2024-01-05", 30), payment("2024-02-05", 20)}, kNow).value();
  EXPECT_EQ(onlyPayments.balance, -50);
  EXPECT_EQ(onlyPayments.ageing, Ageing{});
  EXPECT_THAT(linesOf(onlyPayments),
              ::testing::ElementsAre(Line{"payment", 20, -50}, Line{"payment", 30, -30}));

  // The ageing takes 40 from the pool of 90, the smaller of the two; the other 50 shows only as
  // the negative balance.
  const auto overpaid =
      buildCustomerLedger({order(daysBefore(100), 40)}, {payment(daysBefore(1), 90)}, kNow).value();
  EXPECT_EQ(overpaid.balance, -50);
  EXPECT_EQ(overpaid.ageing, Ageing{});

  const auto empty = buildCustomerLedger({}, {}, kNow).value();
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.balance, 0);
  EXPECT_EQ(empty.ageing, Ageing{});
}

TEST(CustomerLedger, PaymentsSettleTheOldestOrdersFirst) {
  // The newer order comes first here, so the result depends on the ageing's own sort: 120 covers
  // the 100 of 40 days ago and 20 of the 50. Settled in the given order, the remaining 30 would
  // land in the 31–60 bucket instead.
  const std::vector<Order> orders = {order(daysBefore(5), 50), order(daysBefore(40), 100)};
  const auto paid = buildCustomerLedger(orders, {payment(daysBefore(1), 120)}, kNow).value();
  EXPECT_EQ(paid.balance, 30);
  EXPECT_EQ(paid.ageing, (Ageing{30, 0, 0, 0}));

  const auto unpaid = buildCustomerLedger(orders, {}, kNow).value();
  EXPECT_EQ(unpaid.ageing, (Ageing{50, 100, 0, 0}));
}

TEST(CustomerLedger, AgeBoundariesFallInTheirBuckets) {
  struct Case {
    int days;
    Ageing expected;
  };
  // The day of each limit still belongs to the younger bucket: 30 falls in the first, 31 in the
  // second. -3 is a date after `now` and counts as youngest.
  const std::vector<Case> cases = {
      {-3, {10, 0, 0, 0}}, {0, {10, 0, 0, 0}},  {30, {10, 0, 0, 0}}, {31, {0, 10, 0, 0}},
      {60, {0, 10, 0, 0}}, {61, {0, 0, 10, 0}}, {90, {0, 0, 10, 0}}, {91, {0, 0, 0, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildCustomerLedger({order(daysBefore(c.days), 10)}, {}, kNow).value().ageing,
              c.expected)
        << c.days << " days";
  }
}

TEST(CustomerLedger, OrderLinesCarryTheNetTotalUnitsAndNumber) {
  Order o = order("2024-03-01", 0, OrderStatus::confirmed, "INV-7");
  // 3 × 10 + 2 × 5 = 40, less the discount of 15, is the 25 expected below; the units are 3 + 2 =
  // 5.
  o.items = {{"p", 3, 10.0, ""}, {"q", 2, 5.0, ""}};
  o.discount = 15;
  o.pending = true;
  Order overDiscounted = order("2024-03-02", 20);
  overDiscounted.discount = 500;  // never below 0
  Payment p = payment("2024-03-03", 12, "REC-1");
  p.method = "cheque";
  p.pending = true;

  const auto ledger = buildCustomerLedger({o, overDiscounted}, {p}, kNow).value();
  ASSERT_EQ(ledger.entries.size(), 3u);
  // Newest day first: the payment of 3 March, the order discounted to 0, then the order of 1
  // March. The balance is 25 + 0 - 12 = 13.
  const auto& paymentLine = ledger.entries[0];
  EXPECT_EQ(paymentLine.ref(), "REC-1");
  EXPECT_EQ(paymentLine.method(), "cheque");
  EXPECT_EQ(paymentLine.count(), 0);
  EXPECT_TRUE(paymentLine.pending());
  EXPECT_EQ(ledger.entries[1].amount(), 0);
  const auto& orderLine = ledger.entries[2];
  EXPECT_EQ(orderLine.amount(), 25);
  EXPECT_EQ(orderLine.count(), 5);
  EXPECT_EQ(orderLine.ref(), "INV-7");
  EXPECT_EQ(orderLine.method(), "");
  EXPECT_TRUE(orderLine.pending());
  EXPECT_EQ(ledger.balance, 13);

  // Every build makes new line ids.
  EXPECT_NE(buildCustomerLedger({o}, {}, kNow).value().entries[0].id(),
            buildCustomerLedger({o}, {}, kNow).value().entries[0].id());
}

TEST(CustomerLedger, SameDayLinesOfOneKindKeepTheirOrderWhateverTheDateSpelling) {
  // "2024-3-1" and "2024-03-01" name the same day; an unreadable date stands for now.
  const auto ledger = buildCustomerLedger({order("2024-3-1", 1, OrderStatus::delivered, "a"),
                                           order("2024-03-01", 2, OrderStatus::delivered, "b"),
                                           order("not a date", 3, OrderStatus::delivered, "c")},
                                          {}, kNow).value();
  // The unreadable date takes noon of 15 March, so "c" is the newest line. "a" and "b" compare
  // equal once parsed, and the stable sort leaves them as given.
  ASSERT_EQ(ledger.entries.size(), 3u);
  EXPECT_EQ(ledger.entries[0].ref(), "c");
  EXPECT_EQ(ledger.entries[1].ref(), "a");
  EXPECT_EQ(ledger.entries[2].ref(), "b");
  EXPECT_EQ(ledger.balance, 6);
}

TEST(CustomerLedger, EachBuildReadsTheDevicesZoneAgain) {
  // Noon in UTC of 1 March 2024 is already 2 March on Kiritimati (UTC+14): an order of 31
  // January is 30 days old in UTC and 31 there.
  using namespace date::literals;
  // Written in UTC so that the instant is the same under both zones; kNow was fixed in the zone in
  // force when it was initialised.
  const model::Instant now = date::sys_days{2024_y / 3 / 1} + std::chrono::hours(12);
  const std::vector<Order> orders{order("2024-01-31", 10)};
  model::test::ScopedDeviceZone utc("UTC");
  EXPECT_EQ(buildCustomerLedger(orders, {}, now)->ageing, (Ageing{10, 0, 0, 0}));
  model::test::ScopedDeviceZone kiritimati("Pacific/Kiritimati");
  EXPECT_EQ(buildCustomerLedger(orders, {}, now)->ageing, (Ageing{0, 10, 0, 0}));
}

}  // namespace
}  // namespace dz::state
