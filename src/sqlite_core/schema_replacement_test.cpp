// Installing and replacing the schema: tables, columns, indexes, idempotence, bad schemas.
#include <gtest/gtest.h>

#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

// A local-only table, so its writes are not queued. Every call builds a fresh value, so a test may
// edit its copy without affecting the others. The index "carts_shop" is installed as
// ks_index_carts_carts_shop: the prefix, the table name, then the declared name.
json cartsTable() {
  json carts = testing::tableJson("carts", {"shop_id", "product_id"}, /*localOnly=*/true);
  carts["columns"].push_back({{"name", "qty"}, {"type", "integer"}});
  carts["indexes"].push_back(
      {{"name", "carts_shop"},
       {"columns", {{{"name", "shop_id"}, {"ascending", true}, {"type", "text"}}}}});
  return carts;
}

// A synced table, whose writes land in ks_crud until a test sets "local_only". Its index mixes
// directions, category_key ascending and name descending, so a lost or swapped direction shows up.
json productsTable() {
  json products = testing::tableJson("commerce_products", {"name", "category_key"});
  products["indexes"].push_back(
      {{"name", "by_category"},
       {"columns",
        {{{"name", "category_key"}, {"ascending", true}, {"type", "text"}},
         {{"name", "name"}, {"ascending", false}, {"type", "text"}}}}});
  return products;
}

class SyncCoreSchema : public ::testing::Test {
 protected:
  // Column names in table order, so the comparisons also check that "id" comes first and that
  // added columns go to the end.
  std::vector<std::string> columnsOf(const std::string& table) {
    return db.column("SELECT name FROM pragma_table_info(?)", table);
  }
  // The page where a table or index begins, as text. The tests use it as an identity: an index
  // that was left alone keeps its page.
  std::string rootPage(const std::string& name) {
    return db.text("SELECT rootpage FROM sqlite_master WHERE name = ?", name);
  }

  // Declared before `db` because members are destroyed in reverse order: the database object goes
  // first, then the directory that holds its file.
  dz::testing::TempDir dir;
  TestDatabase db{dir.file("schema.sqlite")};
};

TEST_F(SyncCoreSchema, CreatesTablesWithIdPrimaryKeyColumnsAndIndexes) {
  db.install(testing::schemaJson({cartsTable(), productsTable()}));
  EXPECT_EQ(columnsOf("carts"), (std::vector<std::string>{"id", "shop_id", "product_id", "qty"}));
  EXPECT_EQ(db.text("SELECT pk FROM pragma_table_info('carts') WHERE name = 'id'"), "1");
  EXPECT_EQ(db.text("SELECT \"notnull\" FROM pragma_table_info('carts') WHERE name = 'id'"), "1");
  EXPECT_EQ(db.text("SELECT type FROM pragma_table_info('carts') WHERE name = 'qty'"), "INTEGER");
  EXPECT_EQ(db.column("SELECT name || ':' || desc FROM "
                      "pragma_index_xinfo('ks_index_commerce_products_by_category') WHERE key"),
            (std::vector<std::string>{"category_key:0", "name:1"}));
  // Rows without an id are refused, and ids are unique: INSERT OR REPLACE replaces.
  EXPECT_NE(db.tryExec("INSERT INTO carts(shop_id) VALUES ('s1')"), "");
  // Both statements use id 'a'. Without a unique id both rows would stay and group_concat would
  // give two values instead of "2".
  db.exec(
      "INSERT OR REPLACE INTO carts(id, qty) VALUES ('a', 1); INSERT OR REPLACE INTO carts(id, "
      "qty) VALUES ('a', 2)");
  EXPECT_EQ(db.text("SELECT group_concat(qty) FROM carts"), "2");
}

TEST_F(SyncCoreSchema, WatchedQueriesFindTheDeclaredTableThroughItsIndexPages) {
  db.install(testing::schemaJson({cartsTable()}));
  // A watched query keeps the root pages the query plan opens and maps them to table names.
  sqlite3_stmt* stmt = nullptr;
  // EXPLAIN returns the compiled program, one instruction per row, without running the query.
  // product_id is not part of the index on shop_id, so a search through that index must read the
  // table as well.
  ASSERT_EQ(sqlite3_prepare_v2(db.db(), "EXPLAIN SELECT product_id FROM carts WHERE shop_id = 's1'",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  std::vector<std::string> names;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string opcode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    // EXPLAIN's columns are addr, opcode, p1, p2, p3 and so on. For OpenRead, column 3 (p2) is the
    // root page and column 4 (p3) the database number, where 0 is the main database.
    if (opcode == "OpenRead" && sqlite3_column_int64(stmt, 4) == 0) {
      // For an index, tbl_name is the table it belongs to, so table pages and index pages both map
      // to "carts".
      names.push_back(db.text("SELECT tbl_name FROM sqlite_master WHERE rootpage = ?",
                              std::to_string(sqlite3_column_int64(stmt, 3))));
    }
  }
  sqlite3_finalize(stmt);
  // Without this check the loop below would pass even if no OpenRead had been found.
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_EQ(name, "carts");
}

TEST_F(SyncCoreSchema, ReplacingTwiceKeepsRowsAndAddsNewColumns) {
  db.install(testing::schemaJson({cartsTable(), productsTable()}));
  db.exec(
      "INSERT INTO carts(id, shop_id, qty) VALUES ('c1', 's1', 2);"
      "INSERT INTO commerce_products(id, name) VALUES ('p1', 'Tea')");
  // Taken before the second installation, to compare with the page after it.
  const std::string indexPage = rootPage("ks_index_carts_carts_shop");

  db.replaceSchema(testing::schemaJson({cartsTable(), productsTable()}));
  // The expected "s12" is shop_id 's1' followed directly by qty 2.
  EXPECT_EQ(db.text("SELECT shop_id || qty FROM carts"), "s12");
  EXPECT_EQ(rootPage("ks_index_carts_carts_shop"), indexPage)
      << "an unchanged index is not rebuilt";

  json products = productsTable();
  // Only the new schema declares barcode, while row 'p1' already exists: the column must be added
  // to a filled table.
  products["columns"].push_back({{"name", "barcode"}, {"type", "text"}});
  db.replaceSchema(testing::schemaJson({cartsTable(), products}));
  EXPECT_EQ(db.text("SELECT name FROM commerce_products"), "Tea");
  // The queue is emptied first because the INSERT above was queued too. What remains comes from
  // this UPDATE alone, and its entry holds just the changed column, without name.
  db.exec("DELETE FROM ks_crud; UPDATE commerce_products SET barcode = '123'");
  EXPECT_EQ(db.crud().at(0).data,
            json::parse(
                R"({"op":"PATCH","type":"commerce_products","id":"p1","data":{"barcode":"123"}})"));
  // Triggers left over from an earlier installation would queue the same update again and raise
  // this count.
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_crud"), "1") << "each change is queued once";
}

TEST_F(SyncCoreSchema, ChangedIndexesAreRebuiltAndDroppedOnesRemoved) {
  db.install(testing::schemaJson({cartsTable(), productsTable()}));
  json carts = cartsTable();
  // The index keeps its name and changes only its column, so a comparison by name alone would
  // wrongly leave the old index in place.
  carts["indexes"][0]["columns"][0]["name"] = "product_id";
  db.replaceSchema(testing::schemaJson(
      {carts, testing::tableJson("commerce_products", {"name", "category_key"})}));
  EXPECT_EQ(db.column("SELECT name FROM pragma_index_info('ks_index_carts_carts_shop')"),
            (std::vector<std::string>{"product_id"}));
  // The TEXT primary key has an automatic index that SQLite lists with a NULL sql. Leaving it out
  // counts only indexes made by CREATE INDEX.
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'commerce_products' AND "
                    "type = 'index' AND sql IS NOT NULL"),
            "0");
}

// SQLite index names are unique within a database, not within a table. Both declared "by_x"
// indexes can exist only because the installed name includes the table name.
TEST_F(SyncCoreSchema, IndexNamesMayRepeatAcrossTables) {
  json a = testing::tableJson("a", {"x"});
  json b = testing::tableJson("b", {"x"});
  const json index = {{"name", "by_x"},
                      {"columns", {{{"name", "x"}, {"ascending", true}, {"type", "text"}}}}};
  a["indexes"].push_back(index);
  b["indexes"].push_back(index);
  db.install(testing::schemaJson({a, b}));
  EXPECT_EQ(
      db.text("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'ks_index_%'"),
      "2");
}

TEST_F(SyncCoreSchema, TablesLeavingTheSchemaOrBecomingLocalKeepRowsButStopQueueing) {
  db.install(
      testing::schemaJson({productsTable(), testing::tableJson("commerce_routes", {"name"})}));
  db.exec(
      "INSERT INTO commerce_products(id, name) VALUES ('p1', 'Tea');"
      "INSERT INTO commerce_routes(id, name) VALUES ('r1', 'North')");
  // Drops the entries of the two inserts, so that the check for an empty queue sees only the later
  // updates.
  db.exec("DELETE FROM ks_crud");

  // Two ways to stop queueing at once: commerce_products becomes local-only, and commerce_routes
  // is left out of the schema.
  json products = productsTable();
  products["local_only"] = true;
  db.replaceSchema(testing::schemaJson({products}));
  db.exec(
      "UPDATE commerce_products SET name = 'Coffee'; UPDATE commerce_routes SET name = 'South'");
  EXPECT_TRUE(db.crud().empty());
  EXPECT_EQ(db.text("SELECT name FROM commerce_routes"), "South");

  db.replaceSchema(testing::schemaJson({productsTable()}));
  db.exec("UPDATE commerce_products SET name = 'Milk'");
  // Exactly one entry: 'Milk' is queued, while the change to 'Coffee' made during the local-only
  // time is not queued afterwards.
  EXPECT_EQ(db.crud().size(), 1u) << "a table synced again queues again";
}

TEST_F(SyncCoreSchema, ViewNameIsTheTablesLocalName) {
  json table = testing::tableJson("remote_name", {"a"});
  table["view_name"] = "local_name";
  db.install(testing::schemaJson({table}));
  db.exec("INSERT INTO local_name(id, a) VALUES ('r', 'x')");
  // Statements use the local name, but the queued entry carries the declared remote name. No table
  // called remote_name exists, as the next check shows.
  EXPECT_EQ(db.crud().at(0).data["type"], "remote_name");
  EXPECT_NE(db.tryExec("SELECT * FROM remote_name"), "");
}

TEST_F(SyncCoreSchema, NamesAreQuotedSafely) {
  // The name holds double quotes, a semicolon and a whole statement. Pasted unquoted into
  // generated SQL, it would end the statement early and drop ks_crud.
  json table = testing::tableJson("odd \"table\"; DROP TABLE ks_crud; --", {"it's", "a\"b", "x y"});
  db.install(testing::schemaJson({table}));
  db.exec(
      "INSERT INTO \"odd \"\"table\"\"; DROP TABLE ks_crud; --\"(id, \"it's\", \"a\"\"b\") VALUES "
      "('r', '1', '2')");
  const auto rows = db.crud();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].data["type"], "odd \"table\"; DROP TABLE ks_crud; --");
  // An insert queues every declared column, so "x y", which was not given a value, appears as
  // null.
  EXPECT_EQ(rows[0].data["data"], json::parse(R"({"it's":"1","a\"b":"2","x y":null})"));
}

TEST_F(SyncCoreSchema, AFailingReplacementChangesNothing) {
  db.install(testing::schemaJson({cartsTable()}));
  db.exec("CREATE VIEW taken AS SELECT 1");
  // The first table is fine; the second cannot be created, so neither change lands.
  json carts = cartsTable();
  // A visible change to the first table. If the replacement were not undone as a whole, "note"
  // would still be there after the second table failed.
  carts["columns"].push_back({{"name", "note"}, {"type", "text"}});
  const std::string error =
      db.tryReplaceSchema(testing::schemaJson({carts, testing::tableJson("taken", {"a"})}).dump());
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  EXPECT_EQ(columnsOf("carts"), (std::vector<std::string>{"id", "shop_id", "product_id", "qty"}));
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name = 'ks_index_carts_carts_shop'"),
            "1");
}

// One faulty schema, with the fragment its error must contain.
struct BadSchema {
  const char* name;
  std::string json;
  const char* message;  // part of the error
};

// GoogleTest finds this function by argument lookup and prints the case name; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const BadSchema& c, std::ostream* os) { *os << c.name; }

class SyncCoreBadSchema : public ::testing::TestWithParam<BadSchema> {};

TEST_P(SyncCoreBadSchema, IsRejectedWithoutTouchingTheDatabase) {
  dz::testing::TempDir dir;
  TestDatabase db(dir.file("bad.sqlite"));
  // Replacing a schema needs darireru_init() first. Without it the call would fail for that reason
  // and not for the fault under test.
  db.exec("SELECT darireru_init()");
  const std::string error = db.tryReplaceSchema(GetParam().json);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // The core's own tables and SQLite's are left out of the count, so 0 means that no declared
  // table was created.
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'ks_%' AND name NOT "
                    "LIKE 'sqlite_%'"),
            "0");
}

std::string withTable(json table) { return testing::schemaJson({table}).dump(); }

// Sets one member of an otherwise valid table, replacing it if present, so each case has a single
// fault.
json tableWith(const std::string& key, json value) {
  json table = testing::tableJson("t", {"a"});
  table[key] = std::move(value);
  return table;
}

// Columns c0 to c63 are 64, one more than the limit of 63 in the expected error.
std::string tooManyColumns() {
  std::vector<std::string> columns;
  for (int i = 0; i < 64; ++i) columns.push_back("c" + std::to_string(i));
  return withTable(testing::tableJson("t", columns));
}

// The pairs "ID" and id, "a" and "A", and "t" and "T" differ only in case, because SQL names are
// compared without regard to it. The case name becomes part of the test name, so it must be unique
// and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SyncCoreSchemaErrors, SyncCoreBadSchema,
    ::testing::Values(
        BadSchema{"NotJson", "{tables", "malformed JSON"},
        BadSchema{"NoTables", "{}", "\"tables\""},
        BadSchema{"DeclaredId", withTable(testing::tableJson("t", {"ID"})),
                  "implicit column \"id\""},
        BadSchema{"DuplicateColumn", withTable(testing::tableJson("t", {"a", "A"})),
                  "declared twice"},
        BadSchema{"UnknownType",
                  withTable(tableWith("columns", {{{"name", "a"}, {"type", "blob"}}})),
                  "unknown type"},
        BadSchema{
            "IndexOverUnknownColumn",
            withTable(tableWith("indexes", {{{"name", "i"}, {"columns", {{{"name", "zz"}}}}}})),
            "unknown column \"zz\""},
        BadSchema{
            "DuplicateTable",
            testing::schemaJson({testing::tableJson("t", {}), testing::tableJson("T", {})}).dump(),
            "two tables"},
        BadSchema{"ReservedName", withTable(testing::tableJson("ks_mine", {})), "reserved"},
        BadSchema{"WrongOptionType", withTable(tableWith("local_only", "yes")), "true or false"},
        BadSchema{"TooManyColumns", tooManyColumns(), "at most 63"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dz::core
