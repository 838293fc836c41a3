// Start-up of the app state. For now it clears the load-failed flag and starts the watch tasks;
// the connector, the clean-ups, reachability and the initial load join it as they are built.
#include "state/app_state.h"

namespace dz::state {

boost::asio::awaitable<void> AppState::start() {
  storeLoadFailed.set(false);
  startWatchTasks();
  co_return;
}

}  // namespace dz::state
