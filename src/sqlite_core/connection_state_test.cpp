// Reports of changed tables through darireru_update_hooks.
#include <gtest/gtest.h>

#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

// Installs the hooks before the schema and then discards what the set-up recorded, so each test
// starts with an empty record on a connection that is already recording.
class SyncCoreUpdateHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    db.exec("SELECT darireru_update_hooks('install')");
    db.install(testing::schemaJson({testing::tableJson("commerce_orders", {"status"}),
                                    testing::tableJson("carts", {"qty"}, /*localOnly=*/true)}));
    changed();  // forget the set-up
  }

  // Reading also empties the record: each call returns only what changed since the call before,
  // and a test calls it once just to discard earlier changes.
  json changed() { return json::parse(db.text("SELECT darireru_update_hooks('get')")); }

  // Must stay before `db`, whose initializer uses it; destruction in reverse order also closes the
  // database before the directory object goes.
  dz::testing::TempDir dir;
  TestDatabase db{dir.file("hooks.sqlite")};
};

TEST_F(SyncCoreUpdateHooks, GetListsTheChangedTablesOnceThenNothing) {
  db.exec(
      "BEGIN IMMEDIATE;"
      "INSERT INTO commerce_orders(id) VALUES ('o1');"
      "INSERT INTO carts(id) VALUES ('c1');"
      "UPDATE carts SET qty = 2;"
      "COMMIT;");
  // Two writes to carts give one name, and the names come sorted. ks_crud is listed because the
  // insert into commerce_orders queued a change; carts is local-only and queues none.
  EXPECT_EQ(changed(), json::parse(R"(["carts","commerce_orders","ks_crud"])"));
  EXPECT_EQ(changed(), json::array());
  db.exec("SELECT count(*) FROM carts");
  EXPECT_EQ(changed(), json::array()) << "reads report nothing";
}

TEST_F(SyncCoreUpdateHooks, DeleteWithoutWhereIsReported) {
  db.exec("INSERT INTO carts(id) VALUES ('c1'); INSERT INTO carts(id) VALUES ('c2')");
  changed();
  // SQLite would normally empty the table in one step without calling the update hook. The
  // authorizer's SQLITE_IGNORE forces row-by-row deletion, which the hook sees.
  db.exec("DELETE FROM carts");
  EXPECT_EQ(changed(), json::parse(R"(["carts"])"));
  EXPECT_EQ(db.text("SELECT count(*) FROM carts"), "0");
}

TEST_F(SyncCoreUpdateHooks, SchemaChangesStillWorkOnceInstalled) {
  db.exec("CREATE TABLE scratch(v); CREATE INDEX scratch_v ON scratch(v); CREATE VIEW scratch_view AS "
          "SELECT 1; CREATE TRIGGER scratch_t AFTER INSERT ON scratch BEGIN SELECT 1; END;");
  // The authorizer is asked about a DELETE for each of these drops. Were it to answer
  // SQLITE_IGNORE for the dropped table or view, the statement would drop nothing, hence the count
  // of what remains.
  db.exec("DROP TRIGGER scratch_t; DROP INDEX scratch_v; DROP VIEW scratch_view; DROP TABLE scratch;");
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'scratch%'"), "0");
  // Installing the same schema again replaces its triggers and indexes.
  db.install(testing::schemaJson({testing::tableJson("commerce_orders", {"status"}),
                                  testing::tableJson("carts", {"qty"}, /*localOnly=*/true)}));
}

// Queueing and change recording are independent: with the switch off, commerce_orders is reported
// but ks_crud is not, since no entry was written. COMMIT turns queueing back on.
TEST_F(SyncCoreUpdateHooks, ChangesAppliedWithoutQueueingAreStillReported) {
  db.exec(
      "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0);"
      "INSERT INTO commerce_orders(id) VALUES ('server'); COMMIT;");
  EXPECT_EQ(changed(), json::parse(R"(["commerce_orders"])"));
}

TEST_F(SyncCoreUpdateHooks, RecordingIsPerConnectionAndStartsWithInstall) {
  TestDatabase other(dir.file("hooks.sqlite"));
  other.exec("INSERT INTO carts(id) VALUES ('c9')");
  // Empty although this connection has just written: it never ran 'install', so it has no update
  // hook.
  EXPECT_EQ(other.text("SELECT darireru_update_hooks('get')"), "[]");
  EXPECT_EQ(changed(), json::array()) << "another connection's writes are not this one's";
}

TEST_F(SyncCoreUpdateHooks, UnknownModeFails) {
  EXPECT_NE(db.tryExec("SELECT darireru_update_hooks('remove')").find("unknown mode"),
            std::string::npos);
  // NULL is an error as well, not a default mode.
  EXPECT_NE(db.tryExec("SELECT darireru_update_hooks(NULL)"), "");
}

}  // namespace
}  // namespace dz::core
