#pragma once
// Stops the program on a programming error of the caller (a misuse that no caller can handle):
// writes the message and a line break to stderr and aborts.
#include <string_view>

namespace dz::engine {

[[noreturn]] void stopOnProgrammingError(std::string_view message);

}  // namespace dz::engine
