#pragma once
// The application's main executor: runs functions in the event loop of the Qt GUI thread.
//
// QtMainContext is the Asio execution context of the GUI thread and QtMainExecutor its
// executor, so co_spawn, timers, strands and the engine's primitives work on it: a coroutine
// spawned on it runs on the GUI thread and resumes there after every wait. Functions are always
// queued (never run inline), in the order they were submitted, and run only while the thread's
// event loop runs. They must not throw.
//
// Thread-safety: functions may be submitted from any thread. Create and destroy the context on
// the GUI thread, after the QCoreApplication exists; functions still queued when it is
// destroyed are dropped without running.
#include <boost/asio/execution/blocking.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>

#include <QEvent>
#include <QObject>

#include <memory>
#include <type_traits>
#include <utility>

namespace dz::platform {

class QtMainExecutor;

namespace detail {

// An event that carries a function to run on the receiver's thread.
class FunctionEvent : public QEvent {
 public:
  static QEvent::Type eventType();
  FunctionEvent() : QEvent(eventType()) {}
  virtual void run() = 0;
};

template <typename Function>
class FunctionEventFor final : public FunctionEvent {
 public:
  explicit FunctionEventFor(Function function) : function_(std::move(function)) {}
  void run() override { std::move(function_)(); }

 private:
  Function function_;
};

}  // namespace detail

class QtMainContext : public boost::asio::execution_context {
 public:
  QtMainContext();
  ~QtMainContext();
  QtMainContext(const QtMainContext&) = delete;
  QtMainContext& operator=(const QtMainContext&) = delete;

  QtMainExecutor get_executor() noexcept;

  // Queues `function` to run on the GUI thread.
  template <typename Function>
  void post(Function&& function) {
    postEvent(std::make_unique<detail::FunctionEventFor<std::decay_t<Function>>>(
        std::forward<Function>(function)));
  }

 private:
  void postEvent(std::unique_ptr<detail::FunctionEvent> event);

  std::unique_ptr<QObject> receiver_;
};

class QtMainExecutor {
 public:
  explicit QtMainExecutor(QtMainContext& context) noexcept : context_(&context) {}

  // Queues `function` on the GUI thread; never runs it inline.
  template <typename Function>
  void execute(Function&& function) const {
    context_->post(std::forward<Function>(function));
  }

  boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept {
    return *context_;
  }

  static constexpr boost::asio::execution::blocking_t query(
      boost::asio::execution::blocking_t) noexcept {
    return boost::asio::execution::blocking.never;
  }

  QtMainExecutor require(boost::asio::execution::blocking_t::never_t) const noexcept {
    return *this;
  }

  friend bool operator==(const QtMainExecutor& a, const QtMainExecutor& b) noexcept {
    return a.context_ == b.context_;
  }
  friend bool operator!=(const QtMainExecutor& a, const QtMainExecutor& b) noexcept {
    return !(a == b);
  }

 private:
  QtMainContext* context_;
};

inline QtMainExecutor QtMainContext::get_executor() noexcept { return QtMainExecutor(*this); }

}  // namespace dz::platform
