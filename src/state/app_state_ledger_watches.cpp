// The watch tasks of customers, orders and payments, their appliers, and the one-time move of
// the legacy ledger.
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/asio/post.hpp>

#include "engine/async/cancellation.h"
#include "engine/async/run_blocking.h"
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

// Destroys `value` on the blocking pool: returning the many small allocations of a long
// history would otherwise hold the main executor for as long as building them took. The freed
// memory goes back to the system once the rebuilds pause.
template <typename T>
void destroyInBackground(T value, const IdleMemoryRelease& release) {
  if (value.empty()) return;
  auto doomed = std::make_shared<T>(std::move(value));
  asio::post(engine::blockingExecutor(), [doomed = std::move(doomed), release]() mutable {
    doomed.reset();
    release.schedule();
  });
}

// Replaces the kept rows and the published groups in one turn; the old ones are destroyed in the
// background.
template <typename Row, typename Groups>
void publishGroups(std::vector<Row>& lastRows, std::vector<Row> rows,
                   engine::Published<Groups>& published, Groups groups,
                   const IdleMemoryRelease& release) {
  destroyInBackground(std::exchange(lastRows, std::move(rows)), release);
  published.edit([&groups](Groups& current) { current.swap(groups); });
  destroyInBackground(std::move(groups), release);
}

// Replaces the orders mirror and the numbers behind it in one turn, and empties the memo of last
// sold prices; the old ones are destroyed in the background.
void publishOrders(AppState& state, NumberedOrders grouped) {
  const IdleMemoryRelease& release = state.historyMemoryRelease;
  destroyInBackground(std::exchange(state.lastOrderNumbers, std::move(grouped.numbers)), release);
  state.sessionOrders.edit([&grouped](auto& current) { current.swap(grouped.orders); });
  destroyInBackground(std::move(grouped.orders), release);
  state.lastSoldMapCache.clear();
}

// Groups `rows` on the blocking pool with the template `format()` gives, again while that
// template changes during the grouping; nullopt when the calling task was cancelled meanwhile.
template <typename Row, typename Group, typename Format,
          typename Groups = std::invoke_result_t<Group, const std::vector<Row>&, std::string_view>>
asio::awaitable<std::optional<Groups>> groupInBackground(const std::vector<Row>& rows, Group group,
                                                         Format format) {
  for (;;) {
    const std::string pattern = format();
    auto work = [&rows, &group, &pattern] { return group(rows, pattern); };
    auto groups = co_await engine::runBlocking(std::move(work));
    if (co_await engine::isCurrentTaskCancelled()) co_return std::nullopt;
    if (pattern == format()) co_return std::move(groups);
  }
}

}  // namespace

asio::awaitable<void> AppState::runCustomerSync() {
  return watchLoop(&store::CommerceStore::watchCustomers, &AppState::applyCustomerRows,
                   {"customer", "تعذّر مزامنة الزبائن", &customerLoad});
}

asio::awaitable<void> AppState::runOrderSync() {
  return watchLoop(&store::CommerceStore::watchOrders, &AppState::applyOrderRowsInBackground,
                   {"order", "تعذّر مزامنة الطلبات"});
}

asio::awaitable<void> AppState::runPaymentSync() {
  return watchLoop(&store::CommerceStore::watchPayments, &AppState::applyPaymentRowsInBackground,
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
  publishOrders(*this, groupNumberedOrderRows(rows, tenant->orderNumberFormat));
  destroyInBackground(std::move(rows), historyMemoryRelease);
}

void AppState::applyPaymentRows(std::vector<store::PaymentSyncRow> rows) {
  auto groups = groupPaymentRows(rows, tenant->paymentNumberFormat);
  publishGroups(lastPaymentRows, std::move(rows), sessionPayments, std::move(groups),
                historyMemoryRelease);
}

asio::awaitable<void> AppState::applyOrderRowsInBackground(
    std::vector<store::OrderLineRow> rows) {
  // Named, not a temporary in the co_await (run_blocking.h says why).
  const auto format = [this] { return tenant->orderNumberFormat; };
  auto groups = co_await groupInBackground(rows, &groupNumberedOrderRows, format);
  destroyInBackground(std::move(rows), historyMemoryRelease);
  if (!groups) co_return;
  publishOrders(*this, std::move(*groups));
}

asio::awaitable<void> AppState::applyPaymentRowsInBackground(
    std::vector<store::PaymentSyncRow> rows) {
  const auto format = [this] { return tenant->paymentNumberFormat; };
  auto groups = co_await groupInBackground(rows, &groupPaymentRows, format);
  if (!groups) co_return;
  publishGroups(lastPaymentRows, std::move(rows), sessionPayments, std::move(*groups),
                historyMemoryRelease);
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
