/*
 * Exercises the store as a whole against a real database file: opening, sharing, failing, erasing,
 * concurrent saves, cancellation, dropped streams and the sync connection. Coroutines are driven
 * from the test thread through run() or by polling an executor by hand, while database work may
 * happen on pool threads. Tests of failures close the database first and then compare the logged
 * lines exactly. The last group looks into the sync coordinator to follow the sync task itself.
 */
#include "store/commerce_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/db/sync_coordinator.h"
#include "engine/db/database_location.h"
#include "store/testing/test_commerce_database.h"
#include "store/testing/test_commerce_store.h"
#include "testing/wait_limit.h"

namespace dz::store {
namespace {

using engine::DarireruError;

// Matched exactly, both as the text of the exception and as the end of the logged lines, so a
// change of the engine's wording fails these tests.
constexpr const char* kClosedMessage = "Attempted to use closed Darireru database";

NewPayment payment(std::string id, std::string date = "2026-03-01") {
  return NewPayment{.id = std::move(id),
                    .customerId = "c1",
                    .paymentDate = std::move(date),
                    .amount = 10,
                    .method = "cash",
                    .note = "",
                    .createdBy = "rep-1",
                    .orderId = std::nullopt};
}

class CommerceStoreFrame : public test::StoreTest {};

TEST_F(CommerceStoreFrame, TheDefaultStoreOpensTheApplicationFileOnFirstUse) {
  const auto file = engine::databaseDirectory(platform::AppPaths(dir().path())) /
                    "dazoru-commerce.sqlite";
  EXPECT_FALSE(std::filesystem::exists(file)) << "making the store opens nothing";

  EXPECT_EQ(run(store().pendingUploadCount()), 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  // The local schema is installed: every table of the store can be read.
  EXPECT_EQ(count("sqlite_master", "type = 'table' AND name IN ('carts', "
                                   "'order_line_sources', 'commerce_settings', '_meta')"),
            4);
}

TEST_F(CommerceStoreFrame, AStoreOverAnOpenDatabaseSharesItsRowsAndStatus) {
  // The second store is given the same database handle, not the file's path, so a row written
  // through one is read through the other.
  CommerceStore other(main().executor(), store().db());
  run(other.insertPayment(payment("p1")));

  const auto rows = run(store().loadPayments());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "p1");
  EXPECT_EQ(other.db()->currentStatus(), store().db()->currentStatus());
}

TEST_F(CommerceStoreFrame, AFailedListLoadLogsItsTableOnceAndPassesTheErrorOn) {
  // The label is also the table name expected in the log line. The loads return different row
  // types, so each is wrapped in a function that drops its result.
  struct Case {
    const char* label;
    std::function<void()> load;
  };
  const std::vector<Case> cases = {
      {"carts", [&] { run(store().loadCarts()); }},
      {"commerce_orders", [&] { run(store().loadOrders()); }},
      {"commerce_payments", [&] { run(store().loadPayments()); }},
      {"commerce_settings", [&] { run(store().loadSettings()); }},
  };
  closeDatabase();
  for (const Case& c : cases) {
    // A new capture for each case keeps earlier failures out of the comparison; the list of
    // exactly one line then shows that the failure was logged once.
    test::StoreLogCapture log;
    try {
      c.load();
      ADD_FAILURE() << c.label << ": the load succeeded";
    } catch (const DarireruError& error) {
      EXPECT_STREQ(error.what(), kClosedMessage) << c.label;
    }
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"load " + std::string(c.label) + " failed: " +
                                       kClosedMessage});
  }
}

TEST_F(CommerceStoreFrame, TheQueueCountLogsItsFailureAndNeverGuesses) {
  closeDatabase();
  test::StoreLogCapture log;
  // The failure must surface as an exception: a count of 0 would look the same as an empty upload
  // queue.
  EXPECT_THROW(run(store().pendingUploadCount()), DarireruError);
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{std::string("pendingUploadCount failed: ") + kClosedMessage});
}

TEST_F(CommerceStoreFrame, DisconnectCompletesWithoutASyncClientAndAfterClose) {
  run(store().disconnect());
  closeDatabase();
  // Capturing starts after the close, so the empty log speaks for the second disconnect only.
  test::StoreLogCapture log;
  run(store().disconnect());
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(CommerceStoreFrame, EraseLocalDataEmptiesSyncedAndLocalTablesAndTheQueue) {
  run(store().insertPayment(payment("p1")));
  run(store().saveCart("c1", {{"prod-1", 2}}, {}));
  exec("INSERT INTO _meta (id, key, value) VALUES ('m1', 'sample_seeded', '1')");
  // Makes sure that something is queued beforehand; otherwise the final count of 0 would prove
  // nothing about the erase.
  ASSERT_GT(run(store().pendingUploadCount()), 0);

  run(store().eraseLocalData());

  EXPECT_EQ(count("commerce_payments"), 0);
  EXPECT_EQ(count("carts"), 0);
  EXPECT_EQ(count("_meta"), 0);
  EXPECT_EQ(run(store().pendingUploadCount()), 0);
}

// The app saves each shop's cart on a queue of its own, so one shop's save may run while
// another's does and while the carts are read: both saves are kept, and a load meanwhile sees
// each shop's cart whole or not at all.
TEST_F(CommerceStoreFrame, CartsOfTwoShopsSavedAtOnceAreBothKept) {
  const std::map<std::string, CartQuantities> saved{{"shop-1", {{"p", 2}, {"q", 1}}},
                                                   {"shop-2", {{"r", 3}}}};
  auto first = engine::spawnTask(main().executor(),
                                 store().saveCart("shop-1", saved.at("shop-1"), {{"p", "n"}}));
  auto second = engine::spawnTask(main().executor(),
                                  store().saveCart("shop-2", saved.at("shop-2"), {}));
  // The load is started between the two saves and their joins, so it may see no cart, one or both.
  // The loop below therefore checks only the shops it finds: shop-1 must have both its products,
  // never just one of them.
  auto meanwhile = engine::spawnTask(main().executor(), store().loadCarts());
  run(first.join());
  run(second.join());
  for (const auto& [shopId, quantities] : run(meanwhile.join()).quantities) {
    EXPECT_EQ(quantities, saved.at(shopId)) << shopId;
  }

  const SavedCarts carts = run(store().loadCarts());
  EXPECT_EQ(carts.quantities, saved);
  EXPECT_EQ(carts.notes, (std::map<std::string, CartNotes>{{"shop-1", {{"p", "n"}}}}));
}

TEST_F(CommerceStoreFrame, AWriteRunsToItsEndWhenTheCallerIsCancelled) {
  run(store().pendingUploadCount());  // initialised, so the next write lease is the blocker's

  // Hold the write connection so that the store's write has to wait for it.
  std::promise<void> release;
  // Set on the thread that holds the writer and read by the test thread, hence atomic.
  std::atomic<bool> holding{false};
  auto releaseSignal = release.get_future().share();
  boost::asio::co_spawn(main().executor(),
                        store().db()->writeLock([&, releaseSignal](engine::ConnectionContext&) {
                          holding = true;
                          // Blocks inside the write callback, which keeps the write connection
                          // taken until the test releases it.
                          releaseSignal.wait();
                        }),
                        boost::asio::detached);
  // The blocker takes the writer on a pool thread; give up rather than hang should it never.
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
  // The main executor has to be polled here, since the blocking coroutine was spawned on it and
  // makes no progress while this thread merely waits.
  while (!holding && std::chrono::steady_clock::now() < deadline) {
    main().poll();
    std::this_thread::yield();
  }
  if (!holding) release.set_value();  // lets the blocker finish with the test
  ASSERT_TRUE(holding) << "the blocking write never took the write connection";

  auto write = engine::spawnTask(main().executor(), store().insertPayment(payment("p1")));
  // The order matters. The first poll starts the insert, which then waits for the writer; the
  // cancel reaches it there, and the second poll lets the cancellation be handled. Releasing the
  // writer any earlier could let the insert finish first, and the test would no longer cover a
  // cancelled caller.
  main().poll();
  write.cancel();
  main().poll();
  release.set_value();

  // Both halves are needed: the join must report success despite the cancel, and the row must
  // really be there.
  EXPECT_NO_THROW(run(write.join()));
  EXPECT_EQ(count("commerce_payments"), 1);
}

TEST_F(CommerceStoreFrame, DroppingThePendingCountStreamStopsItsWork) {
  // A second store whose tasks run on an io_context of the test's own, so that the test can see
  // when none is left.
  boost::asio::io_context io;
  CommerceStore other(io.get_executor(), store().db());
  // The stream goes out of scope at the end of each pass, which is the drop under test. The second
  // pass shows that a new stream still gives a count after an earlier one was dropped.
  for (int call = 0; call < 2; ++call) {
    auto counts = other.watchPendingUploadCount();
    // The outer optional tells whether next() has completed, the inner one is its result. An ended
    // stream would thus fail the comparison with 0 instead of looking like a timeout.
    std::optional<std::optional<std::int64_t>> first;
    boost::asio::co_spawn(
        io, [&]() -> boost::asio::awaitable<void> { first = co_await counts.next(); },
        boost::asio::detached);
    const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (!first && std::chrono::steady_clock::now() < deadline) {
      // An io_context that runs out of work becomes stopped, and a stopped one returns at once
      // without running handlers, so it is restarted before each slice. The slices of 10 ms let
      // the loop check its deadline.
      io.restart();
      io.run_one_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(first) << "call " << call << ": the stream gave no count";
    EXPECT_EQ(*first, 0) << "call " << call;
  }
  // The producers and the engine's watches behind them have all stopped: nothing is left to run.
  io.restart();
  // Returns only when no work is outstanding, so a producer that survived its stream would keep
  // the test from getting past this line.
  io.run();
  EXPECT_TRUE(io.stopped());
}

}  // namespace
}  // namespace dz::store

namespace dz::store {
namespace {

// A connector with no credentials: the sync client keeps running and retrying without a server.
class NoCredentials : public engine::DarireruBackendConnector {};

class CommerceStoreConnect : public test::StoreTest {
 protected:
  engine::SyncCoordinator& coordinator() {
    // Casts to the implementation class because the tests need its coordinator. The reference
    // stays usable after the temporary pointer is gone, as the store still holds the database.
    return std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(store().db())->syncCoordinator();
  }
};

TEST_F(CommerceStoreConnect, ConnectReconnectAndDisconnectKeepOneSyncTask) {
  auto connector = std::make_shared<NoCredentials>();
  run(store().connect(connector));
  // Kept across the reconnect so that the replaced task can still be asked whether it was
  // cancelled.
  auto first = coordinator().activeSync();
  ASSERT_TRUE(first);

  run(store().reconnect(connector));
  auto second = coordinator().activeSync();
  ASSERT_TRUE(second);
  EXPECT_TRUE(first->isCancelled()) << "the old sync task is stopped";
  EXPECT_FALSE(second->isCancelled());

  run(store().disconnect());
  EXPECT_FALSE(coordinator().activeSync());
  EXPECT_TRUE(second->isCancelled());
}

TEST_F(CommerceStoreConnect, AFailedConnectIsLoggedAndReturnsNormally) {
  closeDatabase();
  test::StoreLogCapture log;
  run(store().connect(std::make_shared<NoCredentials>()));
  // Reconnect is expected to log the same "connect did not establish" text as connect, so the two
  // calls give two equal lines.
  run(store().reconnect(std::make_shared<NoCredentials>()));
  const std::string expected = std::string("connect did not establish: ") + kClosedMessage;
  EXPECT_EQ(log.messages(), (std::vector<std::string>{expected, expected}));
}

}  // namespace
}  // namespace dz::store
