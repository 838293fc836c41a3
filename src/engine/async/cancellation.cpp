#include "engine/async/cancellation.h"

#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

namespace dz::engine {

const char* CancellationError::what() const noexcept { return "The task was cancelled"; }

namespace {

// nested_ptr() rather than rethrow_nested(): the latter terminates when nothing is nested.
bool nestedIsCancellation(const std::exception& error) noexcept {
  const auto* wrapper = dynamic_cast<const std::nested_exception*>(&error);
  return wrapper != nullptr && isCancellation(wrapper->nested_ptr());
}

}  // namespace

bool isCancellation(std::exception_ptr error) noexcept {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (const boost::system::system_error& e) {
    if (e.code() == boost::asio::error::operation_aborted) return true;
    return nestedIsCancellation(e);
  } catch (const std::exception& e) {
    return nestedIsCancellation(e);
  } catch (const std::nested_exception& e) {
    // A wrapper that is not a std::exception still carries what it wraps.
    return isCancellation(e.nested_ptr());
  } catch (...) {
  }
  return false;
}

namespace detail {

void requestTermination(boost::asio::cancellation_signal& signal) {
  signal.emit(boost::asio::cancellation_type::terminal);
}

}  // namespace detail

boost::asio::awaitable<bool> isCurrentTaskCancelled() {
  auto state = co_await boost::asio::this_coro::cancellation_state;
  co_return detail::isCancelRequest(state.cancelled());
}

boost::asio::awaitable<void> throwIfCancelled() {
  // Awaited into a variable: GCC 12 miscompiles a co_await used directly as an if condition.
  const bool cancelled = co_await isCurrentTaskCancelled();
  if (cancelled) throw CancellationError();
}

}  // namespace dz::engine
