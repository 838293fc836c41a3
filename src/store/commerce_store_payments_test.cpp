/*
 * Checks how the store records, edits, deletes and lists payments, and how those writes show up in
 * the pending upload count. Each test writes through the store, then compares a one-off load or a
 * watch with the expected rows, using SQL for columns the loaded rows do not carry. The queue is
 * treated as a log: a delete adds an entry and does not cancel the insert before it. Writes that
 * fail or match no row must leave both the table and the queue alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/darireru_error.h"
#include "model/identifiers.h"
#include "store/commerce_store.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

// Leaving out the order id gives a payment tied to no order. The other fixed values are what the
// field checks below expect.
NewPayment payment(std::string id, std::string date,
                   std::optional<std::string> orderId = std::nullopt) {
  return NewPayment{.id = std::move(id),
                    .customerId = "c1",
                    .paymentDate = std::move(date),
                    .amount = 12.5,
                    .method = "cash",
                    .note = "first visit",
                    .createdBy = "rep-1",
                    .orderId = std::move(orderId)};
}

// Keeps the order of the rows, so comparing the result checks sorting as well as membership.
std::vector<std::string> idsOf(const std::vector<PaymentSyncRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

class PaymentOps : public test::StoreTest {};

TEST_F(PaymentOps, ListsNewestDateFirstAndTheLaterRecordedFirstWithinADate) {
  // Ids made in one millisecond are not ordered among themselves, so the two are a millisecond
  // apart.
  const auto now = std::chrono::system_clock::now();
  // A version 7 UUID begins with its millisecond timestamp, so ids made at different milliseconds
  // sort as text in the order of their times.
  const std::string earlier = model::uuidV7String(now);
  const std::string later = model::uuidV7String(now + std::chrono::milliseconds(1));
  run(store().insertPayment(payment("old", "2026-03-01")));
  run(store().insertPayment(payment(earlier, "2026-03-05")));
  run(store().insertPayment(payment(later, "2026-03-05")));
  // Inserted last but expected third, which shows that the payment date decides before the time of
  // recording does.
  run(store().insertPayment(payment("mid", "2026-03-03")));

  const std::vector<std::string> expected = {later, earlier, "mid", "old"};
  EXPECT_EQ(idsOf(run(store().loadPayments())), expected);
  // The watch must deliver the same order as the one-off load, so both are held to one expected
  // list.
  auto watch = store().watchPayments();
  EXPECT_EQ(idsOf(next(watch)), expected);
}

TEST_F(PaymentOps, RecordsEveryFieldAndNoNumber) {
  run(store().insertPayment(payment("loose", "2026-03-01")));
  run(store().insertPayment(payment("tied", "2026-03-02", "order-1")));

  const auto rows = run(store().loadPayments());
  ASSERT_EQ(rows.size(), 2u);
  // The tied payment has the later date, so it comes first although it was inserted second.
  const PaymentSyncRow& tied = rows[0];
  EXPECT_EQ(tied.id, "tied");
  EXPECT_EQ(tied.customerId, "c1");
  EXPECT_EQ(tied.date, "2026-03-02");
  EXPECT_EQ(tied.amount, 12.5);
  EXPECT_EQ(tied.method, "cash");
  EXPECT_EQ(tied.note, "first visit");
  EXPECT_EQ(tied.orderId, "order-1");
  // The store assigns no number of its own; the field stays empty until something else fills it.
  EXPECT_EQ(tied.number, std::nullopt);
  EXPECT_EQ(rows[1].orderId, std::nullopt);
  // The text helper renders a database null as the word NULL, so this tells a missing order id
  // from an empty one.
  EXPECT_EQ(text("SELECT order_id FROM commerce_payments WHERE id = 'loose'"), "NULL");
  EXPECT_EQ(text("SELECT created_by FROM commerce_payments WHERE id = 'loose'"), "rep-1");
}

TEST_F(PaymentOps, AnEditKeepsCustomerCreatorAndNumberAndMayUntieTheOrder) {
  run(store().insertPayment(payment("p1", "2026-03-01", "order-1")));
  exec("UPDATE commerce_payments SET number = 7 WHERE id = 'p1'");  // as the server numbers it

  // The edit type is given no customer, creator or number here, so those must come through
  // unchanged. A null order id is a real value and not a request to keep the old one: it removes
  // the tie to order-1.
  run(store().updatePayment(PaymentEdit{.id = "p1",
                                        .amount = 30,
                                        .method = "cheque",
                                        .note = "corrected",
                                        .paymentDate = "2026-03-04",
                                        .orderId = std::nullopt}));

  const auto rows = run(store().loadPayments());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].amount, 30);
  EXPECT_EQ(rows[0].method, "cheque");
  EXPECT_EQ(rows[0].note, "corrected");
  EXPECT_EQ(rows[0].date, "2026-03-04");
  EXPECT_EQ(rows[0].orderId, std::nullopt);
  EXPECT_EQ(rows[0].customerId, "c1");
  EXPECT_EQ(rows[0].number, 7);
  EXPECT_EQ(text("SELECT created_by FROM commerce_payments WHERE id = 'p1'"), "rep-1");
}

TEST_F(PaymentOps, DeletesOnlyItsPaymentAndAnUnknownIdChangesNothing) {
  run(store().insertPayment(payment("p1", "2026-03-01")));
  run(store().insertPayment(payment("p2", "2026-03-02")));
  run(store().deletePayment("p1"));
  EXPECT_EQ(idsOf(run(store().loadPayments())), std::vector<std::string>{"p2"});

  // Taken after the real delete, so the comparison below covers only the two calls with an unknown
  // id.
  const auto queued = run(store().pendingUploadCount());
  run(store().deletePayment("nobody"));
  run(store().updatePayment(PaymentEdit{.id = "nobody", .amount = 1}));
  EXPECT_EQ(idsOf(run(store().loadPayments())), std::vector<std::string>{"p2"});
  EXPECT_EQ(run(store().pendingUploadCount()), queued);
}

TEST_F(PaymentOps, AFailedWriteLeavesTheTableAndTheQueueAsTheyWere) {
  run(store().insertPayment(payment("p1", "2026-03-01")));
  const auto queued = run(store().pendingUploadCount());
  // The second payment reuses the id with another date, so a row that was overwritten instead of
  // refused would show 2026-04-01 below.
  EXPECT_THROW(run(store().insertPayment(payment("p1", "2026-04-01"))), engine::DarireruError);
  const auto rows = run(store().loadPayments());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].date, "2026-03-01");
  EXPECT_EQ(run(store().pendingUploadCount()), queued);
}

TEST_F(PaymentOps, ThePendingUploadCountFollowsTheQueue) {
  EXPECT_EQ(run(store().pendingUploadCount()), 0);
  auto counts = store().watchPendingUploadCount();
  // The watch delivers the current count at once. Reading it here means that later reads are about
  // the writes that follow.
  EXPECT_EQ(next(counts), 0);

  run(store().insertPayment(payment("p1", "2026-03-01")));
  EXPECT_EQ(run(store().pendingUploadCount()), 1);
  // Waits for a count that is not zero, so a repeated delivery of the old value does not fail the
  // test.
  EXPECT_EQ(nextWhere<std::int64_t>(counts, [](std::int64_t n) { return n != 0; }), 1);

  run(store().insertPayment(payment("p2", "2026-03-01")));
  run(store().deletePayment("p1"));
  // Two inserts and one delete make three entries. Deleting p1 does not withdraw its queued
  // insert, unlike cancelling an order that was never uploaded.
  EXPECT_EQ(run(store().pendingUploadCount()), 3);
  EXPECT_EQ(nextWhere<std::int64_t>(counts, [](std::int64_t n) { return n == 3; }), 3);

  // Local-only tables queue nothing.
  run(store().saveCart("c1", {{"prod-1", 1}}, {}));
  EXPECT_EQ(run(store().pendingUploadCount()), 3);
}

TEST_F(PaymentOps, TheWatchDeliversTheListAgainAfterEachWrite) {
  auto watch = store().watchPayments();
  EXPECT_TRUE(next(watch).empty());
  run(store().insertPayment(payment("p1", "2026-03-01")));
  // The condition skips any further empty delivery and waits for the one that includes the insert.
  const auto rows =
      nextWhere<std::vector<PaymentSyncRow>>(watch, [](const auto& r) { return !r.empty(); });
  EXPECT_EQ(idsOf(rows), std::vector<std::string>{"p1"});
  run(store().deletePayment("p1"));
  // The returned list is empty by the condition itself, so the real check is that such a delivery
  // arrives after the delete.
  EXPECT_TRUE(
      nextWhere<std::vector<PaymentSyncRow>>(watch, [](const auto& r) { return r.empty(); })
          .empty());
}

}  // namespace
}  // namespace dz::store
