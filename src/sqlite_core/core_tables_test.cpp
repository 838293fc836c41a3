// darireru_init, the internal tables, the offline status, the client id and uuid().
#include <gtest/gtest.h>

#include <set>

#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

// Lower-case canonical form of a version 4, RFC 4122 variant UUID.
bool isUuidV4(const std::string& text) {
  // The length test comes first: || stops there for a shorter string, so indexes 14 (version
  // digit) and 19 (variant digit) are read only when they exist.
  if (text.size() != 36 || text[14] != '4' ||
      std::string("89ab").find(text[19]) == std::string::npos) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Each position has one accepted form: a dash at the four group ends, a lower-case hex digit
    // elsewhere. Upper-case digits are refused, so a change of case in uuid() would show.
    if (dash ? text[i] != '-'
             : std::string("0123456789abcdef").find(text[i]) == std::string::npos) {
      return false;
    }
  }
  return true;
}

// The members are built in order and destroyed in reverse, so the directory is there before the
// database opens and outlives it.
class SyncCoreInit : public ::testing::Test {
 protected:
  dz::testing::TempDir dir;
  TestDatabase db{dir.file("init.sqlite")};
};

TEST_F(SyncCoreInit, RegistrationIsIdempotentAndGivesEveryConnectionTheFunctions) {
  EXPECT_EQ(registerAutoExtension(), SQLITE_OK);
  EXPECT_EQ(registerAutoExtension(), SQLITE_OK);
  EXPECT_EQ(db.text("SELECT darireru_rs_version()"), std::string(kCoreVersion));
  // This connection is opened with plain sqlite3_open, so the function can only come from the
  // registration. Preparing is enough, since SQLite resolves function names at that point.
  sqlite3* memory = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(memory, "SELECT uuid()", -1, &stmt, nullptr), SQLITE_OK);
  sqlite3_finalize(stmt);
  sqlite3_close(memory);
}

TEST_F(SyncCoreInit, CreatesTheQueueAndTheLocalBucketAndKeepsThemOnTheNextInit) {
  db.exec("SELECT darireru_init()");
  EXPECT_EQ(db.column("SELECT name FROM pragma_table_info('ks_crud')"),
            (std::vector<std::string>{"id", "tx_id", "data"}));
  EXPECT_EQ(db.text("SELECT target_op FROM ks_buckets WHERE name = '$local'"), "0");
  const std::string clientId = db.text("SELECT darireru_client_id()");
  EXPECT_TRUE(isUuidV4(clientId)) << clientId;

  // The queued row and target_op 5 are marks that a second init would wipe if it made the tables
  // again or reset the bucket to 0.
  db.exec(
      "INSERT INTO ks_crud(tx_id, data) VALUES (1, '{}');"
      "UPDATE ks_buckets SET target_op = 5 WHERE name = '$local'");
  db.exec("SELECT darireru_init()");
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_crud"), "1");
  EXPECT_EQ(db.text("SELECT target_op FROM ks_buckets WHERE name = '$local'"), "5");
  EXPECT_EQ(db.text("SELECT darireru_client_id()"), clientId);
  // A second connection to the same file must read the same id, which proves the id is stored in
  // the database and not held per connection.
  TestDatabase other(dir.file("init.sqlite"));
  EXPECT_EQ(other.text("SELECT darireru_client_id()"), clientId);
}

// The tables are made in one transaction (one commit, not one per statement): an init whose
// last step fails leaves none of them behind.
TEST_F(SyncCoreInit, AnInitThatFailsLeavesNoTableBehind) {
  // ks_kv is made beforehand so that its trigger can refuse the first insert into it. It was there
  // before init, so it is the one table expected afterwards.
  db.exec(
      "CREATE TABLE ks_kv(key TEXT PRIMARY KEY NOT NULL, value);"
      "CREATE TRIGGER refuse BEFORE INSERT ON ks_kv BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_NE(db.tryExec("SELECT darireru_init()").find("refused"), std::string::npos);
  EXPECT_EQ(db.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"ks_kv"}));
  db.exec("DROP TRIGGER refuse");
  // With the trigger gone, init must succeed on the same connection: the earlier failure may leave
  // neither an open transaction nor a half-made layout in its way.
  db.exec("SELECT darireru_init()");
  EXPECT_TRUE(isUuidV4(db.text("SELECT darireru_client_id()")));
}

TEST_F(SyncCoreInit, FunctionsThatNeedTheTablesFailClearlyBeforeInit) {
  // The error has to name darireru_init(), so that the caller learns which call is missing instead
  // of seeing a bare "no such table".
  EXPECT_NE(db.tryExec("SELECT darireru_client_id()").find("darireru_init()"), std::string::npos);
  EXPECT_NE(db.tryExec("SELECT darireru_clear(0)").find("darireru_init()"), std::string::npos);
}

TEST_F(SyncCoreInit, UploadAndStoreStatementsRunOnTheQueueLayout) {
  db.install(testing::schemaJson({testing::tableJson("commerce_orders", {"status"})}));
  db.exec(
      "INSERT INTO commerce_orders(id, status) VALUES ('o1', 'pending');"
      "INSERT INTO commerce_orders(id, status) VALUES ('o2', 'pending');");
  EXPECT_EQ(db.text("SELECT 1 FROM ks_crud WHERE json_extract(data, '$.id') = ? "
                    "AND json_extract(data, '$.op') = 'PUT' LIMIT 1",
                    "o1"),
            "1");
  EXPECT_EQ(db.text("SELECT COUNT(*) AS n FROM ks_crud WHERE json_extract(data, '$.type') = "
                    "'commerce_orders'"),
            "2");
  // Two inserts queued two rows, so with a head id of 1 the sequence stands at 2. SQLite keeps a
  // sqlite_sequence row only for AUTOINCREMENT tables.
  const std::string head = db.text("SELECT id FROM ks_crud ORDER BY id LIMIT 1");
  EXPECT_EQ(db.text("SELECT seq FROM sqlite_sequence WHERE name = 'ks_crud'"),
            std::to_string(std::stoll(head) + 1));
  // Completing the head transaction with a write checkpoint.
  db.exec("DELETE FROM ks_crud WHERE id <= " + head);
  db.exec("UPDATE ks_buckets SET target_op = CAST('42' AS INTEGER) WHERE name = '$local'");
  EXPECT_EQ(db.text("SELECT target_op FROM ks_buckets WHERE name = '$local'"), "42");
  // The largest 64-bit integer must come back digit for digit; going through a double would round
  // it to 9223372036854775808.
  db.exec("UPDATE ks_buckets SET target_op = 9223372036854775807 WHERE name = '$local'");
  EXPECT_EQ(db.text("SELECT target_op FROM ks_buckets WHERE name = '$local'"),
            "9223372036854775807");
}

TEST_F(SyncCoreInit, OfflineStatusHasTheStatusKeysAndTheStoredPriorities) {
  db.exec("SELECT darireru_init()");
  json status = json::parse(db.text("SELECT darireru_offline_sync_status()"));
  EXPECT_EQ(
      status,
      json::parse(R"({"connected":false,"connecting":false,"priority_status":[],"streams":[]})"));

  // The larger priority is inserted first, yet the array must list 1 before 2147483647: the order
  // follows the priority, not the insertion.
  db.exec(
      "INSERT INTO ks_sync_status(priority, last_synced_at) VALUES (2147483647, 1700000000), (1, "
      "60)");
  status = json::parse(db.text("SELECT darireru_offline_sync_status()"));
  EXPECT_EQ(status["priority_status"], json::parse(
                                           R"([{"priority":1,"last_synced_at":60,"has_synced":true},
          {"priority":2147483647,"last_synced_at":1700000000,"has_synced":true}])"));
  EXPECT_FALSE(status.contains("downloading"));
}

TEST_F(SyncCoreInit, UuidGivesAFreshVersion4IdEveryCall) {
  // The set drops duplicates, so 50 entries after 50 calls means that no id came twice.
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    const std::string id = db.text("SELECT uuid() AS id");
    EXPECT_TRUE(isUuidV4(id)) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 50u);
}

}  // namespace
}  // namespace dz::core
