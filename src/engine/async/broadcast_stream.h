#pragma once
// BroadcastStream<T>: one sender, many subscribers, each with its own unbounded AsyncStream.
//
// send() delivers an element to every current subscriber; nothing is kept for subscribers that
// join later, and a slow subscriber receives every element later, in order. A subscription ends
// when its stream terminates (its consumer stops iterating, is cancelled or drops the stream):
// the subscriber is then removed and costs nothing more. Destroying the BroadcastStream finishes
// every subscriber's stream.
//
// Thread-safe: send, subscribe and the end of subscriptions may happen on any threads at once.
#include "engine/async/async_stream.h"
#include "engine/async/mutex.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dz::engine {

template <typename T>
class BroadcastStream {
 public:
  BroadcastStream() : shared_(std::make_shared<Shared>()) {}
  BroadcastStream(const BroadcastStream&) = delete;
  BroadcastStream& operator=(const BroadcastStream&) = delete;

  // A new subscription. Its first element is `initial` when given; then every element sent
  // from now on.
  AsyncStream<T> subscribe(std::optional<T> initial = std::nullopt) {
    auto [stream, continuation] = AsyncStream<T>::make();
    if (initial) continuation.yield(std::move(*initial));
    auto listener = std::make_shared<Listener>(continuation);
    shared_->listeners.withLock([&](auto& set) { set.insert(listener); });
    continuation.setOnTermination(
        [weakShared = std::weak_ptr<Shared>(shared_), weakListener = std::weak_ptr<Listener>(listener)] {
          auto shared = weakShared.lock();
          auto listener = weakListener.lock();
          if (shared && listener) shared->remove(listener);
        });
    return std::move(stream);
  }

  // Delivers `element` to every current subscriber.
  void send(const T& element) {
    // The yields run outside the lock, so a subscription may end (and take the lock) meanwhile.
    auto listeners = shared_->listeners.withLock(
        [](auto& set) { return std::vector<std::shared_ptr<Listener>>(set.begin(), set.end()); });
    for (const auto& listener : listeners) listener->continuation.yield(element);
  }

  // The number of current subscribers.
  std::size_t subscriberCount() const {
    return shared_->listeners.withLock([](auto& set) { return set.size(); });
  }

 private:
  // One subscriber: the feeding end of its stream. Compared and hashed by identity.
  struct Listener {
    explicit Listener(typename AsyncStream<T>::Continuation c) : continuation(std::move(c)) {}
    typename AsyncStream<T>::Continuation continuation;
  };

  struct Shared {
    mutable Mutex<std::unordered_set<std::shared_ptr<Listener>>> listeners;

    // The caller keeps `listener` alive, so it is destroyed outside the lock.
    void remove(const std::shared_ptr<Listener>& listener) {
      listeners.withLock([&](auto& set) { set.erase(listener); });
    }
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace dz::engine
