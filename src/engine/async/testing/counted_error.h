#pragma once
// CountedError: an exception that counts its living objects, so that a test can tell when the
// last reference to a thrown error (an exception_ptr, say) has been let go: the count falls to
// zero only then, on the thread that let go last.
//
// Test-only. The count may be read from any thread.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>

namespace dz::engine::testing {

class CountedError : public std::runtime_error {
 public:
  // How many CountedError objects sharing one counter are alive.
  using Counter = std::shared_ptr<std::atomic<int>>;

  explicit CountedError(Counter living) : std::runtime_error("counted"), living_(std::move(living)) {
    ++*living_;
  }
  CountedError(const CountedError& other) : std::runtime_error(other), living_(other.living_) {
    ++*living_;
  }
  CountedError& operator=(const CountedError&) = delete;
  ~CountedError() override { --*living_; }

 private:
  Counter living_;
};

}  // namespace dz::engine::testing
