#include "engine/db/watched_query.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/async/run_blocking.h"
#include "engine/async/sleep.h"
#include "engine/async/testing/counted_error.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/db/testing/pool_test_support.h"
#include "engine/db/watch_triggers.h"
#include "engine/db/watched_tables.h"
#include "testing/wait_limit.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using testing_support::DatabaseTest;
using testing_support::itemsSchemaWith;
using testing_support::kClosedMessage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::chrono::duration<double> kNoThrottle{0};

std::int64_t firstInt(const SqlCursor& cursor) { return cursor.getInt64(0); }

// The next element of `stream`, or the error the stream ended with, as a value.
template <typename T>
boost::asio::awaitable<std::pair<std::optional<T>, std::exception_ptr>> nextOrError(
    AsyncStream<T>& stream) {
  try {
    co_return std::make_pair(co_await stream.next(), std::exception_ptr());
  } catch (...) {
    co_return std::make_pair(std::optional<T>(), std::current_exception());
  }
}

// The next element of `stream`, or a test failure instead of a hang when none comes within
// ten seconds.
template <typename T>
boost::asio::awaitable<std::optional<T>> nextOf(AsyncStream<T>& stream) {
  using namespace boost::asio::experimental::awaitable_operators;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 10s);
  // `||` waits for the first operation that succeeds, so the stream's error travels as a value.
  auto outcome = co_await (nextOrError(stream) || timer.async_wait(boost::asio::use_awaitable));
  if (outcome.index() == 1) throw std::runtime_error("no result within ten seconds");
  auto [element, error] = std::get<0>(std::move(outcome));
  if (error) std::rethrow_exception(error);
  co_return std::move(element);
}

TEST(WatchedQuery, RootPagesAreThoseOfCursorsOpenedOnTheMainDatabase) {
  const std::vector<ExplainQueryResult> plan = {
      {"0", "Init", 0, 9, 0},
      {"1", "OpenRead", 0, 7, 0},       // a table of the main database
      {"2", "OpenRead", 1, 12, 0},      // an index of it
      {"3", "OpenRead", 2, 4, 1},       // the temp database
      {"4", "OpenWrite", 3, 5, 0},
      {"5", "OpenRead", 4, 0, 0},       // no root page
      {"6", "OpenEphemeral", 5, 8, 0},  // not a stored table
      {"7", "OpenRead", 6, 7, 0},       // the same table again
  };
  EXPECT_THAT(watchedRootPages(plan), ElementsAre(7, 12, 5, 7));
}

TEST(WatchedQuery, TriggersStartAtOnceThenFollowOnlyChangesOfWatchedTables) {
  TestMainExecutor main;
  auto [updates, publish] = AsyncStream<TableNames>::make();
  WatchTriggers triggers(std::move(updates), {"items", "labels"});
  publish.yield({"notes"});
  publish.yield({"ks_crud", "labels"});
  publish.yield({});
  publish.yield({"items"});
  publish.finish();
  EXPECT_EQ(main.run(triggers.next()), true);  // the first run
  EXPECT_EQ(main.run(triggers.next()), true);  // labels
  EXPECT_EQ(main.run(triggers.next()), true);  // items
  EXPECT_EQ(main.run(triggers.next()), std::nullopt);

  auto [moreUpdates, publishMore] = AsyncStream<TableNames>::make();
  WatchTriggers readsNoTable(std::move(moreUpdates), {});
  publishMore.yield({"items"});
  publishMore.finish();
  EXPECT_EQ(main.run(readsNoTable.next()), true);
  EXPECT_EQ(main.run(readsNoTable.next()), std::nullopt);
}

class WatchedQueryTest : public DatabaseTest {
 protected:
  template <typename T>
  std::optional<T> next(AsyncStream<T>& stream) {
    return run(nextOf(stream));
  }

  void addItem(const std::string& id) {
    run(db->execute("INSERT INTO items (id, name, qty) VALUES (?, 'tea', 1)", {id}));
  }

  std::shared_ptr<DarireruDatabaseImpl> db = open("app.sqlite", itemsSchemaWith("labels"));
};

using Counts = std::vector<std::int64_t>;

TEST_F(WatchedQueryTest, ACountOfTheUploadQueueRerunsOnlyForWritesThatTouchIt) {
  std::atomic<int> runs{0};
  auto countRuns = [&runs](const SqlCursor& cursor) {
    ++runs;
    return cursor.getInt64("n");
  };
  auto results = db->watch(main.executor(),
                           WatchOptions<std::int64_t>("SELECT count(*) AS n FROM ks_crud",
                                                      countRuns, {}, kNoThrottle));
  EXPECT_EQ(next(results), Counts{0});

  // Local-only rows are never queued, so these writes leave the count's table alone.
  for (int i = 0; i < 3; ++i) run(db->execute("INSERT INTO notes (id, body) VALUES (uuid(), 'x')"));
  addItem("a");
  EXPECT_EQ(next(results), Counts{1});
  EXPECT_EQ(runs.load(), 2);

  // Completing uploads changes the queue alone.
  run(db->execute("DELETE FROM ks_crud"));
  EXPECT_EQ(next(results), Counts{0});
  EXPECT_EQ(runs.load(), 3);
}

TEST_F(WatchedQueryTest, AJoinRerunsWhenEitherTableChangesEvenIfTheResultIsTheSame) {
  using Pairs = std::vector<std::string>;
  auto results = db->watch(
      main.executor(),
      "SELECT items.name || ':' || labels.label AS pair FROM items "
      "JOIN labels ON labels.id = items.id ORDER BY items.id",
      [](const SqlCursor& cursor) { return cursor.getString("pair"); });
  EXPECT_EQ(next(results), Pairs{});

  addItem("a");
  EXPECT_EQ(next(results), Pairs{});  // no label yet: an equal result, emitted all the same
  run(db->execute("INSERT INTO labels (id, label) VALUES ('a', 'hot')"));
  EXPECT_EQ(next(results), Pairs{"tea:hot"});
  run(db->execute("UPDATE items SET name = 'mint' WHERE id = 'a'"));
  EXPECT_EQ(next(results), Pairs{"mint:hot"});
}

TEST_F(WatchedQueryTest, ATableReadOnlyThroughAnIndexIsWatched) {
  auto indexed = open("indexed.sqlite",
                      Schema({Table("items", {Column::text("name"), Column::integer("qty")},
                                    {Index::ascending("by_name", "name")})}));
  const std::string sql = "SELECT count(*) FROM items WHERE name = ?";
  const auto plan =
      run(indexed->getAll("EXPLAIN " + sql, {"tea"}, &ExplainQueryResult::fromRow));
  const auto indexPage = run(indexed->get(
      "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'items' "
      "AND name LIKE 'ks_index_%'",
      &firstInt));
  ASSERT_THAT(watchedRootPages(plan), ElementsAre(indexPage));  // the table itself is not opened
  EXPECT_EQ(run(resolveWatchedTables(*indexed, sql, {"tea"})), TableNames{"items"});

  auto results = indexed->watch(main.executor(), sql, {"tea"}, &firstInt);
  EXPECT_EQ(next(results), Counts{0});
  run(indexed->execute("INSERT INTO items (id, name, qty) VALUES ('a', 'tea', 1)"));
  EXPECT_EQ(next(results), Counts{1});
}

TEST_F(WatchedQueryTest, WritesDuringASlowRunCauseExactlyOneFurtherRun) {
  testing::Gate release;
  auto [entered, signalEntered] = AsyncStream<int>::make();
  std::atomic<int> runs{0};
  // The second run holds its read lease until released, with the count it read.
  auto slowSecondRun = [&runs, &release, signal = signalEntered](const SqlCursor& cursor) {
    const int run = ++runs;
    const std::int64_t count = cursor.getInt64(0);
    if (run == 2) {
      signal.yield(run);
      release.wait();
    }
    return count;
  };
  auto results = db->watch(main.executor(), "SELECT count(*) FROM items", slowSecondRun);
  EXPECT_EQ(next(results), Counts{0});

  addItem("first");
  ASSERT_EQ(next(entered), 2);
  for (int i = 0; i < 50; ++i) addItem("burst" + std::to_string(i));
  release.open();

  EXPECT_EQ(next(results), Counts{1});   // the slow run saw the state its lease began with
  EXPECT_EQ(next(results), Counts{51});  // fifty writes, one run
  addItem("last");
  EXPECT_EQ(next(results), Counts{52});  // and nothing in between
  EXPECT_EQ(runs.load(), 4);
}

TEST_F(WatchedQueryTest, ASyntaxErrorEndsTheStreamWithTheErrorOfThePlanAndEmitsNothing) {
  const std::string sql = "SELECT * FROM items WHERE";
  auto results = db->watch(main.executor(), sql, &firstInt);
  try {
    next(results);
    ADD_FAILURE() << "the watch did not fail";
  } catch (const DarireruError& error) {
    ASSERT_TRUE(error.isSqliteError());
    EXPECT_EQ(error.asSqliteError().sql, "EXPLAIN " + sql);
  }
  EXPECT_EQ(next(results), std::nullopt);
}

TEST_F(WatchedQueryTest, AFailedRunEndsTheStreamWithItsError) {
  auto refuseRows = [](const SqlCursor& cursor) {
    if (cursor.getInt64(0) > 0) throw std::runtime_error("mapper refused the row");
    return cursor.getInt64(0);
  };
  auto results = db->watch(main.executor(), "SELECT count(*) FROM items", refuseRows);
  EXPECT_EQ(next(results), Counts{0});
  addItem("a");
  EXPECT_THROW(
      {
        try {
          next(results);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "mapper refused the row");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(next(results), std::nullopt);

  run(db->close());
  auto afterClose = db->watch(main.executor(), "SELECT count(*) FROM items", &firstInt);
  EXPECT_EQ(errorOf(nextOf(afterClose)), kClosedMessage);
}

// The error of a run comes back from the blocking pool through the handler that resumes the
// watch, which holds a reference of its own to it while the watch runs on. The watch hands the
// error on only once that handler has let go: the receiver then holds its only reference, and
// the error goes, on the receiver's thread, when the receiver lets go of it. Otherwise the
// handler's thread could free it while the reader still reads it (with no order between the two
// that a thread checker can see).
TEST_F(WatchedQueryTest, AFailedRunHandsOnTheOnlyReferenceToItsError) {
  boost::asio::thread_pool pool(2);
  struct Case {
    const char* executorName;
    boost::asio::any_io_executor executor;
  };
  for (const Case& c : {Case{"the test thread", main.executor()},
                        Case{"a pool of two threads", pool.get_executor()}}) {
    SCOPED_TRACE(c.executorName);
    auto living = std::make_shared<std::atomic<int>>(0);
    auto runAndSend = [living](Queries&) -> boost::asio::awaitable<bool> {
      auto fail = [living] { throw testing::CountedError(living); };
      co_await runBlocking(std::move(fail));
      co_return true;
    };
    std::optional<bool> goneWithTheReceivedReference;
    auto finish = [living, &goneWithTheReceivedReference](std::exception_ptr error) {
      const bool failed = error != nullptr;
      error = nullptr;
      goneWithTheReceivedReference = failed && living->load() == 0;
    };
    const WatchHost host{db, [database = db.get()] { return database->tableUpdates(); }};
    auto task = startWatchedQuery(
        c.executor, host,
        WatchedQuery{"SELECT count(*) FROM items", {}, kNoThrottle, runAndSend, finish});
    run(task.join());
    EXPECT_EQ(goneWithTheReceivedReference, true);
    EXPECT_EQ(living->load(), 0);
  }
}

TEST_F(WatchedQueryTest, DroppingTheStreamEndsTheWatch) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watchAlive = token;
  {
    auto results = db->watch(main.executor(), "SELECT count(*) FROM items",
                             [token = std::move(token)](const SqlCursor& cursor) {
                               return cursor.getInt64(0);
                             });
    EXPECT_EQ(next(results), Counts{0});
  }
  // The watch's task owns the mapper; it is released when the task has ended.
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
  while (!watchAlive.expired() && std::chrono::steady_clock::now() < deadline) run(sleep(10ms));
  EXPECT_TRUE(watchAlive.expired());
}

TEST_F(WatchedQueryTest, ReleasingTheDatabaseEndsTheStreamWithoutError) {
  auto results = db->watch(main.executor(), "SELECT count(*) FROM items", &firstInt);
  EXPECT_EQ(next(results), Counts{0});
  db.reset();
  EXPECT_EQ(next(results), std::nullopt);
}

}  // namespace
}  // namespace dz::engine
