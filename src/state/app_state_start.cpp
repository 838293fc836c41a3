// Start-up of the app state. For now it only clears the load-failed flag; the connector, the
// clean-ups, the watch tasks, reachability and the initial load join it as they are built.
#include "state/app_state.h"

namespace dz::state {

boost::asio::awaitable<void> AppState::start() {
  storeLoadFailed.set(false);
  co_return;
}

}  // namespace dz::state
