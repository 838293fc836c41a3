#pragma once
// Stops the program on a programming error: the message goes to stderr, then the process aborts.
// Used where continuing would corrupt shared state (a second consumer of a single-consumer
// sequence, an out-of-range request), never for conditions a caller can handle.
#include <string_view>

namespace dz::engine {

[[noreturn]] void fatalError(std::string_view message);

}  // namespace dz::engine
