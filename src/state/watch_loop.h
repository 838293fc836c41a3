#pragma once
// The body every watch task of the app state shares; included by the files that define the
// watch loops only.
#include <exception>
#include <functional>
#include <type_traits>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "state/app_state.h"

namespace dz::state {

template <typename Row, typename Apply>
boost::asio::awaitable<void> AppState::watchLoop(
    engine::AsyncStream<std::vector<Row>> (store::CommerceStore::*watch)(), Apply apply,
    WatchFailure failure) {
  std::exception_ptr error;
  try {
    auto results = ((*store).*watch)();
    for (;;) {
      auto rows = co_await results.next();
      if (!rows) co_return;  // finished, or this task was cancelled
      if constexpr (std::is_same_v<std::invoke_result_t<Apply&, AppState&, std::vector<Row>>,
                                   boost::asio::awaitable<void>>) {
        co_await std::invoke(apply, *this, std::move(*rows));
      } else {
        std::invoke(apply, *this, std::move(*rows));
      }
      if (failure.loadState) failure.loadState->set(SyncLoad::loaded);
    }
  } catch (...) {
    error = std::current_exception();
  }
  const bool cancelled = co_await engine::isCurrentTaskCancelled();
  if (cancelled || engine::isCancellation(error)) co_return;
  appStateLog().error(std::string(failure.logLabel) +
                      " watch failed: " + engine::errorDescription(error));
  if (failure.loadState) failure.loadState->set(SyncLoad::failed);
  // While start-up runs, or after its load failed, the load's own toast speaks for the store.
  if (failure.toast && !startingUp_ && !storeLoadFailed.get()) showToast(failure.toast);
}

}  // namespace dz::state
