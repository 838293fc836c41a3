/*
 * Checks the database's query calls through their results: mapped reads, change counts,
 * transactions, leased connections and the failure after closing. The calls return awaitables,
 * which run() drives to a value and errorOf() turns into the text of the error raised. Every test
 * starts from the same two rows, tea with 3 and rice with 5, and the expected values are worked
 * out from those.
 */
#include "engine/db/query_interface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using testing_support::kClosedMessage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Item {
  std::string name;
  std::int64_t qty;
  bool operator==(const Item&) const = default;
};

// Looks columns up by name, so a query mapped with it must return columns called name and qty, in
// any order.
Item readItem(const SqlCursor& cursor) { return Item{cursor.getString("name"), cursor.getInt64("qty")}; }

class QueryInterfaceTest : public DatabaseTest {
 protected:
  // Runs after the db member is initialised, so the database is already open here; the items table
  // must exist by then.
  void SetUp() override {
    run(db->execute("INSERT INTO items (id, name, qty) VALUES ('a', 'tea', 3), ('b', 'rice', 5)"));
  }

  // Sorting by id fixes the row order (a, b, then later ids), which the ElementsAre checks depend
  // on.
  std::vector<Item> allItems() {
    return run(db->getAll("SELECT name, qty FROM items ORDER BY id", readItem));
  }

  std::shared_ptr<DarireruDatabaseImpl> db = open("app.sqlite");
};

TEST_F(QueryInterfaceTest, ReadsMapRowsAndReportAnEmptyResultAsThePartSays) {
  EXPECT_THAT(allItems(), ElementsAre(Item{"tea", 3}, Item{"rice", 5}));
  EXPECT_EQ(run(db->get("SELECT name, qty FROM items ORDER BY id", readItem)), (Item{"tea", 3}));
  EXPECT_EQ(run(db->getOptional("SELECT name, qty FROM items WHERE id = ?", {"b"}, readItem)),
            (Item{"rice", 5}));

  // The largest seeded qty is 5, so a bound of 100 matches no row. The same query then shows the
  // three outcomes: nullopt, an empty list, and an error quoting the SQL.
  const std::string none = "SELECT name, qty FROM items WHERE qty > ?";
  EXPECT_EQ(run(db->getOptional(none, {100}, readItem)), std::nullopt);
  EXPECT_TRUE(run(db->getAll(none, {100}, readItem)).empty());
  EXPECT_EQ(errorOf(db->get(none, {100}, readItem)),
            "Expected " + none + " to return a row, but got an empty result set.");
}

TEST_F(QueryInterfaceTest, NoParameterListAndAnEmptyOneAreAlike) {
  const std::string sql = "SELECT count(*) FROM items";
  auto count = [](const SqlCursor& cursor) { return cursor.getInt64(0); };
  EXPECT_EQ(run(db->get(sql, count)), run(db->get(sql, SqlParameters{}, count)));
  // Both updates touch the two seeded rows, so each returns 2, and +1 with -1 cancel out in
  // whichever order the arguments are evaluated.
  EXPECT_EQ(run(db->execute("UPDATE items SET qty = qty + 1")),
            run(db->execute("UPDATE items SET qty = qty - 1", {})));
  // A parameter the statement needs but is not given binds NULL, either way.
  EXPECT_EQ(run(db->getOptional("SELECT ? IS NULL", count)), 1);
}

TEST_F(QueryInterfaceTest, ExecuteReturnsTheChangeCountAndItsWriteIsVisibleToLaterReads) {
  EXPECT_EQ(run(db->execute("UPDATE items SET qty = ? WHERE id = ?", {7, "a"})), 1);
  EXPECT_EQ(run(db->execute("UPDATE items SET qty = 1 WHERE id = 'missing'")), 0);
  EXPECT_THAT(allItems(), ElementsAre(Item{"tea", 7}, Item{"rice", 5}));
}

TEST_F(QueryInterfaceTest, WriteTransactionCommitsItsResultOrRollsBackOnTheCallbacksError) {
  // The callback's return value becomes the result of the call: the final UPDATE changes 3 rows,
  // the inserted one included, and the INSERT's own count is not added.
  const std::int64_t changed = run(db->writeTransaction([](Transaction& transaction) {
    transaction.execute("INSERT INTO items (id, name, qty) VALUES ('c', 'salt', 1)");
    return transaction.execute("UPDATE items SET qty = 0");
  }));
  EXPECT_EQ(changed, 3);
  EXPECT_THAT(allItems(), ElementsAre(Item{"tea", 0}, Item{"rice", 0}, Item{"salt", 0}));

  EXPECT_EQ(errorOf(db->writeTransaction([](Transaction& transaction) {
              transaction.execute("DELETE FROM items");
              transaction.execute("INSERT INTO items (id, name, qty) VALUES ('d', 'oil', 2)");
              throw std::runtime_error("callback failed");
            })),
            "callback failed");
  // Had the failed transaction been committed, only the oil row would be left; three rows show
  // that both the delete and the insert were undone.
  EXPECT_EQ(allItems().size(), 3u);
}

TEST_F(QueryInterfaceTest, ReadsUseAReadOnlyConnectionAndWritesTheWriter) {
  // The read connections are opened read-only, so a write through a read lease is refused.
  const std::string readError = errorOf(db->readLock([](ConnectionContext& context) {
    return context.execute("DELETE FROM items");
  }));
  EXPECT_THAT(readError, HasSubstr("readonly"));
  EXPECT_EQ(run(db->writeLock([](ConnectionContext& context) {
              return context.execute("DELETE FROM items WHERE id = 'a'");
            })),
            1);
  EXPECT_THAT(allItems(), ElementsAre(Item{"rice", 5}));
}

TEST_F(QueryInterfaceTest, EveryCallFailsOnceTheDatabaseIsClosed) {
  run(db->close());
  // A coroutine lambda reads its captures from the closure object, so this vector must outlive the
  // awaitables its entries create. Nothing starts until call() is invoked in the loop below.
  const std::vector<std::pair<const char*, std::function<boost::asio::awaitable<void>()>>> calls{
      {"get", [&]() -> boost::asio::awaitable<void> { co_await db->get("SELECT 1", readItem); }},
      {"getOptional",
       [&]() -> boost::asio::awaitable<void> { co_await db->getOptional("SELECT 1", readItem); }},
      {"getAll", [&]() -> boost::asio::awaitable<void> { co_await db->getAll("SELECT 1", readItem); }},
      {"execute", [&]() -> boost::asio::awaitable<void> { co_await db->execute("SELECT 1"); }},
      {"writeTransaction",
       [&] { return db->writeTransaction([](Transaction&) {}); }},
      {"readLock", [&] { return db->readLock([](ConnectionContext&) {}); }},
      {"writeLock", [&] { return db->writeLock([](ConnectionContext&) {}); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf(call()), kClosedMessage);
  }
}

}  // namespace
}  // namespace dz::engine
