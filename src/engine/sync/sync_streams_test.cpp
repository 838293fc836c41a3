/*
 * Exercises stream subscriptions against a real database opened for each test and checks three
 * places where they leave traces: the rows in the core's subscription table, the handle counts in
 * the tracker, and the lists the tracker announces. The fixture subscribes to the announcements
 * before a test acts, and a test reads them back by causing one last recognisable announcement.
 * Sync progress is simulated by writing to the core's table and refreshing the offline status, so
 * no sync service takes part.
 */
#include "engine/sync/sync_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/db/sync_coordinator.h"

namespace dz::engine {
namespace {

using boost::asio::awaitable;

// One row of the core's subscription table.
struct CoreSubscription {
  std::string name;
  // JSON text as the core stores it; a stream without parameters has the text "null", not an SQL
  // NULL.
  std::string parameters;
  // Empty when the subscription was made without a ttl.
  std::optional<std::int64_t> expiresAt;
  std::optional<std::int64_t> priority;
};

class SyncStreamsTest : public testing_support::DatabaseTest {
 protected:
  void SetUp() override {
    db = open("streams.db");
    // Subscribed right after opening, so the first key a test adds is already observed.
    announcements.emplace(db->syncCoordinator().streams().streamsChanged.subscribe());
  }

  std::vector<CoreSubscription> coreSubscriptions() {
    // The ordering lets tests address rows by index whatever the order of insertion.
    return run(db->getAll(
        "SELECT name, parameters, expires_at, priority FROM ks_stream_subscriptions "
        "ORDER BY name, parameters",
        {}, [](const SqlCursor& cursor) {
          return CoreSubscription{cursor.getString(0), cursor.getString(1),
                                  cursor.getInt64Optional(2), cursor.getInt64Optional(3)};
        }));
  }

  std::int64_t trackedCount(const StreamKey& key) {
    // A key missing from the map reads as 0, so the result is the same for a stream never
    // subscribed and one whose handles are gone.
    return db->syncCoordinator().streams().groups.withLock([&](auto& groups) -> std::int64_t {
      auto entry = groups.find(key);
      return entry == groups.end() ? 0 : entry->second;
    });
  }

  // The names in every list announced so far, up to and including the announcement that holds
  // the stream "end" (which the test causes last, so that nothing is left unread).
  std::vector<std::vector<std::string>> announcedUntilEnd() {
    // The handle lives until this function returns, and its release then announces another list.
    // The subscription also stays in the core's table, so rows read afterwards include "end".
    auto end = run(syncStream(db, "end").subscribe());
    std::vector<std::vector<std::string>> lists;
    while (true) {
      auto keys = run(announcements->next());
      if (!keys) break;
      std::vector<std::string> names;
      for (auto& key : *keys) names.push_back(key.name);
      // Sorted so that expectations don't depend on the order of keys in an announcement.
      // Parameters are dropped, so two keys of one name appear as that name twice.
      std::sort(names.begin(), names.end());
      if (std::find(names.begin(), names.end(), "end") != names.end()) break;
      lists.push_back(names);
    }
    return lists;
  }

  std::shared_ptr<DarireruDatabaseImpl> db;
  std::optional<AsyncStream<std::vector<StreamKey>>> announcements;
};

TEST_F(SyncStreamsTest, HandlesAreCountedAndOnlyKeySetChangesAreAnnounced) {
  auto stream = syncStream(db, "orders", JsonValue::Object{{"route", "r1"}});
  EXPECT_EQ(stream.name(), "orders");
  auto first = run(stream.subscribe());
  auto second = run(stream.subscribe());
  const StreamKey key{"orders", JsonValue::Object{{"route", "r1"}}};
  EXPECT_EQ(trackedCount(key), 2);
  EXPECT_EQ(first->name(), "orders");
  EXPECT_EQ(first->parameters(), key.params);

  first.reset();
  EXPECT_EQ(trackedCount(key), 1) << "the stream stays active while a handle lives";
  second.reset();
  EXPECT_EQ(trackedCount(key), 0);

  // One announcement when the key arrived, one when its last handle went.
  EXPECT_EQ(announcedUntilEnd(), (std::vector<std::vector<std::string>>{{"orders"}, {}}));
  // The core keeps the subscription: releasing handles does not unsubscribe.
  auto rows = coreSubscriptions();
  // Two subscribe calls for the same key left one row; the other is "end", which sorts before
  // "orders" and so takes index 0.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "orders");
  EXPECT_EQ(rows[1].parameters, R"({"route":"r1"})");
}

TEST_F(SyncStreamsTest, TtlIsSentInWholeSecondsAndAbsentValuesAreLeftOut) {
  // Clock readings on both sides of the calls bracket the moment of subscribing: a ttl of 90.9 is
  // sent as 90, so the expiry must lie between before + 90 and after + 90.
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto timed = run(syncStream(db, "a").subscribe(90.9, BucketPriority{1}));
  auto plain = run(syncStream(db, "b").subscribe());
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();

  auto rows = coreSubscriptions();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].expiresAt);
  EXPECT_GE(*rows[0].expiresAt, before + 90);
  EXPECT_LE(*rows[0].expiresAt, after + 90);
  EXPECT_EQ(rows[0].priority, 1);
  EXPECT_EQ(rows[0].parameters, "null");
  EXPECT_FALSE(rows[1].expiresAt);
  EXPECT_FALSE(rows[1].priority);
}

TEST_F(SyncStreamsTest, TtlWithoutWholeSecondsIsRefusedBeforeAnythingChanges) {
  // The largest signed 64-bit value is about 9.22e18, so 9.3e18 and its negative are finite but
  // out of range.
  for (double ttl : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 9.3e18, -9.3e18}) {
    SCOPED_TRACE(ttl);
    EXPECT_NE(errorOf(syncStream(db, "a").subscribe(ttl))
                  .find("Invalid ttl for sync stream subscription"),
              std::string::npos);
  }
  EXPECT_EQ(trackedCount(StreamKey{"a", std::nullopt}), 0);
  EXPECT_TRUE(coreSubscriptions().empty());
  EXPECT_TRUE(announcedUntilEnd().empty());
}

TEST_F(SyncStreamsTest, ParametersThatCannotBeEncodedFailWithoutATrackedHandle) {
  // JSON has no way to write NaN, so the subscription can't be encoded for the core.
  auto stream = syncStream(db, "a", JsonValue::Object{{"x", std::nan("")}});
  EXPECT_FALSE(errorOf(stream.subscribe()).empty());
  EXPECT_EQ(trackedCount(StreamKey{"a", JsonValue::Object{{"x", std::nan("")}}}), 0);
  EXPECT_TRUE(announcedUntilEnd().empty());
}

TEST_F(SyncStreamsTest, UnsubscribeAllDropsTheStreamWhateverHandlesLive) {
  auto stream = syncStream(db, "a");
  auto first = run(stream.subscribe());
  auto second = run(stream.subscribe());
  run(stream.unsubscribeAll());
  // Both handles are still alive here; they are released only after the count has dropped to 0.
  EXPECT_EQ(trackedCount(StreamKey{"a", std::nullopt}), 0);
  EXPECT_TRUE(coreSubscriptions().empty());
  first.reset();
  second.reset();
  // A stream never subscribed is announced as well.
  run(syncStream(db, "never").unsubscribeAll());
  // The first subscribe gives {"a"}, the second adds no key and gives nothing, and each of the two
  // unsubscribeAll calls gives an empty list.
  EXPECT_EQ(announcedUntilEnd(), (std::vector<std::vector<std::string>>{{"a"}, {}, {}}))
      << "old handles announce nothing";
}

TEST_F(SyncStreamsTest, IntegerAndDoubleParametersNameDifferentStreams) {
  auto asInteger = run(syncStream(db, "s", JsonValue::Object{{"n", 1}}).subscribe());
  auto asDouble = run(syncStream(db, "s", JsonValue::Object{{"n", 1.0}}).subscribe());
  EXPECT_EQ(trackedCount(StreamKey{"s", JsonValue::Object{{"n", 1}}}), 1);
  EXPECT_EQ(trackedCount(StreamKey{"s", JsonValue::Object{{"n", 1.0}}}), 1);
  EXPECT_EQ(announcedUntilEnd(), (std::vector<std::vector<std::string>>{{"s"}, {"s", "s"}}));
}

TEST_F(SyncStreamsTest, ObtainingAHandleChangesNothing) {
  // An empty parameter object is present, unlike the absent parameters of a plain syncStream call.
  auto stream = syncStream(db, "a", JsonValue::Object{});
  EXPECT_EQ(stream.parameters(), JsonValue::Object{});
  EXPECT_TRUE(coreSubscriptions().empty());
  EXPECT_EQ(trackedCount(StreamKey{"a", JsonValue::Object{}}), 0);
  EXPECT_TRUE(announcedUntilEnd().empty());
}

TEST_F(SyncStreamsTest, WaitForFirstSyncEndsWithTheStreamsFirstSync) {
  auto subscription = run(syncStream(db, "a", JsonValue::Object{{"k", "v"}}).subscribe());
  auto other = run(syncStream(db, "a").subscribe());
  std::atomic<bool> returned{false};
  // The lambda takes its values as parameters because a coroutine keeps those in its frame,
  // whereas captures would go with the temporary closure. The flag is passed by reference, so the
  // task has to be joined before the test ends.
  auto waiting = spawnTask(main.executor(), [](auto subscription, std::atomic<bool>& returned)
                                                -> awaitable<void> {
    co_await subscription->waitForFirstSync();
    returned = true;
  }(subscription, returned));
  // Another stream (same name, no parameters) having synced does not end the wait.
  run(db->execute("UPDATE ks_stream_subscriptions SET last_synced_at = 1700000000 "
                  "WHERE parameters = 'null'"));
  // The wait watches the sync status, so the changed row matters only once the status has been
  // refreshed from it.
  run(db->resolveOfflineSyncStatus());
  EXPECT_FALSE(returned);

  run(db->execute("UPDATE ks_stream_subscriptions SET last_synced_at = 1700000000"));
  run(db->resolveOfflineSyncStatus());
  run(waiting.join());
  EXPECT_TRUE(returned);

  // Already synced: returns at once.
  run(subscription->waitForFirstSync());
}

TEST_F(SyncStreamsTest, WaitForFirstSyncEndsQuietlyWhenCancelled) {
  auto subscription = run(syncStream(db, "a").subscribe());
  auto waiting = spawnTask(main.executor(), subscription->waitForFirstSync());
  waiting.cancel();
  // The stream has never synced, so only the cancellation can end the wait; an error escaping from
  // it would be rethrown by the join and fail the test.
  run(waiting.join());
}

}  // namespace
}  // namespace dz::engine
