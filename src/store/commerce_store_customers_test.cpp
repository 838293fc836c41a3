/*
 * Runs the store's customer insert, update and delete against a test database, then reads the
 * outcome back through a customer watch, direct SQL and the upload queue. The queue matters as
 * much as the rows: a write that takes effect must add its entry, and one that matches nothing or
 * fails must add none. Rows are inserted out of name order so that the expected sorting is really
 * exercised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/db/darireru_error.h"
#include "store/commerce_store.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;

// Everything besides the id and name is fixed, so tests can compare whole rows and change only the
// fields they care about.
SyncedCustomer customer(std::string id, std::string name) {
  return SyncedCustomer{.id = std::move(id),
                        .name = std::move(name),
                        .area = "Old Town",
                        .address = "12 Market St",
                        .phone = "0599000000",
                        .contact = "Sami",
                        .pricingTierKey = "retail",
                        .since = "2025-11-02",
                        .routeId = "r-1"};
}

class CustomerOps : public test::StoreTest {};

TEST_F(CustomerOps, WritesAreListedByNameAndQueuedForUpload) {
  auto watch = store().watchCustomers();
  EXPECT_TRUE(next(watch).empty());

  run(store().insertCustomer(customer("c-2", "Zaid Grocery")));
  SyncedCustomer blank{.id = "c-1", .name = "Amal Market"};  // empty fields stay empty text
  run(store().insertCustomer(blank));
  using Rows = std::vector<SyncedCustomer>;
  // Zaid Grocery went in first but Amal Market is expected first, so the order comes from the name
  // and not from insertion.
  EXPECT_THAT(nextWhere<Rows>(watch, [](const Rows& r) { return r.size() == 2; }),
              ElementsAre(blank, customer("c-2", "Zaid Grocery")));
  EXPECT_EQ(text("SELECT area FROM commerce_customers WHERE id = 'c-1'"), "");

  SyncedCustomer renamed = customer("c-2", "Basma Shop");
  renamed.phone = "0598111111";
  renamed.routeId = "r-2";
  run(store().updateCustomer(renamed));
  // Basma Shop still sorts after Amal Market, so the renamed row stays at index 1. The at(1) call
  // needs two rows in the delivered list.
  EXPECT_THAT(nextWhere<Rows>(watch, [](const Rows& r) { return r.at(1).name == "Basma Shop"; }),
              ElementsAre(blank, renamed));

  run(store().deleteCustomer("c-1"));
  EXPECT_THAT(nextWhere<Rows>(watch, [](const Rows& r) { return r.size() == 1; }),
              ElementsAre(renamed));
  EXPECT_THAT(queuedEntries(),
              ElementsAre("PUT commerce_customers c-2", "PUT commerce_customers c-1",
                          "PATCH commerce_customers c-2", "DELETE commerce_customers c-1"));
}

TEST_F(CustomerOps, AnUpdateLeavesTheColumnsTheEditorDoesNotOwn) {
  run(store().insertCustomer(customer("c-1", "Amal Market")));
  // These columns are set by SQL because customer() does not fill them; an update that rewrote the
  // whole row would lose both values.
  exec("UPDATE commerce_customers SET assigned_agent_id = 'agent-7', color_h = 120 "
       "WHERE id = 'c-1'");
  run(store().updateCustomer(customer("c-1", "Amal Market 2")));
  EXPECT_EQ(text("SELECT assigned_agent_id || '/' || color_h FROM commerce_customers"),
            "agent-7/120.0");
}

TEST_F(CustomerOps, DeletingACustomerKeepsTheirOrdersPaymentsAndCart) {
  run(store().insertCustomer(customer("c-1", "Amal Market")));
  exec("INSERT INTO commerce_orders (id, customer_id, status) VALUES ('o-1', 'c-1', 'pending')");
  run(store().insertPayment(NewPayment{.id = "pay-1", .customerId = "c-1"}));
  run(store().saveCart("c-1", {{"p-1", 2}}, {}));

  run(store().deleteCustomer("c-1"));

  EXPECT_EQ(count("commerce_customers"), 0);
  EXPECT_EQ(count("commerce_orders"), 1);
  EXPECT_EQ(count("commerce_payments"), 1);
  EXPECT_EQ(count("carts"), 1);
}

TEST_F(CustomerOps, UnknownIdsChangeNothingAndAFailedInsertLeavesNoTrace) {
  run(store().insertCustomer(customer("c-1", "Amal Market")));
  const auto queued = run(store().pendingUploadCount());

  // An unknown id is not an error for update or delete: both complete, and the queue length must
  // stay as captured above.
  run(store().updateCustomer(customer("nobody", "x")));
  run(store().deleteCustomer("nobody"));
  EXPECT_THROW(run(store().insertCustomer(customer("c-1", "Duplicate"))), engine::DarireruError);

  EXPECT_EQ(text("SELECT name FROM commerce_customers"), "Amal Market");
  EXPECT_EQ(run(store().pendingUploadCount()), queued);
}

}  // namespace
}  // namespace dz::store
