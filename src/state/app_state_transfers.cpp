// Stock transfers: the transfer list, its commit through the store's FIFO van load, moving all
// stock of a location, the delivery orders a van may take and its manifest, and unloading.
#include <exception>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "model/identifiers.h"
#include "model/van_load_selection.h"
#include "state/action_support.h"
#include "state/app_state.h"
#include "state/write_outcome.h"
#include "state/stock_transfer.h"
#include "state/transfer_texts.h"

namespace dz::state {
namespace asio = boost::asio;

// Edits a stock transfer draft held in observable state and carries transfers out as coroutines on
// the main executor. commitStockTransfer turns the draft, the two chosen locations and the
// selected orders into one store::VanLoad, while moveAllStock builds its load from the lots at the
// source and leaves the draft alone. Both share vanLoadCommitting, which is raised before the
// coroutine is spawned and lowered on success and failure alike, so a second transfer is refused
// meanwhile. Each coroutine gets a weak reference to the state and a copy of its input, and
// reports its result as a toast.
void AppState::setLoadDraftQty(const std::string& productId, std::int64_t qty) {
  mutate(loadDraft, [&](LoadDraft& draft) { setDraftQuantity(draft, productId, qty); });
}

// The source falls back to storeLocationId(), which is empty when no synced location is active;
// the empty target means a destination has to be chosen anew for each transfer.
void AppState::resetLoadDraft() {
  loadDraft.set({});
  loadSelectedOrderIds.set({});
  loadSourceLocationId.set(storeLocationId());
  loadTargetLocationId.set(std::string());
}

std::int64_t AppState::loadSourceStock(const std::string& productId) const {
  return sourceStock(productId, loadSourceLocationId.get(), inventoryLots.get(),
                     availabilityByProduct.get());
}

// A call before the store is ready or during another transfer is dropped without a toast. The load
// is assembled here, before the coroutine starts, so later edits to the draft do not reach it.
void AppState::commitStockTransfer(std::function<void()> completion) {
  if (!isStoreReady.get() || vanLoadCommitting.get()) return;
  std::vector<store::VanLoadLine> lines = transferLines(loadDraft.get());
  if (const auto refusal =
          transferRefusal(lines, loadSourceLocationId.get(), loadTargetLocationId.get())) {
    showToast(*refusal);
    return;
  }
  store::VanLoad load;
  load.referenceId = newRowId(*this);
  load.sourceLocationId = loadSourceLocationId.get();
  load.destinationLocationId = loadTargetLocationId.get();
  load.createdBy = currentAgentId.get().value_or(std::string());
  // Has to read lines before they are moved into the load below. With 5 of p on the list and
  // selected orders of 3, 4 and 1, the first and third are served and the second is not.
  load.orderIds = ordersServedByTransfer(allCustomerOrders(sessionOrders.get()),
                                         loadSelectedOrderIds.get(), lines);
  load.lines = std::move(lines);
  // What the source lacks is created at the destination: 10 asked for with 4 in stock gives 4
  // moved and 6 new.
  load.createMissing = true;
  // Raised here and not inside the coroutine, so that a second tap is refused even before the
  // coroutine first runs.
  vanLoadCommitting.set(true);

  // The lambda captures nothing: parameters are copied into the coroutine frame, whereas captures
  // would die with this local lambda object while the coroutine is still suspended.
  auto task = [](std::weak_ptr<AppState> weak, store::VanLoad load,
                 std::function<void()> completion) -> asio::awaitable<void> {
    // From here the frame owns a reference, which keeps the state alive across every co_await
    // below.
    const std::shared_ptr<AppState> self = weak.lock();
    if (!self) co_return;
    store::VanLoadResult result;
    try {
      result = co_await self->store->loadVan(std::move(load));
    } catch (...) {
      // The list, the locations and the selection stay for another try.
      logActionFailure("commitStockTransfer");
      self->vanLoadCommitting.set(false);
      self->showToast(kToastTransferFailed);
      co_return;
    }
    // The flag is still up during this wait, so no other transfer can start between the store's
    // write and the reset of the list.
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    self->resetLoadDraft();
    self->vanLoadCommitting.set(false);
    self->showToast(transferResultMessage(result));
    // Runs on success only, and last, so the callback finds the list reset and the flag down.
    if (completion) completion();
  };
  asio::co_spawn(mainExecutor(), task(weak_from_this(), std::move(load), std::move(completion)),
                 asio::detached);
}

std::vector<model::Order> AppState::loadableDeliveryOrders() const {
  return model::loadableDeliveryOrders(allCustomerOrders(sessionOrders.get()));
}

std::vector<model::Order> AppState::ordersLoaded(const std::string& locationId) const {
  return model::ordersLoadedOnto(allCustomerOrders(sessionOrders.get()), locationId);
}

// The merge needs the previous selection to tell which orders are new, so the new one is stored
// only afterwards. With A (3) and B (4) selected, adding C (1) takes p from 7 to 8.
void AppState::addSelectedOrdersToLoadDraft(const std::set<std::string>& selection) {
  loadDraft.set(mergeOrderSelection(loadDraft.get(), allCustomerOrders(sessionOrders.get()),
                                    loadSelectedOrderIds.get(), selection));
  loadSelectedOrderIds.set(selection);
}

void AppState::removeOrdersFromVan(const std::vector<std::string>& orderIds) {
  if (!isStoreReady.get() || orderIds.empty()) return;
  auto task = [](std::weak_ptr<AppState> weak,
                 std::vector<std::string> orderIds) -> asio::awaitable<void> {
    const std::shared_ptr<AppState> self = weak.lock();
    if (!self) co_return;
    try {
      // One transaction covers all the ids. Capturing them by reference works because they live in
      // this coroutine's frame, which outlasts the awaited write.
      co_await self->store->db()->writeTransaction(
          [&orderIds](engine::Transaction& transaction) {
            store::CommerceStore::unloadOrder(transaction, orderIds);
          });
    } catch (...) {
      logActionFailure("removeOrdersFromVan");
      self->showToast(kToastRemoveOrdersFailed);
      co_return;
    }
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    self->showToast(kToastOrdersRemovedFromVan);
  };
  asio::co_spawn(mainExecutor(), task(weak_from_this(), orderIds), asio::detached);
}

void AppState::moveAllStock(const std::string& fromId, const std::string& toId,
                            std::function<void()> completion) {
  if (!isStoreReady.get() || vanLoadCommitting.get()) return;
  if (const auto refusal = moveAllRefusal(fromId, toId)) {
    showToast(*refusal);
    return;
  }
  std::string createdBy = currentAgentId.get().value_or(std::string());
  // Raised before the stock is read, so the flag covers the read as well as the write that depends
  // on it.
  vanLoadCommitting.set(true);

  auto task = [](std::weak_ptr<AppState> weak, std::string fromId, std::string toId,
                 std::string createdBy, std::function<void()> completion) -> asio::awaitable<void> {
    const std::shared_ptr<AppState> self = weak.lock();
    if (!self) co_return;
    std::map<std::string, std::int64_t> stock;
    bool readFailed = false;
    try {
      stock = co_await self->store->lotStockAtLocation(fromId);
    } catch (...) {
      logActionFailure("moveAllStock");
      readFailed = true;
    }
    // The map is empty after a failed read too, so readFailed is what tells an error from a source
    // with nothing in it.
    if (readFailed || stock.empty()) {
      self->vanLoadCommitting.set(false);
      self->showToast(readFailed ? kToastMoveAllFailed : kToastNothingAtSource);
      co_return;
    }
    store::VanLoad load;
    load.referenceId = newRowId(*self);
    load.sourceLocationId = std::move(fromId);
    load.destinationLocationId = std::move(toId);
    for (const auto& [productId, qty] : stock) load.lines.push_back({productId, qty});
    load.createdBy = std::move(createdBy);
    // The quantities come from the source's own lots, so unlike a typed list this load has nothing
    // to create.
    load.createMissing = false;
    store::VanLoadResult result;
    try {
      result = co_await self->store->loadVan(std::move(load));
    } catch (...) {
      logActionFailure("moveAllStock");
      self->vanLoadCommitting.set(false);
      self->showToast(kToastMoveAllFailed);
      co_return;
    }
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    self->vanLoadCommitting.set(false);
    self->showToast(transferResultMessage(result));
    if (completion) completion();
  };
  asio::co_spawn(mainExecutor(),
                 task(weak_from_this(), fromId, toId, std::move(createdBy), std::move(completion)),
                 asio::detached);
}

}  // namespace dz::state
