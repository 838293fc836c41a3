#pragma once
// AsyncSemaphore<Item>: a fair asynchronous semaphore that hands out items (connections, say).
//
// acquire(n) returns a SemaphoreGrant holding exactly n items. Service is strictly first come,
// first served: a caller that asks for several items collects them one by one as they come
// back, and every caller behind it waits, even one that wants fewer items than are free. Free
// items are handed out oldest-returned first.
//
// Thread-safe: acquire and release may be called from any thread or task at the same time.
// Destroying the semaphore ends the waits of callers still waiting, with CancellationError;
// grants may outlive it.
#include "engine/async/cancellation.h"
#include "engine/async/fatal_error.h"
#include "engine/async/resumption.h"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace dz::engine {

template <typename Item>
class AsyncSemaphore;

namespace detail {

// A fixed-capacity first-in-first-out buffer; its storage is allocated once.
template <typename Item>
class RingBuffer {
 public:
  explicit RingBuffer(std::size_t capacity) : storage_(capacity) {}

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  void pushBack(Item item) {
    if (size_ == storage_.size()) fatalError("AsyncSemaphore: more items given back than it holds");
    storage_[(head_ + size_) % storage_.size()].emplace(std::move(item));
    ++size_;
  }

  // Must not be called when empty.
  Item popFront() {
    auto& slot = storage_[head_];
    Item item = std::move(*slot);
    slot.reset();
    head_ = (head_ + 1) % storage_.size();
    --size_;
    return item;
  }

 private:
  std::vector<std::optional<Item>> storage_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

template <typename Item>
struct SemaphoreCore {
  // One waiting caller. Linked into the waiter list while active; owned by its caller's
  // cancellation box.
  struct WaitNode {
    explicit WaitNode(int requested, Resumption<> resume)
        : requestedItems(requested), continuation(std::move(resume)) {}
    int requestedItems;
    int acquiredItems = 0;
    std::vector<Item> itemsBuffer;
    Resumption<> continuation;
    bool isActive = true;
    WaitNode* prev = nullptr;
    WaitNode* next = nullptr;
  };

  // Meets a caller's suspension and its cancellation, whichever comes first. Locked before the
  // state lock when both are held.
  struct CancellationBox {
    struct NotRegistered {};
    struct Cancelled {};
    std::mutex lock;
    std::variant<NotRegistered, std::shared_ptr<WaitNode>, Cancelled> slot;
  };

  explicit SemaphoreCore(std::vector<Item> items)
      : count(static_cast<int>(items.size())), available(items.size()) {
    for (auto& item : items) available.pushBack(std::move(item));
  }

  const int count;
  std::mutex lock;  // guards everything below
  RingBuffer<Item> available;
  WaitNode* firstWaiter = nullptr;
  WaitNode* lastWaiter = nullptr;
  bool closed = false;  // the semaphore object is gone: nobody waits any more

  // Registers a suspended caller asking for `requested` items, unless it was already cancelled.
  void enqueue(CancellationBox& box, int requested, Resumption<> resume) {
    std::lock_guard<std::mutex> boxGuard(box.lock);
    if (std::holds_alternative<typename CancellationBox::Cancelled>(box.slot)) {
      resume.resume();
      return;
    }
    auto node = std::make_shared<WaitNode>(requested, std::move(resume));
    {
      std::lock_guard<std::mutex> guard(lock);
      node->prev = lastWaiter;
      if (lastWaiter) lastWaiter->next = node.get();
      else firstWaiter = node.get();
      lastWaiter = node.get();
      while (node->acquiredItems < requested && !available.empty()) {
        give(*node, available.popFront());
      }
      if (node->acquiredItems == requested || closed) complete(*node);
    }
    box.slot = std::move(node);
  }

  // The caller's task was cancelled: whatever its node holds goes back to the others.
  void cancel(CancellationBox& box) {
    std::lock_guard<std::mutex> boxGuard(box.lock);
    if (auto* node = std::get_if<std::shared_ptr<WaitNode>>(&box.slot)) {
      std::lock_guard<std::mutex> guard(lock);
      auto items = takeItems(**node);
      complete(**node);
      releaseLocked(std::move(items));
    }
    box.slot = typename CancellationBox::Cancelled{};
  }

  // After the caller was resumed: its items when it got all it asked for. Otherwise the items
  // it holds go back and nothing is returned (the caller fails with CancellationError).
  std::optional<std::vector<Item>> collect(CancellationBox& box) {
    std::vector<Item> items;
    int requested = 0;
    {
      std::lock_guard<std::mutex> boxGuard(box.lock);
      auto* node = std::get_if<std::shared_ptr<WaitNode>>(&box.slot);
      if (!node) return std::nullopt;
      std::lock_guard<std::mutex> guard(lock);
      requested = (*node)->requestedItems;
      items = takeItems(**node);
    }
    if (static_cast<int>(items.size()) == requested) return items;
    release(std::move(items));
    return std::nullopt;
  }

  void release(std::vector<Item> items) {
    std::lock_guard<std::mutex> guard(lock);
    releaseLocked(std::move(items));
  }

  // Ends every wait; the callers fail with CancellationError and give back what they hold.
  void close() {
    std::lock_guard<std::mutex> guard(lock);
    closed = true;
    while (firstWaiter) complete(*firstWaiter);
  }

 private:
  // Each item goes to the first waiter if there is one, else to the tail of `available`. The
  // last item of the list is given back first.
  void releaseLocked(std::vector<Item> items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (firstWaiter) {
        give(*firstWaiter, std::move(*it));
        if (firstWaiter->acquiredItems == firstWaiter->requestedItems) complete(*firstWaiter);
      } else {
        available.pushBack(std::move(*it));
      }
    }
  }

  void give(WaitNode& node, Item item) {
    if (!node.isActive || node.acquiredItems >= node.requestedItems) {
      fatalError("AsyncSemaphore: item handed to a waiter that no longer needs it");
    }
    if (node.itemsBuffer.empty()) node.itemsBuffer.reserve(node.requestedItems);
    node.itemsBuffer.push_back(std::move(item));
    ++node.acquiredItems;
  }

  std::vector<Item> takeItems(WaitNode& node) {
    node.acquiredItems = 0;
    return std::exchange(node.itemsBuffer, {});
  }

  // Unlinks an active node and resumes its caller; nothing happens for an inactive one.
  void complete(WaitNode& node) {
    if (!node.isActive) return;
    if (node.prev) node.prev->next = node.next;
    else firstWaiter = node.next;
    if (node.next) node.next->prev = node.prev;
    else lastWaiter = node.prev;
    node.prev = node.next = nullptr;
    node.isActive = false;
    node.continuation.resume();
  }
};

}  // namespace detail

// Items acquired from an AsyncSemaphore. Move-only; gives its items back when destroyed, unless
// they were given back through AsyncSemaphore::release first.
template <typename Item>
class SemaphoreGrant {
 public:
  SemaphoreGrant(SemaphoreGrant&&) noexcept = default;
  SemaphoreGrant& operator=(SemaphoreGrant&& other) noexcept {
    if (this != &other) {
      giveBack();
      semaphore_ = std::move(other.semaphore_);
      items_ = std::move(other.items_);
    }
    return *this;
  }
  SemaphoreGrant(const SemaphoreGrant&) = delete;
  SemaphoreGrant& operator=(const SemaphoreGrant&) = delete;
  ~SemaphoreGrant() { giveBack(); }

  // Exactly as many items as were asked for, in the order they were handed out.
  std::vector<Item>& acquiredItems() { return items_; }
  const std::vector<Item>& acquiredItems() const { return items_; }

 private:
  friend class AsyncSemaphore<Item>;

  SemaphoreGrant(std::shared_ptr<detail::SemaphoreCore<Item>> semaphore, std::vector<Item> items)
      : semaphore_(std::move(semaphore)), items_(std::move(items)) {}

  void giveBack() {
    if (auto semaphore = std::exchange(semaphore_, nullptr)) semaphore->release(std::move(items_));
  }

  std::shared_ptr<detail::SemaphoreCore<Item>> semaphore_;
  std::vector<Item> items_;
};

template <typename Item>
class AsyncSemaphore {
 public:
  // A semaphore over `items`, all free, handed out in the given order.
  explicit AsyncSemaphore(std::vector<Item> items)
      : core_(std::make_shared<detail::SemaphoreCore<Item>>(std::move(items))) {}

  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  ~AsyncSemaphore() { core_->close(); }

  // The number of items; also the most one caller may ask for.
  int count() const { return core_->count; }

  // Waits until `count` items are held for the caller and returns them. Fails with
  // CancellationError, without keeping any item, when the calling task is cancelled before or
  // during the wait (also when the items had arrived but the caller had not yet taken them).
  // A count below 1 or above count() is a programming error and stops the program.
  boost::asio::awaitable<SemaphoreGrant<Item>> acquire(int count) { return acquire(core_, count); }

  // Gives the grant's items back: each goes to the first waiter, or becomes free.
  void release(SemaphoreGrant<Item> grant) { grant.giveBack(); }

 private:
  using Core = detail::SemaphoreCore<Item>;

  static boost::asio::awaitable<SemaphoreGrant<Item>> acquire(std::shared_ptr<Core> core,
                                                              int count) {
    if (count < 1 || count > core->count) {
      fatalError("AsyncSemaphore: acquire count out of range");
    }
    auto cancellation = co_await boost::asio::this_coro::cancellation_state;
    if (detail::isCancelRequest(cancellation.cancelled())) throw CancellationError();

    auto box = std::make_shared<typename Core::CancellationBox>();
    // Named, not a temporary: see the note on initiations in resumption.h.
    auto suspend = [core, box, count](auto handler) {
      auto slot = boost::asio::get_associated_cancellation_slot(handler);
      if (slot.is_connected()) {
        slot.assign([core, box](boost::asio::cancellation_type type) {
          if (detail::isCancelRequest(type)) core->cancel(*box);
        });
      }
      core->enqueue(*box, count, detail::Resumption<>(std::move(handler)));
    };
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void()>(
        std::move(suspend), boost::asio::use_awaitable);
    auto items = core->collect(*box);
    if (!items) throw CancellationError();
    co_return SemaphoreGrant<Item>(std::move(core), std::move(*items));
  }

  std::shared_ptr<Core> core_;
};

}  // namespace dz::engine
