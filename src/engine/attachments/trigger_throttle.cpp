#include "engine/attachments/trigger_throttle.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio/this_coro.hpp>

#include "engine/async/merge_item_sequence.h"
#include "engine/async/sleep.h"

namespace dz::engine {

SleepFunction steadySleep() {
  return [](std::chrono::steady_clock::duration duration) { return sleep(duration); };
}

std::chrono::steady_clock::duration durationOfSeconds(double seconds, const char* what) {
  using Seconds = std::chrono::duration<double>;
  const double limit =
      std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::duration::max()).count();
  if (!std::isfinite(seconds) || seconds < 0 || seconds >= limit) {
    throw std::invalid_argument(std::string(what) +
                                " must be a finite, non-negative number of seconds");
  }
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}

boost::asio::awaitable<void> throttleLatest(TriggerStream triggers,
                                            std::chrono::steady_clock::duration interval,
                                            SleepFunction sleep, TriggerStream::Continuation out) {
  // The merge sequence keeps reading triggers while this loop sleeps and folds them into one
  // pending signal, which the next next() returns at once: that is the trailing value.
  auto signals = MergeItemSequence<TriggerStream>(std::move(triggers))
                     .makeIterator(co_await boost::asio::this_coro::executor);
  for (;;) {
    const bool signal = co_await signals.next();
    if (!signal) break;
    if (out.yield(Trigger{}) == YieldResult::terminated) break;
    co_await sleep(interval);
  }
}

}  // namespace dz::engine
