// Queueing of local changes in ks_crud: entry JSON, transaction ids and the apply switch.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sqlite_core/entry_value.h"
#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

// Two synced tables and a local-only one. The REAL and INTEGER columns let the tests tell a
// changed number, an unchanged one and a NULL apart in the entries.
json orderSchema() {
  json orders = testing::tableJson("commerce_orders", {"customer_id", "status"});
  orders["columns"].push_back({{"name", "discount"}, {"type", "real"}});
  orders["columns"].push_back({{"name", "number"}, {"type", "integer"}});
  json items = testing::tableJson("commerce_order_items", {"order_id", "product_id"});
  items["columns"].push_back({{"name", "quantity"}, {"type", "integer"}});
  return testing::schemaJson(
      {orders, items, testing::tableJson("carts", {"shop_id", "product_id"}, /*localOnly=*/true)});
}

// The schema is installed before each test, so the triggers are in place from the first write. The
// database is a file, which lets a test open a second connection to it.
class SyncCoreQueue : public ::testing::Test {
 protected:
  void SetUp() override { db.install(orderSchema()); }

  dz::testing::TempDir dir;
  TestDatabase db{dir.file("queue.sqlite")};
};

TEST_F(SyncCoreQueue, OneTransactionQueuesItsRowsUnderOneTxIdAndTheNextGetsANewOne) {
  db.exec(
      "BEGIN IMMEDIATE;"
      "INSERT INTO commerce_orders(id, customer_id, status, discount, number) "
      "  VALUES ('o1', 'c1', 'confirmed', 2.5, NULL);"
      "INSERT INTO commerce_order_items(id, order_id, product_id, quantity) VALUES ('i1', 'o1', "
      "'p1', 3);"
      "INSERT INTO commerce_order_items(id, order_id, product_id, quantity) VALUES ('i2', 'o1', "
      "'p2', 1);"
      "COMMIT;");
  // Outside BEGIN and COMMIT this statement is a transaction of its own, so its row must get a
  // later tx_id than the three before it.
  db.exec(
      "INSERT INTO commerce_order_items(id, order_id, product_id, quantity) VALUES ('i3', 'o1', "
      "'p3', 5)");

  const auto rows = db.crud();
  ASSERT_EQ(rows.size(), 4u);
  // number was inserted as NULL and still appears in the data: a PUT lists every declared column,
  // whatever its value.
  EXPECT_EQ(rows[0].data, json::parse(R"({"op":"PUT","type":"commerce_orders","id":"o1",
      "data":{"customer_id":"c1","status":"confirmed","discount":2.5,"number":null}})"));
  EXPECT_EQ(rows[1].data, json::parse(R"({"op":"PUT","type":"commerce_order_items","id":"i1",
      "data":{"order_id":"o1","product_id":"p1","quantity":3}})"));
  EXPECT_EQ(rows[2].data["id"], "i2");
  EXPECT_EQ(rows[0].txId, rows[1].txId);
  EXPECT_EQ(rows[1].txId, rows[2].txId);
  EXPECT_GT(rows[3].txId, rows[2].txId);
  // The rows of one transaction follow each other in the queue.
  EXPECT_EQ(rows[1].id, rows[0].id + 1);
  EXPECT_EQ(rows[2].id, rows[1].id + 1);
}

TEST_F(SyncCoreQueue, UpdateQueuesOnlyTheChangedColumnsAndDeleteQueuesTheId) {
  db.exec(
      "INSERT INTO commerce_orders(id, customer_id, status, discount) VALUES ('o1', 'c1', "
      "'pending', 0)");
  // discount is assigned the 0 it already holds, so the PATCH must leave it out: the trigger
  // compares NEW with OLD and does not look at which columns the SET names. number goes from NULL
  // to 7 and is queued, which a plain <> comparison would miss.
  db.exec(
      "UPDATE commerce_orders SET status = 'confirmed', discount = 0, number = 7 WHERE id = 'o1'");
  db.exec("UPDATE commerce_orders SET status = 'confirmed' WHERE id = 'o1'");
  db.exec("DELETE FROM commerce_orders WHERE id = 'o1'");

  const auto rows = db.crud();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].data, json::parse(R"({"op":"PATCH","type":"commerce_orders","id":"o1",
      "data":{"status":"confirmed","number":7}})"));
  // An UPDATE that changes nothing still queues a PATCH unless the table ignores empty updates.
  EXPECT_EQ(rows[2].data,
            json::parse(R"({"op":"PATCH","type":"commerce_orders","id":"o1","data":{}})"));
  EXPECT_EQ(rows[3].data, json::parse(R"({"op":"DELETE","type":"commerce_orders","id":"o1"})"));
}

TEST_F(SyncCoreQueue, LocalOnlyTablesQueueNothing) {
  // The statements cover insert, replace, update and delete. crudTriggerStatements returns nothing
  // for a local-only table, so there is no trigger that could queue any of them.
  db.exec(
      "INSERT INTO carts(id, shop_id, product_id) VALUES ('k1', 's1', 'p1');"
      "INSERT OR REPLACE INTO carts(id, shop_id, product_id) VALUES ('k1', 's1', 'p2');"
      "UPDATE carts SET shop_id = 's2';"
      "DELETE FROM carts;");
  EXPECT_TRUE(db.crud().empty());
}

TEST_F(SyncCoreQueue, TextIsQueuedByteForByte) {
  const std::string name = "\xd8\xaa\xd9\x85 \"quoted\" 'single' \\ back";  // Arabic + quotes
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.db(), "INSERT INTO commerce_orders(id, customer_id) VALUES ('o1', ?)", -1,
                     &stmt, nullptr);
  // The text is bound rather than written into the SQL, so its quotes and backslash reach the
  // table untouched. Inside the entry they need JSON escapes, and parsing the entry must give back
  // the same bytes.
  sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  EXPECT_EQ(db.crud().at(0).data["data"]["customer_id"], name);
}

TEST_F(SyncCoreQueue, ApplySwitchSkipsQueueingUntilTheTransactionEnds) {
  // The insert, update and delete triggers all test ks_queueing() in their WHEN, so one switch has
  // to silence the three of them, including for rows written earlier in the same transaction.
  db.exec(
      "BEGIN IMMEDIATE;"
      "SELECT darireru_queue_writes(0);"
      "INSERT INTO commerce_orders(id, status) VALUES ('server', 'delivered');"
      "UPDATE commerce_orders SET status = 'cancelled';"
      "DELETE FROM commerce_orders;"
      "COMMIT;");
  EXPECT_TRUE(db.crud().empty());

  // Nothing has turned queueing back on explicitly; the COMMIT above must have ended the switch,
  // or this row would be missing from the queue.
  db.exec("INSERT INTO commerce_orders(id) VALUES ('local')");
  ASSERT_EQ(db.crud().size(), 1u);

  // The switch also ends with a rollback, and can be turned back on within the transaction.
  db.exec("BEGIN IMMEDIATE; SELECT darireru_queue_writes(0); ROLLBACK;");
  // server2 and local2 share a transaction, yet only local2 is queued: the switch acts on each
  // write as it happens, not on the transaction as a whole.
  db.exec(
      "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0);"
      "INSERT INTO commerce_orders(id) VALUES ('server2');"
      "SELECT darireru_queue_writes(1);"
      "INSERT INTO commerce_orders(id) VALUES ('local2');"
      "COMMIT;");
  db.exec("INSERT INTO commerce_orders(id) VALUES ('local3')");
  const auto rows = db.crud();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].data["id"], "local2");
  EXPECT_EQ(rows[2].data["id"], "local3");
}

TEST_F(SyncCoreQueue, ApplySwitchOutsideAWriteTransactionFails) {
  // Without a write transaction nothing would end the switch, and later writes would be lost
  // from the queue.
  EXPECT_NE(db.tryExec("SELECT darireru_queue_writes(0)"), "");
  // A plain BEGIN is deferred and takes no write lock until the first write, so being inside a
  // transaction is not enough for the switch.
  EXPECT_NE(db.tryExec("BEGIN; SELECT darireru_queue_writes(0)"), "");
  // The failed SELECT leaves the transaction from BEGIN open, so it has to be closed before the
  // next write can commit by itself.
  db.exec("ROLLBACK");
  // A refused switch must also have no effect: this write is queued as usual.
  db.exec("INSERT INTO commerce_orders(id) VALUES ('o1')");
  EXPECT_EQ(db.crud().size(), 1u);
}

TEST_F(SyncCoreQueue, TransactionIdsStayDistinctAcrossRollbacksSavepointsAndConnections) {
  db.exec("INSERT INTO commerce_orders(id) VALUES ('a')");
  db.exec("BEGIN IMMEDIATE; INSERT INTO commerce_orders(id) VALUES ('rolled back'); ROLLBACK;");
  // The transaction's first queued change is undone by a savepoint rollback; its later changes
  // still share one id, distinct from the next transaction's.
  db.exec(
      "BEGIN IMMEDIATE; SAVEPOINT s; INSERT INTO commerce_orders(id) VALUES ('undone');"
      "ROLLBACK TO s; RELEASE s;"
      "INSERT INTO commerce_orders(id) VALUES ('b1');"
      "INSERT INTO commerce_orders(id) VALUES ('b2');"
      "COMMIT;");
  db.exec("INSERT INTO commerce_orders(id) VALUES ('c')");
  // The ids have to come from state kept in the file. With a counter held per connection, d could
  // repeat an id the first connection had used, and e could fall behind d.
  TestDatabase other(dir.file("queue.sqlite"));
  other.exec("INSERT INTO commerce_orders(id) VALUES ('d')");
  db.exec("INSERT INTO commerce_orders(id) VALUES ('e')");

  const auto rows = db.crud();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].txId, rows[2].txId);
  // The queue holds a, b1, b2, c, d, e at indexes 0 to 5. Index 2 is left out because b2 shares
  // its id with b1; every other row starts a new transaction and must have a larger id than the
  // row before it.
  for (std::size_t i : {1u, 3u, 4u, 5u}) EXPECT_GT(rows[i].txId, rows[i - 1].txId) << i;
}

TEST_F(SyncCoreQueue, QueueIdsAreNeverReusedAfterTheQueueIsEmptied) {
  db.exec(
      "INSERT INTO commerce_orders(id) VALUES ('a'); INSERT INTO commerce_orders(id) VALUES ('b')");
  const auto before = db.crud();
  // Emptying the table is the case that matters: a plain rowid table would start again at 1, while
  // the queue has to go on above the ids it has already given out. The same holds for tx_id, which
  // therefore cannot be worked out from the rows still queued.
  db.exec("DELETE FROM ks_crud");
  db.exec("INSERT INTO commerce_orders(id) VALUES ('c')");
  const auto after = db.crud();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_GT(after[0].id, before.back().id);
  EXPECT_GT(after[0].txId, before.back().txId);
}

TEST_F(SyncCoreQueue, UploadReaderGroupsTheQueueByTransaction) {
  // The upload side's query: follow consecutive ids while tx_id stays the same.
  const std::string nextTransaction =
      "WITH RECURSIVE crud_entries AS (\n"
      "  SELECT id, tx_id, data FROM ks_crud WHERE id = (SELECT min(id) FROM ks_crud WHERE id > "
      "?)\n"
      "  UNION ALL\n"
      "  SELECT ks_crud.id, ks_crud.tx_id, ks_crud.data FROM ks_crud\n"
      "    INNER JOIN crud_entries ON crud_entries.id + 1 = rowid\n"
      "  WHERE crud_entries.tx_id = ks_crud.tx_id\n"
      ")\n"
      "SELECT json_extract(data, '$.id') FROM crud_entries;";
  // The first transaction queues o1 and i1 with consecutive ids and one tx_id; o2 follows with
  // another tx_id.
  db.exec(
      "BEGIN IMMEDIATE; INSERT INTO commerce_orders(id) VALUES ('o1');"
      "INSERT INTO commerce_order_items(id) VALUES ('i1'); COMMIT;"
      "INSERT INTO commerce_orders(id) VALUES ('o2');");
  // The bound -1 lies below every queue id, so the query starts at o1. It steps to the next id for
  // i1 and stops at o2, whose tx_id differs. A gap between the ids of one transaction would end
  // the walk early, which is why they must be consecutive.
  EXPECT_EQ(db.column(nextTransaction, "-1"), (std::vector<std::string>{"o1", "i1"}));
}

// The refusal comes from a BEFORE UPDATE trigger that aborts the statement, so the row keeps its
// id and no PATCH is queued; the single entry is the insert's. That trigger does not test
// ks_queueing(), so it applies while queueing is off as well.
TEST_F(SyncCoreQueue, ChangingTheIdOfASyncedRowIsRefused) {
  db.exec("INSERT INTO commerce_orders(id) VALUES ('o1')");
  EXPECT_NE(db.tryExec("UPDATE commerce_orders SET id = 'o2'"), "");
  EXPECT_EQ(db.text("SELECT id FROM commerce_orders"), "o1");
  EXPECT_EQ(db.crud().size(), 1u);
}

// REAL values reach the queue exactly as stored: json_object alone would write 15 significant
// digits and change them. Every way a value enters an entry is covered: PUT data, PATCH data,
// the previous values of a PATCH (all of them, or only the changed ones) and of a DELETE, and
// an entry whose metadata is merged in.
class CrudEntryReal : public ::testing::Test {
 protected:
  // Table "t" with the REAL columns "a" and "b", previous values and metadata included.
  void install(bool onlyChangedOld) {
    // tableJson is called without columns, and the list is then replaced, because both columns
    // have to be REAL.
    json table = testing::tableJson("t", {});
    table["columns"] = {{{"name", "a"}, {"type", "real"}}, {{"name", "b"}, {"type", "real"}}};
    table["include_old"] = true;
    // The flag selects how the previous values of a PATCH are built: with true they go through
    // ks_changed_object, with false through json_object and ks_entry_value. Both paths must keep
    // the digits.
    table["include_old_only_when_changed"] = onlyChangedOld;
    table["include_metadata"] = true;
    db.install(testing::schemaJson({table}));
  }

  // Runs `sql` with the doubles bound in order.
  void run(const char* sql, std::initializer_list<double> values) {
    sqlite3_stmt* stmt = nullptr;
    // ASSERT_EQ returns from this helper only; the calling test goes on and reports its own
    // failures.
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    int index = 1;
    // Binding hands SQLite the exact double, with no decimal text in between that could round it.
    // Parameter numbers start at 1.
    for (double value : values) sqlite3_bind_double(stmt, index++, value);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.db());
    sqlite3_finalize(stmt);
  }

  // The double under `key` of `object`; fails unless it is a JSON floating-point number.
  static double real(const json& object, const char* key) {
    const json& value = object.at(key);
    // The type needs its own check, because get<double>() would also convert an integer and hide a
    // lost ".0".
    EXPECT_TRUE(value.is_number_float()) << key << ": " << value.dump();
    return value.get<double>();
  }

  dz::testing::TempDir dir;
  TestDatabase db{dir.file("real.sqlite")};
};

const double kReals[] = {0.1 + 0.2,           1.0 / 3.0, 123456789.12345679, 1e-300,
                         9223372036854775808.0, 1e300,     -2.5e-17,           3.0};

TEST_F(CrudEntryReal, EveryEntryCarriesTheExactDouble) {
  for (const bool onlyChangedOld : {false, true}) {
    SCOPED_TRACE(onlyChangedOld ? "old values when changed" : "all old values");
    for (const double value : kReals) {
      SCOPED_TRACE(value);
      // Dropping the table removes its triggers too, so install() builds both again for the
      // current option. IF EXISTS covers the first pass.
      db.exec("DROP TABLE IF EXISTS t");
      install(onlyChangedOld);
      // The queue is a separate table and outlives the drop; without this the entries of the pass
      // before would break the count of four below.
      db.exec("DELETE FROM ks_crud");
      // A second value that differs from the first, so the UPDATE can swap the columns and change
      // both. For 3.0 it is about -0.43. As both columns change, "old" holds the same two values
      // in either mode.
      const double other = -value / 7;
      run("INSERT INTO t(id, a, b) VALUES ('r', ?, ?)", {value, other});
      // This row has metadata, so its entry passes through json_patch, which must not round the
      // number either.
      run("INSERT INTO t(id, a, _metadata) VALUES ('m', ?, 'why')", {value});
      run("UPDATE t SET a = ?, b = ? WHERE id = 'r'", {other, value});
      run("DELETE FROM t WHERE id = 'r'", {});

      const auto rows = db.crud();
      ASSERT_EQ(rows.size(), 4u);
      const json& put = rows[0].data;
      EXPECT_EQ(real(put["data"], "a"), value);
      EXPECT_EQ(real(put["data"], "b"), other);
      EXPECT_EQ(real(rows[1].data["data"], "a"), value);
      EXPECT_EQ(rows[1].data["metadata"], "why");
      const json& patch = rows[2].data;
      EXPECT_EQ(real(patch["data"], "a"), other);
      EXPECT_EQ(real(patch["data"], "b"), value);
      EXPECT_EQ(real(patch["old"], "a"), value);
      EXPECT_EQ(real(patch["old"], "b"), other);
      const json& deleted = rows[3].data;
      // The DELETE sees the row as the UPDATE left it, so the two values are the other way round
      // than in the PUT.
      EXPECT_EQ(real(deleted["old"], "a"), other);
      EXPECT_EQ(real(deleted["old"], "b"), value);
    }
  }
}

TEST_F(CrudEntryReal, WritesTheShortestTextThatReadsBack) {
  install(false);
  run("INSERT INTO t(id, a, b) VALUES ('r', ?, ?)", {0.1 + 0.2, 123456789.12345679});
  run("UPDATE t SET a = ?, b = ?", {1e-300, 9223372036854775808.0});
  // The entries are compared as text here, not as parsed numbers, because the test is about the
  // written form: a longer spelling of the same double would pass a numeric comparison.
  EXPECT_EQ(db.column("SELECT json_extract(data, '$.data') FROM ks_crud ORDER BY id"),
            (std::vector<std::string>{R"({"a":0.30000000000000004,"b":123456789.12345679})",
                                      R"({"a":1e-300,"b":9223372036854775808.0})"}));
  // A whole number in a REAL column stays a floating-point number; a text passes through.
  db.exec("DELETE FROM ks_crud; UPDATE t SET a = 3, b = 'x'");
  // The REAL column stores the integer 3 as 3.0, and the entry keeps it so. 'x' cannot be
  // converted to a number, so SQLite stores it as text and it is queued as a string.
  EXPECT_EQ(db.text("SELECT json_extract(data, '$.data') FROM ks_crud"), R"({"a":3.0,"b":"x"})");
}

TEST_F(CrudEntryReal, AnInfiniteValueStillMakesAValidEntry) {
  // json_object alone would write the bare word Inf, and every JSON function reading the queue
  // would then fail on that row.
  install(false);
  // Both literals are beyond the range of a double, so SQLite reads them as plus and minus
  // infinity.
  db.exec("INSERT INTO t(id, a, b) VALUES ('r', 1e999, -1e999)");
  EXPECT_EQ(db.text("SELECT json_valid(data) FROM ks_crud"), "1");
  // The || turns both values into text, so this checks how they read back and not which JSON type
  // the entry gives them.
  EXPECT_EQ(db.text("SELECT json_extract(data, '$.data.a') || ' ' ||"
                    " json_extract(data, '$.data.b') FROM ks_crud"),
            "Inf -Inf");
}

TEST(CrudEntryRealText, WholeNumbersStayFloatingAndEveryTextReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3.0, "3.0"},
      {-0.0, "-0.0"},
      {1e20, "1e+20"},
      {123456789012345680000.0, "123456789012345683968.0"},  // fixed form: exact digits
      {0.5, "0.5"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& c : cases) {
    // The text check is the one that guards the sign of -0.0, since -0.0 == 0.0 holds in the
    // numeric comparison below. "1e+20" has no decimal point, but its exponent is enough for the
    // parser to take it as floating-point.
    EXPECT_EQ(entryRealText(c.value), c.text);
    const json parsed = json::parse(entryRealText(c.value));
    EXPECT_TRUE(parsed.is_number_float()) << c.text;
    EXPECT_EQ(parsed.get<double>(), c.value) << c.text;
  }
}

// One case per table option: what a statement queues.
// The update triggers write the changed columns with ks_changed_object; it must write exactly
// the object that SQLite's own JSON functions wrote for them, json_group_object over the columns
// whose value IS NOT the old one, so the queue's entries keep their bytes.
TEST(CrudChangedObject, WritesWhatSqlitesJsonGroupObjectWrites) {
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("changed.sqlite"));
  // Each pair holds SQL expressions, not values: the new value and the one it is compared with. 1
  // against 1.0 counts as unchanged, while '1' against 1 is a change. 9007199254740993 and
  // 9007199254740992.0 differ by one, but would look equal if the integer were first converted to
  // a double, which cannot hold 2^53 + 1.
  const struct {
    const char* value;
    const char* other;
  } cases[] = {
      {"'a\"b\\c/d'", "NULL"},
      {"char(1, 8, 9, 10, 12, 13, 31, 34, 92, 127, 1605)", "''"},
      {"'ماء'", "'ماء '"},
      {"''", "NULL"},
      {"NULL", "''"},
      {"NULL", "NULL"},
      {"1", "1.0"},
      {"1.0", "1"},
      {"'1'", "1"},
      {"9007199254740993", "9007199254740992.0"},
      {"9223372036854775807", "9223372036854775807.0"},
      {"-9223372036854775808", "-9223372036854775808.0"},
      {"-9223372036854775808", "NULL"},
      {"0.1 + 0.2", "0.3"},
      {"-0.0", "0.0"},
      {"3.0", "4"},
      {"1e999", "NULL"},
      {"x'00ff'", "x'00ff'"},
      {"x'00ff'", "x'00fe'"},
      {"x'00ff'", "'x'"},
  };
  // Returns the first column of the first row, or the error text when the step fails. Where both
  // forms refuse a value, the comparison therefore still runs and requires the same message.
  const auto answer = [&](const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.db(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      // The text is copied here because SQLite's pointer is no longer valid once the statement is
      // finalized.
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      result = std::string("error: ") + sqlite3_errmsg(db.db());
    }
    sqlite3_finalize(stmt);
    return result;
  };
  // Both forms inside json_object, as the triggers use them.
  const auto compare = [&](const std::vector<std::pair<std::string, std::string>>& columns) {
    std::string triples;
    std::string selects;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string key = "'k" + std::to_string(i) + "'";
      const auto& [value, other] = columns[i];
      // For a first column with 1 and 1.0, triples becomes 'k0', 1, 1.0 and selects becomes SELECT
      // 'k0' AS k, 1 AS v WHERE 1 IS NOT 1.0. That SELECT gives no row, so the key must be missing
      // from both objects.
      triples += (i == 0 ? "" : ", ") + key + ", " + value + ", " + other;
      selects += std::string(i == 0 ? "" : " UNION ALL ") + "SELECT " + key + " AS k, " + value +
                 " AS v WHERE " + value + " IS NOT " + other;
    }
    // json() makes the outer json_object nest the subquery's result as an object; as plain text it
    // would be written as a quoted string.
    const std::string expected = answer(
        "SELECT json_object('data', json((SELECT json_group_object(k, ks_entry_value(v)) FROM (" +
        selects + "))))");
    EXPECT_EQ(answer("SELECT json_object('data', ks_changed_object(" + triples + "))"), expected)
        << triples;
  };
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& c : cases) {
    compare({{c.value, c.other}});
    // SQLite's JSON functions reject blobs, and one error would hide the other columns of the
    // combined call, so the two changed blobs are tested alone above. The blob compared with
    // itself stays in: it is unchanged and so is not written.
    if (std::string(c.value).starts_with("x'") && std::string(c.value) != c.other) continue;
    all.emplace_back(c.value, c.other);
  }
  // The 18 remaining pairs make 54 arguments, which fits in one call. Together they also test the
  // commas between keys and the gaps left by unchanged columns.
  compare(all);
  // A row where nothing changed writes {}.
  compare({{"1", "1"}, {"NULL", "NULL"}});
}

// A table of 63 columns needs more arguments than one SQL function call takes.
TEST(CrudChangedObject, AWideTablesUpdateQueuesEveryChangedColumnInOrder) {
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("wide.sqlite"));
  std::vector<std::string> names;
  // Three arguments per column make 189 for 63 columns, over the limit of 127. The trigger
  // therefore nests two calls: the inner one takes c1 to c42 with 126 arguments, the outer one
  // that object plus c43 to c63, 64 in all.
  for (int i = 1; i <= 63; ++i) names.push_back("c" + std::to_string(i));
  json table = testing::tableJson("t", names);
  table.update({{"include_old", true}, {"include_old_only_when_changed", true}});
  db.install(testing::schemaJson({table}));
  db.exec("INSERT INTO t(id, c1, c42, c63) VALUES ('r', 'a', 'b', 'c')");
  // c42 is the last column of the inner call and c43 the first of the outer one, so a column lost
  // or repeated at the border would show. c62 is set to the value c63 held before, so pairing it
  // with its neighbour's old value would make it look unchanged.
  db.exec("UPDATE t SET c1 = 'x', c42 = NULL, c43 = 'y', c62 = 'c', c63 = 'z'");
  EXPECT_EQ(db.crud().back().data,
            json::parse(R"({"op":"PATCH","type":"t","id":"r",
                "data":{"c1":"x","c42":null,"c43":"y","c62":"c","c63":"z"},
                "old":{"c1":"a","c42":"b","c43":null,"c62":null,"c63":"c"}})"));
}

struct EntryCase {
  // Ends up in the gtest name through the generator below, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  json options;       // merged into the table object
  const char* sql;    // runs after "INSERT INTO t(id, a, b) VALUES ('r', 'a0', 'b0')"
  const char* entry;  // the last queued entry, or "null" when the statement queued nothing
};

// gtest finds this through argument-dependent lookup and prints the case name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class SyncCoreEntryJson : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SyncCoreEntryJson, QueuesTheEntryTheTableAsksFor) {
  const EntryCase& c = GetParam();
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("entry.sqlite"));
  json table = testing::tableJson("t", {"a", "b"});
  // update() adds the options as top-level keys of the table object and replaces those already
  // there.
  table.update(c.options);
  db.install(testing::schemaJson({table}));
  db.exec("INSERT INTO t(id, a, b) VALUES ('r', 'a0', 'b0')");
  // The insert above queues a PUT even for an insert-only table, so the count is taken after it
  // and covers the seed row.
  const auto before = db.crud().size();
  db.exec(c.sql);
  const auto rows = db.crud();
  if (json::parse(c.entry).is_null()) {
    EXPECT_EQ(rows.size(), before);
  } else {
    // Without a new entry, back() would be the seed row's PUT, so the count is asserted before the
    // entry is compared.
    ASSERT_GT(rows.size(), before);
    EXPECT_EQ(rows.back().data, json::parse(c.entry));
  }
}

// Every case starts from the row r with a0 and b0. OldOnPatch reports both old values though only
// a changed; OldFiltered reports b although it did not change, since the filter alone decides;
// OldOnlyWhenChanged reports just a. EmptyUpdateIgnored writes the a0 already stored, so nothing
// may be queued, while NonEmptyUpdateKept uses the same option with a real change.
INSTANTIATE_TEST_SUITE_P(
    SyncCoreTableOptions, SyncCoreEntryJson,
    ::testing::Values(
        EntryCase{
            "OldOnPatch",
            {{"include_old", true}},
            "UPDATE t SET a = 'a1'",
            R"({"op":"PATCH","type":"t","id":"r","data":{"a":"a1"},"old":{"a":"a0","b":"b0"}})"},
        EntryCase{"OldOnDelete",
                  {{"include_old", true}},
                  "DELETE FROM t",
                  R"({"op":"DELETE","type":"t","id":"r","old":{"a":"a0","b":"b0"}})"},
        EntryCase{"OldFiltered",
                  {{"include_old", {"b"}}},
                  "UPDATE t SET a = 'a1'",
                  R"({"op":"PATCH","type":"t","id":"r","data":{"a":"a1"},"old":{"b":"b0"}})"},
        EntryCase{"OldOnlyWhenChanged",
                  {{"include_old", true}, {"include_old_only_when_changed", true}},
                  "UPDATE t SET a = 'a1'",
                  R"({"op":"PATCH","type":"t","id":"r","data":{"a":"a1"},"old":{"a":"a0"}})"},
        EntryCase{"MetadataOnPut",
                  {{"include_metadata", true}},
                  "INSERT INTO t(id, a, _metadata) VALUES ('s', 'x', 'why')",
                  R"({"op":"PUT","type":"t","id":"s","data":{"a":"x","b":null},"metadata":"why"})"},
        EntryCase{"NoMetadataKeyWhenNull",
                  {{"include_metadata", true}},
                  "UPDATE t SET b = NULL",
                  R"({"op":"PATCH","type":"t","id":"r","data":{"b":null}})"},
        EntryCase{
            "EmptyUpdateIgnored", {{"ignore_empty_update", true}}, "UPDATE t SET a = 'a0'", "null"},
        EntryCase{"NonEmptyUpdateKept",
                  {{"ignore_empty_update", true}},
                  "UPDATE t SET a = 'a1'",
                  R"({"op":"PATCH","type":"t","id":"r","data":{"a":"a1"}})"},
        EntryCase{
            "InsertOnlySkipsUpdates", {{"insert_only", true}}, "UPDATE t SET a = 'a1'", "null"},
        EntryCase{"InsertOnlySkipsDeletes", {{"insert_only", true}}, "DELETE FROM t", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dz::core
