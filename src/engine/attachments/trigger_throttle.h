#pragma once
// The latest-value throttle of the attachment syncing service, and the clock it waits on.
//
// Triggers are empty signals sent from any task into an unbounded stream, so none is lost while
// the throttle is busy. The throttle passes the first trigger after a quiet interval on at
// once, then merges every trigger of the following interval into one, which it passes on at the
// end of the interval (and which starts a new interval). A burst after a quiet spell therefore
// yields exactly two signals: one at once, one when the interval ends.
#include <chrono>
#include <functional>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"

namespace dz::engine {

// An empty trigger value.
struct Trigger {};
using TriggerStream = AsyncStream<Trigger>;

// Waits for a duration; throws CancellationError when the waiting task is cancelled. The
// engine's sleep() in production; tests pass a clock of their own.
using SleepFunction = std::function<boost::asio::awaitable<void>(std::chrono::steady_clock::duration)>;

// The engine's sleep() on the monotonic clock.
SleepFunction steadySleep();

// A duration of `seconds`; throws std::invalid_argument naming `what` unless `seconds` is
// finite, not negative and fits the clock's range.
std::chrono::steady_clock::duration durationOfSeconds(double seconds, const char* what);

// Runs the throttle until `triggers` ends, `out`'s consumer has gone or the calling task is
// cancelled (a cancelled wait throws CancellationError). Waits through `sleep`.
boost::asio::awaitable<void> throttleLatest(TriggerStream triggers,
                                            std::chrono::steady_clock::duration interval,
                                            SleepFunction sleep, TriggerStream::Continuation out);

}  // namespace dz::engine
