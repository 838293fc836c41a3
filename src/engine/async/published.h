#pragma once
// Published<T>: a value that tells its observers about every assignment, for the state objects
// views observe (AppState, PrinterManager). Read, written and observed on the main executor;
// not thread-safe.
#include <cstdint>
#include <functional>
#include <utility>

#include <boost/signals2/signal.hpp>

namespace dz::engine {

template <typename T>
class Published {
 public:
  explicit Published(T initial = T{}) : value_(std::move(initial)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }
  // Counts the assignments: a cache of something made from the value is current while the
  // version it was made at is.
  std::uint64_t version() const { return version_; }

  // Stores `value` and notifies every observer, even when it equals the old value.
  void set(T value) {
    value_ = std::move(value);
    ++version_;
    changed_(value_);
  }

  // Changes the value in place with `edit(T&)` and notifies every observer: no copy of the
  // value, for large values edited a little at a time.
  template <typename Edit>
  void edit(Edit&& edit) {
    std::forward<Edit>(edit)(value_);
    ++version_;
    changed_(value_);
  }

  // Calls `observer` with the new value after every assignment until the connection is
  // disconnected (a scoped_connection does that when it goes).
  boost::signals2::connection observe(std::function<void(const T&)> observer) const {
    return changed_.connect(std::move(observer));
  }

 private:
  T value_;
  std::uint64_t version_ = 0;
  mutable boost::signals2::signal<void(const T&)> changed_;
};

}  // namespace dz::engine
