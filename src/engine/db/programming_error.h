#pragma once
// Stops the program on a programming error of the caller: the engine's fatalError under the
// name the database code has used for it.
#include <string_view>

#include "engine/async/fatal_error.h"

namespace dz::engine {

[[noreturn]] inline void stopOnProgrammingError(std::string_view message) { fatalError(message); }

}  // namespace dz::engine
