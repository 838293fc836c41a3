/*
 * Turns customer rows into single SQL statements run on the caller's transaction, so nothing is
 * committed here. Values reach their placeholders by position alone: a column added to a statement
 * needs its value at the same place in the list.
 */
#include "store/customer_writes.h"

namespace dz::store {

void insertCustomer(engine::Transaction& transaction, const SyncedCustomer& customer) {
  transaction.execute(
      "INSERT INTO commerce_customers\n"
      "    (id, name, area, address, phone, contact, pricing_tier_key, since, route_id)\n"
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {customer.id, customer.name, customer.area, customer.address, customer.phone,
       customer.contact, customer.pricingTierKey, customer.since, customer.routeId});
}

// The id is bound last, unlike in the insert, because its placeholder stands in the WHERE clause
// after all the assignments.
void updateCustomer(engine::Transaction& transaction, const SyncedCustomer& customer) {
  transaction.execute(
      "UPDATE commerce_customers SET\n"
      "    name = ?, area = ?, address = ?, phone = ?, contact = ?,\n"
      "    pricing_tier_key = ?, since = ?, route_id = ?\n"
      "WHERE id = ?",
      {customer.name, customer.area, customer.address, customer.phone, customer.contact,
       customer.pricingTierKey, customer.since, customer.routeId, customer.id});
}

void deleteCustomer(engine::Transaction& transaction, const std::string& customerId) {
  transaction.execute("DELETE FROM commerce_customers WHERE id = ?", {customerId});
}

}  // namespace dz::store
