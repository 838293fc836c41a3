#pragma once
// Small pieces every app state action shares: its failure log line and the ids it makes.
#include <chrono>
#include <exception>
#include <string>

#include "engine/db/darireru_error.h"
#include "model/identifiers.h"
#include "state/app_state.h"

namespace dz::state {

// Logs "<operation> failed: <error>" at error level through the "AppState" logger; by default
// the error being handled.
inline void logActionFailure(const std::string& operation,
                             const std::exception_ptr& error = std::current_exception()) {
  appStateLog().error(operation + " failed: " + engine::errorDescription(error));
}

// A new UUIDv7 text for a row the state makes, stamped with the state's clock.
inline std::string newRowId(const AppState& state) {
  return model::uuidV7String(std::chrono::system_clock::time_point(state.now().time_since_epoch()));
}

}  // namespace dz::state
