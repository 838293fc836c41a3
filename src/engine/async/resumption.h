#pragma once
// Resumption<Args...>: the parked completion handler of a suspended coroutine.
//
// The primitives of this folder suspend a coroutine by keeping its handler here. Resuming posts
// the handler, with its arguments, to the handler's own executor: the waiting coroutine never
// runs inline in the thread that resumes it, so resuming while holding a lock is safe. While
// parked, the handler counts as outstanding work of its executor (an io_context does not run
// out of work while a coroutine waits on one of these primitives).
//
// A parked handler belongs to the primitive's state, not to the execution context: destroying the
// context neither resumes nor destroys it. The waiting coroutine goes when the primitive resumes
// it, which must happen while the context still exists, or when the primitive's state is
// destroyed.
//
// Not thread-safe by itself: the owner guards it (usually with the lock of the state it waits on).
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>

#include <memory>
#include <type_traits>
#include <utility>

namespace dz::engine::detail {

// Note on initiations: the primitives pass their initiation lambdas to async_initiate as named
// locals, never as temporaries inside the co_await expression. GCC 12 destroys temporaries of
// a co_await full-expression twice, which freed captured state while it was still in use.

template <typename... Args>
class Resumption {
 public:
  Resumption() = default;

  template <typename Handler>
  explicit Resumption(Handler&& handler)
      : impl_(std::make_unique<Impl<std::decay_t<Handler>>>(std::forward<Handler>(handler))) {}

  Resumption(Resumption&&) noexcept = default;
  Resumption& operator=(Resumption&&) noexcept = default;

  explicit operator bool() const noexcept { return impl_ != nullptr; }

  // Schedules the handler with `args` on its executor and empties this object. Must not be
  // called on an empty Resumption.
  void resume(Args... args) {
    auto impl = std::move(impl_);
    impl->post(std::move(args)...);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void post(Args&&... args) = 0;
  };

  template <typename Handler>
  struct Impl final : Base {
    explicit Impl(Handler&& h)
        : handler(std::move(h)),
          executor(boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                       boost::asio::execution::outstanding_work.tracked)) {}

    void post(Args&&... args) override {
      boost::asio::post(executor, [h = std::move(handler), ... values = std::move(args)]() mutable {
        std::move(h)(std::move(values)...);
      });
    }

    Handler handler;
    std::decay_t<decltype(boost::asio::prefer(
        boost::asio::get_associated_executor(std::declval<Handler&>()),
        boost::asio::execution::outstanding_work.tracked))>
        executor;
  };

  std::unique_ptr<Base> impl_;
};

}  // namespace dz::engine::detail
