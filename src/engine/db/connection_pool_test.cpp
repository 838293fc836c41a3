/*
 * Checks AsyncConnectionPool against real SQLite databases: set-up, connection count, waiting for
 * a free connection, access to all connections at once, cancellation and closing. Coroutines are
 * started with spawnTask on the fixture's main executor, f.run drives that executor until a result
 * or an error arrives, and lease callbacks run on another thread. Tests that must keep a
 * connection busy let the callback signal a stream and then block on a Gate. The test waits for
 * the signal, starts the competing task, polls, and checks what has not happened yet. A gate must
 * be opened before its holder is joined, or the join never ends.
 */
#include "engine/db/connection_pool.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/async/cancellation.h"
#include "engine/async/task_handle.h"
#include "engine/db/connection_context.h"
#include "engine/db/darireru_error.h"
#include "engine/db/testing/pool_test_support.h"
#include "engine/db/raw_sqlite_connection.h"

namespace dz::engine {
namespace {

using testing::ConnectionCounter;
using testing::Gate;
using testing::PoolFixture;

auto text = [](const SqlCursor& cursor) { return cursor.getString(0); };
auto integer = [](const SqlCursor& cursor) { return cursor.getInt64(0); };

// A lease callback that runs one query for a single value.
template <typename Mapper>
auto single(std::string sql, Mapper mapper) {
  // The query text is moved into the closure, so the returned callback owns it and can run after
  // `single` has returned.
  return [sql = std::move(sql), mapper](const NativeConnectionLease& lease) {
    return withLeaseContext(lease,
                            [&](ConnectionContext& context) { return context.get(sql, mapper); });
  };
}

// Returns the caught error so that a test can look at its details. When the action succeeds, the
// failure is recorded without ending the test, and a stand-by error is returned so the caller
// still has a value. Exceptions of other types pass through.
DarireruError expectDarireruError(const std::function<void()>& action) {
  try {
    action();
  } catch (const DarireruError& error) {
    return error;
  }
  ADD_FAILURE() << "no DarireruError";
  return DarireruError::operationFailed(std::nullopt);
}

TEST(ConnectionPool, ANewFileIsSetUpInWalModeWithUserVersionOne) {
  PoolFixture f;
  EXPECT_EQ(f.run(f.pool->write(single("pragma journal_mode", text))), "wal");
  EXPECT_EQ(f.run(f.pool->write(single("pragma user_version", integer))), 1);

  // The set-up pragmas of every connection, read on the writer and on a reader.
  for (bool onWriter : {true, false}) {
    auto pragmas = [](const NativeConnectionLease& lease) {
      return withLeaseContext(lease, [](ConnectionContext& context) {
        return std::vector<std::int64_t>{context.get("pragma busy_timeout", integer),
                                         context.get("pragma cache_size", integer),
                                         context.get("pragma journal_size_limit", integer)};
      });
    };
    // Busy timeout is in milliseconds, so 30000 is 30 s. A negative cache size is in KiB, so
    // -51200 is 50 MiB. The journal limit is in bytes: 6 * 1024 * 1024 = 6291456.
    auto values = onWriter ? f.run(f.pool->write(pragmas)) : f.run(f.pool->read(pragmas));
    EXPECT_EQ(values, (std::vector<std::int64_t>{30000, -51200, 6291456})) << onWriter;
  }
  EXPECT_TRUE(std::filesystem::exists(f.databasePath()));
}

TEST(ConnectionPool, AnExistingUserVersionIsKept) {
  PoolFixture f;
  // The pool opens its file at the first lease, not at construction, so the file can still be
  // prepared here. SQLite creates a missing file but no missing directory.
  std::filesystem::create_directories(std::filesystem::path(f.databasePath()).parent_path());
  {
    auto existing = RawSqliteConnection::open(f.databasePath(),
                                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // 5 differs from the 1 that a new file gets, so a set-up that overwrote the version would
    // show. The enclosing scope ends this connection before the pool opens the file.
    NativeConnectionLease(existing.connection()).execute("pragma user_version = 5");
  }
  EXPECT_EQ(f.run(f.pool->read(single("pragma user_version", integer))), 5);
}

TEST(ConnectionPool, AFileOpensFiveConnectionsAndMemoryOne) {
  ConnectionCounter counter;
  {
    PoolFixture f;
    f.run(f.pool->read(single("SELECT 1", integer)));
    f.run(f.pool->write(single("SELECT 1", integer)));
    // One writer and four readers, although only one read and one write were made: the pool opens
    // them all together.
    EXPECT_EQ(counter.opened(), 5);
  }

  PoolFixture f;
  AsyncConnectionPool memory(DatabaseLocation::inMemory(), {}, f.logger);
  f.run(memory.write([](const NativeConnectionLease& lease) {
    lease.execute("CREATE TABLE t (v INTEGER)");
    lease.execute("INSERT INTO t VALUES (7)");
  }));
  // Reads share the one connection, so they see the in-memory table.
  EXPECT_EQ(f.run(memory.read(single("SELECT v FROM t", integer))), 7);
  // The counter outlives the block above: 5 connections from the file plus 1 for memory. The
  // second fixture's own pool is never leased, so it adds none.
  EXPECT_EQ(counter.opened(), 6);
}

TEST(ConnectionPool, ConcurrentFirstLeasesOpenThePoolOnce) {
  ConnectionCounter counter;
  PoolFixture f;
  std::vector<TaskHandle<std::int64_t>> leases;
  for (int i = 0; i < 20; ++i) {
    auto lease = [&f, i]() -> boost::asio::awaitable<std::int64_t> {
      if (i % 2 == 0) co_return co_await f.pool->read(single("SELECT 1", integer));
      co_return co_await f.pool->write(single("SELECT 2", integer));
    };
    // All twenty tasks are started before one is joined, so reads and writes compete for the first
    // opening.
    leases.push_back(spawnTask(f.main.executor(), lease));
  }
  std::int64_t sum = f.run([&]() -> boost::asio::awaitable<std::int64_t> {
    std::int64_t total = 0;
    for (auto& lease : leases) total += co_await lease.join();
    co_return total;
  }());
  // Ten even tasks return 1 and ten odd ones return 2: 10 + 20 = 30.
  EXPECT_EQ(sum, 30);
  EXPECT_EQ(counter.opened(), 5);
}

TEST(ConnectionPool, AFifthConcurrentReadWaitsForAReaderToComeBack) {
  PoolFixture f;
  f.run(f.pool->read(single("SELECT 1", integer)));  // opens the pool

  auto [entered, signal] = AsyncStream<int>::make();
  // One gate for each reader, so a chosen reader can be released while the other three stay
  // leased.
  Gate gates[4];
  std::vector<TaskHandle<sqlite3*>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(spawnTask(f.main.executor(), [&, i]() -> boost::asio::awaitable<sqlite3*> {
      co_return co_await f.pool->read([&, i](const NativeConnectionLease& lease) {
        signal.yield(i);
        gates[i].wait();
        return lease.pointer();
      });
    }));
  }
  // Four signals, in whatever order, prove that every reader is leased. Without this wait the
  // fifth read could find a free one.
  f.run([&]() -> boost::asio::awaitable<void> {
    for (int i = 0; i < 4; ++i) co_await entered.next();
  }());

  // Atomic because the callback sets it on another thread than the one that reads it here.
  std::atomic<bool> fifthRan{false};
  auto fifth = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<sqlite3*> {
    co_return co_await f.pool->read([&](const NativeConnectionLease& lease) {
      fifthRan = true;
      return lease.pointer();
    });
  });
  // Lets the fifth task run up to its wait. Without the poll the flag would be false merely
  // because the task had not started.
  f.main.poll();
  EXPECT_FALSE(fifthRan.load());  // all four readers are taken

  // Only this reader can come back, since the other three gates are still shut. That makes the
  // comparison of handles below exact.
  gates[2].open();
  sqlite3* freed = f.run(holders[2].join());
  EXPECT_EQ(f.run(fifth.join()), freed);  // it got the reader that came back

  // The callbacks refer to the gates and the stream of this test, so every holder must finish
  // before those locals are destroyed.
  for (int i : {0, 1, 3}) gates[i].open();
  for (int i : {0, 1, 3}) f.run(holders[i].join());
}

TEST(ConnectionPool, WithAllConnectionsHoldsTheWriterAndEveryReaderThenPublishes) {
  PoolFixture f;
  f.run(f.pool->write([](const NativeConnectionLease& lease) {
    lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
  }));
  // Subscribed after the table is created and before the insert, so the insert's update cannot be
  // missed.
  auto updates = f.pool->tableUpdates();
  std::vector<sqlite3*> handles;
  f.run(f.pool->withAllConnections(
      [&](const NativeConnectionLease& writer, const std::vector<NativeConnectionLease>& readers) {
        writer.execute("INSERT INTO t DEFAULT VALUES");
        handles.push_back(writer.pointer());
        for (const auto& reader : readers) {
          EXPECT_TRUE(sqlite3_db_readonly(reader.pointer(), "main")) << "a reader can write";
          handles.push_back(reader.pointer());
        }
      }));
  // std::unique drops only neighbouring duplicates, hence the sort. The distance is the number of
  // distinct handles, and a connection handed out twice would make it less than 5.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::unique(handles.begin(), handles.end()) - handles.begin(), 5);
  EXPECT_EQ(f.run(updates.next()), (TableNames{"t"}));

  AsyncConnectionPool memory(DatabaseLocation::inMemory(), {}, f.logger);
  // A value the callback has to overwrite, so the 0 below also proves that the callback ran.
  std::size_t readerCount = 99;
  f.run(memory.withAllConnections(
      [&](const NativeConnectionLease&, const std::vector<NativeConnectionLease>& readers) {
        readerCount = readers.size();
      }));
  EXPECT_EQ(readerCount, 0u);
}

TEST(ConnectionPool, CallbacksRunOnTheBlockingPoolAndTheCallerResumesOnItsExecutor) {
  PoolFixture f;
  // f.run drives the main executor on this thread, so a coroutine that resumes on its executor
  // sees this id again.
  const auto testThread = std::this_thread::get_id();
  auto [callbackThread, resumedThread] =
      f.run([&]() -> boost::asio::awaitable<std::pair<std::thread::id, std::thread::id>> {
        auto inside = co_await f.pool->write(
            [](const NativeConnectionLease&) { return std::this_thread::get_id(); });
        co_return std::make_pair(inside, std::this_thread::get_id());
      }());
  EXPECT_NE(callbackThread, testThread);
  EXPECT_EQ(resumedThread, testThread);
}

TEST(ConnectionPool, AFailingSetUpStatementFailsTheLeaseAndTheNextLeaseTriesAgain) {
  ConnectionCounter counter;
  // The fixture hands this text to the pool as a set-up statement, and SQLite cannot parse it.
  PoolFixture f({"this is not sql"});
  // The second round shows that a failure is not remembered: the count goes from 1 to 2 because
  // the writer is opened afresh.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    auto error = expectDarireruError([&] { f.run(f.pool->read(single("SELECT 1", integer))); });
    ASSERT_TRUE(error.isSqliteError()) << error.what();
    EXPECT_EQ(error.asSqliteError().sql, "this is not sql");
    // Each attempt opened the writer, whose set-up failed, and nothing more.
    EXPECT_EQ(counter.opened(), attempt);
  }
}

TEST(ConnectionPool, AFileThatCannotBeOpenedNamesItsPath) {
  PoolFixture f;
  std::filesystem::create_directories(f.databasePath());  // a directory where the file should be
  auto error = expectDarireruError([&] { f.run(f.pool->write(single("SELECT 1", integer))); });
  ASSERT_TRUE(error.isSqliteError()) << error.what();
  EXPECT_EQ(error.asSqliteError().extendedResultCode, SQLITE_CANTOPEN);
  EXPECT_EQ(error.asSqliteError().message, "Could not open database " + f.databasePath());
}

TEST(ConnectionPool, CloseWaitsForARunningLeaseAndThenRefusesEveryLease) {
  PoolFixture f;
  f.run(f.pool->read(single("SELECT 1", integer)));
  auto [entered, signal] = AsyncStream<int>::make();
  Gate gate;
  auto reading = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<void> {
    co_await f.pool->read([&](const NativeConnectionLease&) {
      signal.yield(0);
      gate.wait();
    });
  });
  // The read must be inside its callback before the close starts, or the close could find no lease
  // to wait for.
  f.run(entered.next());

  // A plain bool is enough: the closing coroutine and the test both run on the thread that drives
  // the main executor.
  bool closed = false;
  auto closing = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<void> {
    co_await f.pool->close();
    closed = true;
  });
  f.main.poll();
  EXPECT_FALSE(closed);

  gate.open();
  f.run(reading.join());
  f.run(closing.join());
  EXPECT_TRUE(closed);

  // Reads and writes take different connections, so the refusal is checked for both.
  for (bool write : {false, true}) {
    auto error = expectDarireruError([&] {
      if (write) f.run(f.pool->write(single("SELECT 1", integer)));
      else f.run(f.pool->read(single("SELECT 1", integer)));
    });
    EXPECT_STREQ(error.what(), "Attempted to use closed Darireru database");
  }
  f.run(f.pool->close());  // a second close returns at once
}

// A close that gives up while waiting must not leave the pool marked closed with its
// connections still open: the pool stays usable and a later close really closes it.
TEST(ConnectionPool, ACancelledCloseLeavesThePoolOpenForALaterClose) {
  PoolFixture f;
  f.run(f.pool->read(single("SELECT 1", integer)));
  auto [entered, signal] = AsyncStream<int>::make();
  Gate gate;
  auto reading = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<void> {
    co_await f.pool->read([&](const NativeConnectionLease&) {
      signal.yield(0);
      gate.wait();
    });
  });
  f.run(entered.next());

  auto closing = spawnTask(f.main.executor(), [&] { return f.pool->close(); });
  // The close has to be waiting for the leased reader before it is cancelled, or the test would
  // cover only a close that never began.
  f.main.poll();
  closing.cancel();
  // Joined while the gate is still shut, so the close can end only through the cancellation, not
  // because the reader came back.
  EXPECT_THROW(f.run(closing.join()), CancellationError);
  gate.open();
  f.run(reading.join());

  // A write and then a completed close show that the cancelled one left no partial state behind.
  EXPECT_EQ(f.run(f.pool->write(single("SELECT 3", integer))), 3);
  f.run(f.pool->close());
  auto error = expectDarireruError([&] { f.run(f.pool->read(single("SELECT 1", integer))); });
  EXPECT_STREQ(error.what(), "Attempted to use closed Darireru database");
}

TEST(ConnectionPool, ATaskCancelledWhileWaitingForAConnectionHoldsNothing) {
  PoolFixture f;
  auto [entered, signal] = AsyncStream<int>::make();
  Gate gate;
  auto writing = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<void> {
    co_await f.pool->write([&](const NativeConnectionLease&) {
      signal.yield(0);
      gate.wait();
    });
  });
  f.run(entered.next());

  bool ran = false;
  // The pool has a single writer, held by the callback above, so this write can only queue.
  auto waiting = spawnTask(f.main.executor(), [&]() -> boost::asio::awaitable<void> {
    co_await f.pool->write([&](const NativeConnectionLease&) { ran = true; });
  });
  f.main.poll();
  waiting.cancel();
  EXPECT_THROW(f.run(waiting.join()), CancellationError);
  EXPECT_FALSE(ran);

  gate.open();
  f.run(writing.join());
  // This would hang if the cancelled task still had its place in the queue and were handed the
  // writer.
  EXPECT_EQ(f.run(f.pool->write(single("SELECT 4", integer))), 4);
}

}  // namespace
}  // namespace dz::engine
