/*
 * Forwards an edit cart's reads and its save to the app state, which it holds only weakly. Each
 * call locks the state anew and falls back to an empty or false answer when it is gone. The two
 * store reads keep just the store alive while they wait, whereas the edit keeps the whole state.
 */
#include "state/app_state_edit_host.h"

#include <utility>

#include "state/app_state.h"
#include "state/order_texts.h"

namespace dz::state {

// The executor is copied here so that mainExecutor() still answers after the state is gone.
AppStateEditHost::AppStateEditHost(const std::shared_ptr<AppState>& state)
    : state_(state), main_(state->mainExecutor()) {}

boost::asio::awaitable<std::map<std::string, std::string>> AppStateEditHost::orderSaleSources(
    std::string orderId) {
  std::shared_ptr<store::CommerceStore> store;
  // The locked state lives only for this statement, so the await below does not prolong its life.
  if (const auto state = state_.lock()) store = state->store;
  if (!store) co_return std::map<std::string, std::string>{};
  co_return co_await store->orderSaleSources(std::move(orderId));
}

boost::asio::awaitable<std::optional<model::RecordedRepDiscount>>
AppStateEditHost::recordedRepDiscount(
    std::string orderId) {
  std::shared_ptr<store::CommerceStore> store;
  if (const auto state = state_.lock()) store = state->store;
  if (!store) co_return std::nullopt;
  co_return co_await store->recordedRepDiscount(std::move(orderId));
}

const std::vector<store::InventoryCacheRow>& AppStateEditHost::inventoryCache() const {
  const auto state = state_.lock();
  // noRows_ is a member because the result is a reference, which a local empty vector would leave
  // dangling.
  return state ? state->inventoryCache.get() : noRows_;
}

void AppStateEditHost::refuseAmountTooLarge() {
  if (const auto state = state_.lock()) state->showToast(kToastAmountTooLarge);
}

boost::asio::awaitable<bool> AppStateEditHost::editOrder(model::Order order,
                                                         std::string customerId,
                                                         std::vector<store::OrderItemWrite> items,
                                                         std::string note,
                                                         bool suppressPaymentAdjustPrompt,
                                                         double discount) {
  // This local stays in the coroutine frame, so the state outlives every suspension of its own
  // editOrder.
  const std::shared_ptr<AppState> state = state_.lock();
  if (!state) co_return false;
  co_return co_await state->editOrder(std::move(order), std::move(customerId), std::move(items),
                                      std::move(note), suppressPaymentAdjustPrompt, discount);
}

}  // namespace dz::state
