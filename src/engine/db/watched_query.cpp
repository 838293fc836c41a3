#include "engine/db/watched_query.h"

#include <optional>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/cancellation.h"
#include "engine/async/merge_item_sequence.h"
#include "engine/async/sleep.h"
#include "engine/db/query_interface.h"
#include "engine/db/watch_triggers.h"
#include "engine/db/watched_tables.h"

namespace dz::engine {

namespace {

// Resolves the watched tables and subscribes to the table updates; nullopt when the database
// is gone. The subscription starts before the first run, so no change after it is missed.
boost::asio::awaitable<std::optional<WatchTriggers>> subscribe(const WatchHost& host,
                                                               const WatchedQuery& query) {
  auto database = host.database.lock();
  if (!database) co_return std::nullopt;
  TableNames tables = co_await resolveWatchedTables(*database, query.sql, query.parameters);
  co_return WatchTriggers(host.tableUpdates(), std::move(tables));
}

boost::asio::awaitable<void> runLoop(const WatchHost& host, const WatchedQuery& query) {
  std::optional<WatchTriggers> upstream = co_await subscribe(host, query);
  if (!upstream) co_return;
  const auto executor = co_await boost::asio::this_coro::executor;
  // Initialised in place: the iterator must not be moved.
  auto triggers = MergeItemSequence<WatchTriggers>(std::move(*upstream)).makeIterator(executor);
  const auto pause = std::chrono::duration_cast<std::chrono::steady_clock::duration>(query.throttle);
  for (;;) {
    const bool triggered = co_await triggers.next();
    if (!triggered) co_return;
    co_await throwIfCancelled();
    auto database = host.database.lock();
    if (!database) co_return;
    const bool consumed = co_await query.runAndSend(*database);
    database.reset();
    if (!consumed) co_return;
    co_await sleep(pause);
  }
}

boost::asio::awaitable<void> runWatchedQuery(WatchHost host, WatchedQuery query) {
  std::exception_ptr failure;
  try {
    co_await runLoop(host, query);
  } catch (...) {
    failure = std::current_exception();
  }
  // A watch that was stopped has nothing to report.
  if (isCancellation(failure)) failure = nullptr;
  if (failure) {
    // The error arrived as an argument of the handler that resumed this coroutine, and that
    // handler keeps its own reference to it until it returns, after this coroutine next
    // suspends. Handed on from inside it, the reader could let go of the error first and leave
    // its destruction to that handler's thread, unordered with the reader's reads of it. A turn
    // of the task's strand lets the handler return first; the reader then holds the only
    // reference.
    const auto strand = co_await boost::asio::this_coro::executor;
    co_await boost::asio::post(strand, boost::asio::use_awaitable);
  }
  query.finish(std::move(failure));
}

}  // namespace

TaskHandle<void> startWatchedQuery(const boost::asio::any_io_executor& executor, WatchHost host,
                                   WatchedQuery query) {
  return spawnTask(executor, runWatchedQuery(std::move(host), std::move(query)));
}

}  // namespace dz::engine
