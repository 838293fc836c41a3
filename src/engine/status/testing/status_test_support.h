#pragma once
// Helpers for the sync status tests. Test-only; not part of dz_engine_status's interface.
#include <exception>
#include <string>

namespace dz::engine::testing_support {

// The what() text of the std::exception that `error` holds.
inline std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace dz::engine::testing_support
