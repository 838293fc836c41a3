#pragma once
// CommerceStoreError: the failures the commerce store detects itself (SQLite and engine failures
// reach callers as the engine's own error instead).
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace dz::store {

class CommerceStoreError : public std::runtime_error {
 public:
  enum class Code {
    // No location id was given, so the store cannot tie a product's stock to a location. The
    // application asks the rep to wait until the stock locations have synced and try again.
    missingBoundLocation,
  };

  explicit CommerceStoreError(Code code);

  static CommerceStoreError missingBoundLocation() {
    return CommerceStoreError(Code::missingBoundLocation);
  }

  Code code() const noexcept { return code_; }

  // Errors are equal when their codes are.
  friend bool operator==(const CommerceStoreError& a, const CommerceStoreError& b) {
    return a.code_ == b.code_;
  }

 private:
  Code code_;
};

}  // namespace dz::store

template <>
struct std::hash<dz::store::CommerceStoreError> {
  std::size_t operator()(const dz::store::CommerceStoreError& error) const noexcept {
    return std::hash<int>()(static_cast<int>(error.code()));
  }
};
