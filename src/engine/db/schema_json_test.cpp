/*
 * Pins the JSON text that a Schema, Table or RawTable becomes when converted to nlohmann's
 * ordered_json. The tests build a model value, convert it and compare dumped strings, so a changed
 * key order, a missing key or an extra key fails them. They also pin what encoding takes from the
 * declared columns: an index column gets its type from there, and an index over an undeclared name
 * stops the whole conversion with an error.
 */
#include "engine/db/schema_json.h"

#include <gtest/gtest.h>

#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

using Json = nlohmann::ordered_json;

// Gives compact text with the keys in the order the model wrote them. An exception thrown by the
// conversion passes through to the caller, which the undeclared-column test relies on.
std::string encode(const Schema& schema) { return Json(schema).dump(); }

// Compares key order too: ordered_json keeps the order of the text it parsed.
void expectJson(const Json& actual, const char* golden) {
  // Parsing the golden text and dumping it again drops its line breaks and indentation, so it can
  // be laid out for reading while both sides are compared in compact form.
  EXPECT_EQ(actual.dump(), Json::parse(golden).dump());
}

TEST(SchemaJson, SchemaWithEveryOptionEncodesExactly) {
  // Tables and raw tables are interleaved here, while the JSON groups them under two keys, each
  // group in list order.
  Schema schema({
      Table("customers",
            {Column::text("name"), Column::integer("age"), Column::real("balance")},
            {Index("customers_name_age", {{"name", true}, {"age", false}})}),
      RawTable("raw_lists",
               RawTableSchema{std::nullopt, std::vector<std::string>{"title", "owner"},
                              TableOptions{true, false, false, std::nullopt, false}},
               PendingStatement{"INSERT INTO lists (id, title, rest) VALUES (?, ?, ?)",
                                {PendingStatementParameter::id(),
                                 PendingStatementParameter::column("title"),
                                 PendingStatementParameter::rest()}},
               PendingStatement{"DELETE FROM lists WHERE id = ?",
                                {PendingStatementParameter::id()}},
               "DELETE FROM lists"),
      Table("audit", {Column::text("a"), Column::text("b")}, {}, false, true, "audit_view", true,
            TrackPreviousValuesOptions{std::vector<std::string>{"b", "a"}, true}, true),
      RawTable("raw_bare", PendingStatement{"SELECT 1", {}}, std::nullopt, std::nullopt),
      Table("notes", {Column::text("body")}, {Index::ascending("notes_body", "body")}, true,
            false, std::nullopt, false, TrackPreviousValuesOptions{}),
      Table("tags", {Column::text("label")}, {}, false, false, std::nullopt, false,
            TrackPreviousValuesOptions{std::vector<std::string>{}, false}),
  });

  // Previous-value tracking has three encodings: audit lists b and a and gets that array in the
  // same order, notes gives no list and gets true, and tags gives an empty list and gets []. For
  // customers, which has no tracking, both include_old keys are absent. In raw_lists the schema
  // has no table name, so table_name falls back to the raw table's own name.
  expectJson(Json(schema), R"json({
    "tables": [
      {"name": "customers",
       "columns": [{"name": "name", "type": "text"}, {"name": "age", "type": "integer"},
                   {"name": "balance", "type": "real"}],
       "indexes": [{"name": "customers_name_age",
                    "columns": [{"name": "name", "ascending": true, "type": "text"},
                                {"name": "age", "ascending": false, "type": "integer"}]}],
       "local_only": false, "insert_only": false, "include_metadata": false,
       "ignore_empty_update": false},
      {"name": "audit", "view_name": "audit_view",
       "columns": [{"name": "a", "type": "text"}, {"name": "b", "type": "text"}],
       "indexes": [],
       "local_only": false, "insert_only": true, "include_metadata": true,
       "ignore_empty_update": true, "include_old": ["b", "a"],
       "include_old_only_when_changed": true},
      {"name": "notes",
       "columns": [{"name": "body", "type": "text"}],
       "indexes": [{"name": "notes_body",
                    "columns": [{"name": "body", "ascending": true, "type": "text"}]}],
       "local_only": true, "insert_only": false, "include_metadata": false,
       "ignore_empty_update": false, "include_old": true,
       "include_old_only_when_changed": false},
      {"name": "tags",
       "columns": [{"name": "label", "type": "text"}],
       "indexes": [],
       "local_only": false, "insert_only": false, "include_metadata": false,
       "ignore_empty_update": false, "include_old": [],
       "include_old_only_when_changed": false}
    ],
    "raw_tables": [
      {"name": "raw_lists",
       "put": {"sql": "INSERT INTO lists (id, title, rest) VALUES (?, ?, ?)",
               "params": ["Id", {"Column": "title"}, "Rest"]},
       "delete": {"sql": "DELETE FROM lists WHERE id = ?", "params": ["Id"]},
       "clear": "DELETE FROM lists",
       "table_name": "raw_lists", "synced_columns": ["title", "owner"],
       "local_only": true, "insert_only": false, "include_metadata": false,
       "ignore_empty_update": false},
      {"name": "raw_bare", "put": {"sql": "SELECT 1", "params": []}}
    ]
  })json");

  // Index 1 is audit, although raw_lists stands between it and customers, because raw tables are
  // held in a list of their own. Without an override the view name is the table name.
  EXPECT_EQ(schema.tables()[1].viewName(), "audit_view");
  EXPECT_EQ(schema.tables()[0].viewName(), "customers");
  // Absent delete, clear and schema parts leave their keys out instead of writing null.
  EXPECT_EQ(schema.rawTables()[1].jsonDescription(),
            R"({"name":"raw_bare","put":{"sql":"SELECT 1","params":[]}})");
}

TEST(SchemaJson, SchemaListSplitsByKindKeepingOrder) {
  Schema schema({Table("a", {}), RawTable("b", std::nullopt, std::nullopt, std::nullopt),
                 Table("c", {})});
  // An ASSERT, because the lines below index into the list and would read past its end if the size
  // were wrong.
  ASSERT_EQ(schema.tables().size(), 2u);
  EXPECT_EQ(schema.tables()[0].name(), "a");
  EXPECT_EQ(schema.tables()[1].name(), "c");
  ASSERT_EQ(schema.rawTables().size(), 1u);
  EXPECT_EQ(schema.rawTables()[0].name, "b");
  // Empty columns and indexes are still written as [], whereas the raw table, with all its parts
  // absent, shrinks to its name.
  EXPECT_EQ(encode(schema),
            R"({"tables":[)"
            R"({"name":"a","columns":[],"indexes":[],"local_only":false,"insert_only":false,)"
            R"("include_metadata":false,"ignore_empty_update":false},)"
            R"({"name":"c","columns":[],"indexes":[],"local_only":false,"insert_only":false,)"
            R"("include_metadata":false,"ignore_empty_update":false}],)"
            R"("raw_tables":[{"name":"b"}]})");
}

// The type of an index column is looked up among the declared columns, so the implicit id fails
// here even though Table::validate() accepts an index over it. The case Name shows that the lookup
// is case-sensitive.
TEST(SchemaJson, IndexOverAnUndeclaredColumnFailsTheWholeEncoding) {
  struct Case {
    const char* column;
    const char* message;
  };
  const Case cases[] = {
      {"id", "Unserializable schema: Index items_key references column id which does not "
             "exist in items"},
      {"Name", "Unserializable schema: Index items_key references column Name which does not "
               "exist in items"},
  };
  for (const auto& c : cases) {
    // A valid table comes before the bad one, and a valid index column before the bad column, so
    // the error must end the encoding even after good parts were handled.
    Schema schema({Table("ok", {Column::text("x")}),
                   Table("items", {Column::text("name")},
                         {Index::ascending("items_key", std::vector<std::string>{"name",
                                                                                 c.column})})});
    try {
      encode(schema);
      ADD_FAILURE() << "encoded an index over " << c.column;
    } catch (const DarireruError& error) {
      ASSERT_TRUE(error.isOperationFailed());
      // The encoder raises this error itself, so there is no underlying cause to carry.
      EXPECT_EQ(error.asOperationFailed().underlyingError, nullptr);
      EXPECT_EQ(error.description(), c.message);
    }
  }
}

TEST(SchemaJson, IndexOverADuplicatedColumnTakesTheFirstType) {
  // Encoding accepts the repeated column, which Table::validate() would reject. The first
  // declaration of v is an integer and the second a text, so the index column is written as
  // integer.
  Table table("t", {Column::integer("v"), Column::text("v")}, {Index::ascending("t_v", "v")});
  EXPECT_EQ(Json(table)["indexes"][0]["columns"][0]["type"], "integer");
}

TEST(SchemaJson, RawTableSchemaNamesItsTable) {
  // The schema's table name app_items goes to table_name beside the raw table's own name. Absent
  // synced columns leave that key out.
  RawTable named("raw", RawTableSchema{"app_items", std::nullopt, TableOptions{}}, std::nullopt,
                 std::nullopt, std::nullopt);
  EXPECT_EQ(Json(named).dump(),
            R"({"name":"raw","table_name":"app_items","local_only":false,"insert_only":false,)"
            R"("include_metadata":false,"ignore_empty_update":false})");
}

}  // namespace
}  // namespace dz::engine
