/*
 * Passes the length explicitly, because a string_view need not be null-terminated, then aborts.
 */
#include "engine/async/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace dz::engine {

void fatalError(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace dz::engine
