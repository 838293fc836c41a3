#pragma once
// The background work of a watched query (Queries::watch): it keeps a consumer up to date with
// the result of one SELECT, running the query when the watch starts and again whenever a table
// the query reads has changed.
//
// The task first finds the tables the query reads (watched_tables.h), then loops: wait for a
// trigger, run the query on a read lease, send the whole result, sleep for the throttle. The
// first run starts at once; every change to a watched table that arrives during a run or its
// sleep is merged into one further run right after the sleep, so runs are at least the
// throttle apart and a burst of writes costs one run, not one per write. Changes to other
// tables never cause a run. The set of watched tables is fixed when the watch starts.
//
// The task holds its database only weakly, between runs as well: once the database is gone it
// ends the results without error. Its first failure (the plan or table lookup, a query run, a
// closed database) ends the results with that error; nothing is retried. Cancelling the task
// ends the results without error.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/async/task_handle.h"
#include "engine/db/sql_parameters.h"
#include "engine/db/table_updates.h"

namespace dz::engine {

class Queries;

// What a watch uses of the database it watches.
struct WatchHost {
  // Held weakly: a watch never keeps its database alive.
  std::weak_ptr<Queries> database;
  // A new subscription to the sets of tables that the database's write leases change.
  std::function<AsyncStream<TableNames>()> tableUpdates;
};

// One watch, apart from the type of its rows.
struct WatchedQuery {
  std::string sql;
  SqlParameters parameters;
  std::chrono::duration<double> throttle;
  // Runs the query once on a read lease of the database and sends the mapped rows as one
  // result; false when nobody consumes the results any more.
  std::function<boost::asio::awaitable<bool>(Queries&)> runAndSend;
  // Ends the results, with `error` unless it is null. Called once, when the task ends, on its
  // strand. An error comes with the only reference to it (whatever resumed the task with it has
  // let go): pass it on by moving it, so that its reader is the last to hold it.
  std::function<void(std::exception_ptr error)> finish;
};

// Starts the task of `query` on a strand of `executor` and returns its handle; cancel it to
// stop the watch. Reads nothing before the task runs.
TaskHandle<void> startWatchedQuery(const boost::asio::any_io_executor& executor, WatchHost host,
                                   WatchedQuery query);

}  // namespace dz::engine
