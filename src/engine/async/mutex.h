#pragma once
// Mutex<T>: a value reachable only while a lock is held.
//
// Thread-safe: any thread may call withLock at any time. Bodies must be short and must never
// suspend or call withLock on the same Mutex again (the lock is not recursive).
#include <mutex>
#include <type_traits>
#include <utility>

namespace dz::engine {

template <typename T>
class Mutex {
 public:
  template <typename... Args>
  explicit Mutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Runs body(value) under the lock and returns its result. The lock is released also when the
  // body throws; the exception passes through to the caller.
  template <typename Body>
  decltype(auto) withLock(Body&& body) {
    std::lock_guard<std::mutex> guard(lock_);
    return std::forward<Body>(body)(value_);
  }

 private:
  std::mutex lock_;
  T value_;
};

}  // namespace dz::engine
