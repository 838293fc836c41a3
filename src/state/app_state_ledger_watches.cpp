// The watch tasks of customers, orders and payments, their appliers, and the one-time move of
// the legacy ledger.
#include <algorithm>
#include <set>
#include <utility>

#include "model/registries.h"
#include "model/unicode_text.h"
#include "state/app_state.h"
#include "state/order_grouping.h"
#include "state/watch_loop.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

model::Shop shopOf(const store::SyncedCustomer& row) {
  return model::Shop{
      .id = row.id,
      .name = row.name,
      .area = row.area,
      .l = 0.55,
      .c = 0.11,
      .h = static_cast<double>(model::unicodeScalarSum(row.id) % 360),
      .address = row.address,
      .phone = row.phone,
      .contact = row.contact,
      .tier = row.pricingTierKey,
      .since = row.since,
      .route = row.routeId,
  };
}

}  // namespace

asio::awaitable<void> AppState::runCustomerSync() {
  return watchLoop(&store::CommerceStore::watchCustomers, &AppState::applyCustomerRows,
                   {"customer", "تعذّر مزامنة الزبائن", &customerLoad});
}

asio::awaitable<void> AppState::runOrderSync() {
  return watchLoop(&store::CommerceStore::watchOrders, &AppState::applyOrderRows,
                   {"order", "تعذّر مزامنة الطلبات"});
}

asio::awaitable<void> AppState::runPaymentSync() {
  return watchLoop(&store::CommerceStore::watchPayments, &AppState::applyPaymentRows,
                   {"payment", "تعذّر مزامنة المدفوعات"});
}

void AppState::applyCustomerRows(std::vector<store::SyncedCustomer> rows) {
  std::vector<model::Shop> shops;
  shops.reserve(rows.size());
  for (const auto& row : rows) shops.push_back(shopOf(row));
  syncedCustomers.set(std::move(rows));
  model::setCatalogShops(std::move(shops));

  // Close the tabs of customers that are gone; the registry's index is the set of known ids.
  const auto& known = model::catalogShopIndex();
  std::vector<std::string> pruned;
  for (const auto& id : openTabs.get()) {
    if (known.contains(id)) pruned.push_back(id);
  }
  if (pruned != openTabs.get()) openTabs.set(pruned);
  if (!activeTab->empty() && !known.contains(activeTab.get())) {
    activeTab.set(pruned.empty() ? std::string() : pruned.front());
  }
  objectChanged();
}

void AppState::applyOrderRows(std::vector<store::OrderLineRow> rows) {
  lastOrderRows = std::move(rows);
  sessionOrders.set(groupOrderRows(lastOrderRows, tenant->orderNumberFormat));
  lastSoldMapCache.clear();
}

void AppState::applyPaymentRows(std::vector<store::PaymentSyncRow> rows) {
  lastPaymentRows = std::move(rows);
  sessionPayments.set(groupPaymentRows(lastPaymentRows, tenant->paymentNumberFormat));
}

asio::awaitable<void> AppState::runLegacyLedgerMigration() {
  bool complete = false;
  std::exception_ptr error;
  try {
    complete = co_await store->migrateLegacyLedgerIfNeeded(currentAgentId.get());
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    appStateLog().error("legacy ledger migration failed: " + engine::errorDescription(error));
    legacyLedgerMigrationStarted = false;
    co_return;
  }
  if (!complete) legacyLedgerMigrationStarted = false;
  try {
    queueCount.set(co_await store->pendingUploadCount());
  } catch (...) {
    // The store logged it; the count stays as it was.
  }
}

}  // namespace dz::state
