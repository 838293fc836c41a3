#pragma once
// Runs app-state work whose answer a view-model shows, without tying the work to the view.
//
// spawnGuarded starts `work` on `executor` (the main executor) and, when it ends, hands its
// result (or its error) to the view-model only while the view-model still exists. The work itself
// always runs to its end: closing a screen never cancels a commit, an enrolment or a save; only
// the write to the gone view is dropped. Never captures a raw `this` past the view's life.
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>

namespace dz::ui {

template <typename T, typename OnResult>
void spawnGuarded(const boost::asio::any_io_executor& executor, QObject* owner,
                  boost::asio::awaitable<T> work, OnResult onResult,
                  std::function<void(std::exception_ptr)> onError = {}) {
  QPointer<QObject> guard(owner);
  if constexpr (std::is_void_v<T>) {
    boost::asio::co_spawn(executor, std::move(work),
                          [guard, onResult = std::move(onResult),
                           onError = std::move(onError)](std::exception_ptr error) mutable {
                            if (guard.isNull()) return;
                            if (error) {
                              if (onError) onError(error);
                              return;
                            }
                            onResult();
                          });
  } else {
    boost::asio::co_spawn(executor, std::move(work),
                          [guard, onResult = std::move(onResult),
                           onError = std::move(onError)](std::exception_ptr error, T value) mutable {
                            if (guard.isNull()) return;
                            if (error) {
                              if (onError) onError(error);
                              return;
                            }
                            onResult(std::move(value));
                          });
  }
}

}  // namespace dz::ui
