// darireru_clear: what each flag combination wipes.
#include <gtest/gtest.h>

#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

// The expected outcome is written out per flag value rather than computed from the bits, so the
// test does not repeat the logic it checks.
struct ClearCase {
  std::int64_t flags;
  bool syncedRowsKept;
  bool localRowsKept;
};

// GoogleTest finds this by name and prints a failing parameter as, say, "flags 2" instead of its
// raw bytes.
void PrintTo(const ClearCase& c, std::ostream* os) { *os << "flags " << c.flags; }

class SyncCoreClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(SyncCoreClear, EmptiesTheQueueAndSyncStateAndTheTablesTheFlagsName) {
  const ClearCase& c = GetParam();
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("clear.sqlite"));
  db.exec("SELECT darireru_update_hooks('install')");
  db.install(testing::schemaJson({testing::tableJson("commerce_orders", {"status"}),
                                  testing::tableJson("carts", {"qty"}, /*localOnly=*/true)}));
  // Gives each checked piece of state something to lose: a queued change from the synced insert,
  // one row per kind of table, an extra bucket, a '$local' target other than 0 and a completed
  // sync.
  db.exec(
      "INSERT INTO commerce_orders(id) VALUES ('o1'); INSERT INTO carts(id) VALUES ('c1');"
      "INSERT INTO ks_buckets(name, target_op) VALUES ('b1', 3);"
      "UPDATE ks_buckets SET target_op = 7 WHERE name = '$local';"
      "INSERT INTO ks_sync_status(priority, last_synced_at) VALUES (3, 100);");
  const std::string clientId = db.text("SELECT darireru_client_id()");
  // Drops the names recorded during the set-up. Otherwise the insert into commerce_orders would
  // satisfy the check for changed tables below even if the clear reported nothing.
  db.text("SELECT darireru_update_hooks('get')");

  db.exec("SELECT darireru_clear(" + std::to_string(c.flags) + ")");

  EXPECT_EQ(db.text("SELECT count(*) FROM commerce_orders"), c.syncedRowsKept ? "1" : "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM carts"), c.localRowsKept ? "1" : "0");
  EXPECT_TRUE(db.crud().empty()) << "the deletions are not queued";
  // One comparison covers two effects: 'b1' is gone and '$local' went from 7 back to 0.
  EXPECT_EQ(db.column("SELECT name || ':' || target_op FROM ks_buckets"),
            (std::vector<std::string>{"$local:0"}));
  EXPECT_EQ(json::parse(db.text("SELECT darireru_offline_sync_status()"))["priority_status"],
            json::array());
  EXPECT_NE(db.text("SELECT darireru_client_id()"), clientId);
  // Looks for one name instead of comparing the whole list, because the clear also changes the
  // core's own tables, which are reported too.
  if (!c.syncedRowsKept) {
    const json changed = json::parse(db.text("SELECT darireru_update_hooks('get')"));
    EXPECT_NE(std::find(changed.begin(), changed.end(), "commerce_orders"), changed.end());
  }
  // Queueing works again afterwards.
  db.exec("INSERT INTO commerce_orders(id) VALUES ('o2')");
  // The clear left the queue empty, so this one entry comes from 'o2'; a count of 0 would mean
  // queueing had stayed off.
  EXPECT_EQ(db.crud().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SyncCoreClearFlags, SyncCoreClear,
                         ::testing::Values(ClearCase{0, false, true}, ClearCase{1, false, false},
                                           ClearCase{2, true, true}, ClearCase{3, true, false}));

TEST(SyncCoreClearErrors, UnknownFlagsChangeNothing) {
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("clear.sqlite"));
  db.install(testing::schemaJson({testing::tableJson("commerce_orders", {"status"})}));
  db.exec("INSERT INTO commerce_orders(id) VALUES ('o1')");
  // 4 is the first value above the two defined bits (1 | 2 = 3).
  EXPECT_NE(db.tryExec("SELECT darireru_clear(4)").find("unknown flags"), std::string::npos);
  // The text '1' is refused, not converted to a number.
  EXPECT_NE(db.tryExec("SELECT darireru_clear('1')"), "");
  // The entry queued for 'o1' is still there after both refused calls.
  EXPECT_EQ(db.crud().size(), 1u);
}

}  // namespace
}  // namespace dz::core
