/*
 * Runs Schema::validate() over a list of cases and compares the error it throws, or the lack of
 * one, with the expected value. Small builders make tables that vary in one respect, outcome()
 * turns a throw into a comparable value, and describe() makes it readable in a failure message.
 * Several cases break two rules at once to fix the order in which the checks run. A second test
 * calls Table::validate() directly and reads the fields of its error.
 */
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/db/schema.h"
#include "engine/db/schema_errors.h"

namespace dz::engine {
namespace {

// Names run c0, c1, c2 and so on, unique and valid, so only the number of columns can make
// validation fail.
std::vector<Column> textColumns(int count) {
  std::vector<Column> columns;
  for (int i = 0; i < count; ++i) columns.push_back(Column::text("c" + std::to_string(i)));
  return columns;
}

Table withColumns(std::vector<Column> columns, std::vector<Index> indexes = {}) {
  return Table("t", std::move(columns), std::move(indexes));
}

// The fourth constructor argument makes the table local-only. Default tracking options are enough,
// since the check asks only whether they are present.
Table localTable(bool trackMetadata, bool trackPrevious) {
  return Table("t", {Column::text("a")}, {}, true, false, std::nullopt, trackMetadata,
               trackPrevious ? std::optional(TrackPreviousValuesOptions{}) : std::nullopt);
}

Table withView(std::string view) {
  return Table("t", {Column::text("a")}, {}, false, false, std::move(view));
}

// The statements stay absent because validation reads only the schema part. With no table name,
// the raw table's own name is the one checked for duplicates.
RawTable rawWithSchema(std::string name, std::optional<std::string> tableName,
                       TableOptions options = {}) {
  return RawTable(std::move(name), RawTableSchema{std::move(tableName), std::nullopt, options},
                  std::nullopt, std::nullopt, std::nullopt);
}

using Expected = std::variant<std::monostate, TableError, SchemaError>;

struct Case {
  std::string what;
  Schema schema;
  // std::monostate means that validation must pass.
  Expected expected;
};

std::string describe(const Expected& expected) {
  if (const auto* table = std::get_if<TableError>(&expected)) return table->what();
  if (const auto* schema = std::get_if<SchemaError>(&expected)) return schema->what();
  return "success";
}

// Returns a copy of the caught error, so it outlives the handler. An exception of another type is
// not caught here and fails the running test.
Expected outcome(const Schema& schema) {
  try {
    schema.validate();
  } catch (const TableError& error) {
    return error;
  } catch (const SchemaError& error) {
    return error;
  }
  return std::monostate{};
}

TEST(SchemaValidation, ChecksRunInOrderAndReportTheFirstProblem) {
  // The fields are positional: the first is localOnly, the third trackMetadata and the fourth
  // trackPreviousValues.
  const TableOptions localTracked{true, false, false, TrackPreviousValuesOptions{}, false};
  const TableOptions localMetadata{true, false, true, std::nullopt, false};

  std::vector<Case> cases;
  auto add = [&](std::string what, std::vector<std::variant<Table, RawTable>> tables,
                 Expected expected) {
    cases.push_back({std::move(what), Schema(std::move(tables)), std::move(expected)});
  };

  // The limit counts declared columns only, so the implicit id takes no place: 63 pass and 64
  // fail.
  add("63 columns", {withColumns(textColumns(63))}, std::monostate{});
  add("64 columns", {withColumns(textColumns(64))}, TableError::tooManyColumns("t", 64));
  // The 64 generated columns and id make 65. The count is checked before the loop that would
  // reject id, so the error reports 65.
  add("too many columns comes before a declared id",
      {withColumns([] {
        auto columns = textColumns(64);
        columns.push_back(Column::text("id"));
        return columns;
      }())},
      TableError::tooManyColumns("t", 65));

  add("view name with a space", {withView("my view")}, TableError::invalidViewName("my view"));
  add("valid view name", {withView("my_view-2")}, std::monostate{});
  add("table name is not checked", {Table("my table.x", {Column::text("a")})}, std::monostate{});
  // This table also breaks the local-only rule by tracking metadata, but the view name is checked
  // earlier.
  add("view name comes before local tracking",
      {Table("t", {}, {}, true, false, "bad view", true)}, TableError::invalidViewName("bad view"));

  add("local with previous values and metadata", {localTable(true, true)},
      TableError::trackPreviousForLocalTable("t"));
  add("local with metadata", {localTable(true, false)}, TableError::metadataForLocalTable("t"));
  add("local without tracking", {localTable(false, false)}, std::monostate{});
  add("synced table may track both",
      {Table("t", {Column::text("a")}, {}, false, false, std::nullopt, true,
             TrackPreviousValuesOptions{})},
      std::monostate{});

  add("declared id", {withColumns({Column::text("a"), Column::integer("id")})},
      TableError::customIdColumn("t"));
  add("ID differs in case", {withColumns({Column::text("ID")})}, std::monostate{});
  // The repeated names are not adjacent: the second a is caught because the set of known columns
  // still holds the first.
  add("duplicate column",
      {withColumns({Column::text("a"), Column::real("b"), Column::integer("a")})},
      TableError::duplicateColumn("t", "a"));

  // The last two literals are split before the final b because a hex escape takes in as many hex
  // digits as follow, and b is one.
  for (const char* bad : {"a b", "a.b", "a,b", "a\"b", "a'b", "a#b", "a%b", "a[b", "a]b",
                          "a\tb", "a\nb", "a\xC2\xA0" "b", "a\xE3\x80\x80" "b"}) {
    add(std::string("column name ") + bad, {withColumns({Column::text(bad)})},
        TableError::invalidColumnName("t", bad));
    // The index covers the valid column a, so its own name is the only thing wrong.
    add(std::string("index name ") + bad,
        {withColumns({Column::text("a")}, {Index::ascending(bad, "a")})},
        TableError::invalidIndexName("t", bad));
    add(std::string("view name ") + bad, {withView(bad)}, TableError::invalidViewName(bad));
  }
  add("letters of any script, digits, underscore and hyphen",
      {withColumns({Column::text("اسم_2-x"), Column::text("名前")},
                   {Index::ascending("فهرس-1", "اسم_2-x")})},
      std::monostate{});

  add("duplicate index", {withColumns({Column::text("a")}, {Index::ascending("i", "a"),
                                                              Index::ascending("i", "a")})},
      TableError::duplicateIndex("t", "i"));
  // The set of known columns starts with id, so an index may use it without a declaration.
  add("index over id", {withColumns({Column::text("a")}, {Index::ascending("i", "id")})},
      std::monostate{});
  add("index over an undeclared column",
      {withColumns({Column::text("a")},
                   {Index::ascending("i", std::vector<std::string>{"a", "missing"})})},
      TableError::columnNotFound("t", "missing", "i"));
  add("index column lookup is case-sensitive",
      {withColumns({Column::text("a")}, {Index::ascending("i", "A")})},
      TableError::columnNotFound("t", "A", "i"));
  // Index names are collected afresh for each table, so they need to be unique only within one.
  add("same index name in two tables",
      {Table("t1", {Column::text("a")}, {Index::ascending("i", "a")}),
       Table("t2", {Column::text("a")}, {Index::ascending("i", "a")})},
      std::monostate{});

  add("duplicate table", {Table("t", {}), Table("t", {})}, SchemaError::duplicateTableName("t"));
  // The first t fails its own validation before the loop reaches the second t.
  add("table errors end validation before later duplicates",
      {withColumns({Column::text("id")}), Table("t", {})}, TableError::customIdColumn("t"));
  // Tables and raw tables share one set of names, and the raw table enters it under the name its
  // schema gives, items.
  add("raw table named after a table",
      {Table("items", {}), rawWithSchema("raw", "items")},
      SchemaError::duplicateTableName("items"));
  add("raw table defaults to its own name", {Table("raw", {}), rawWithSchema("raw", std::nullopt)},
      SchemaError::duplicateTableName("raw"));
  // Without a schema the raw table is skipped before its name is looked at, so repeating items
  // passes.
  add("raw table without a schema is never checked",
      {Table("items", {}), RawTable("items", std::nullopt, std::nullopt, std::nullopt)},
      std::monostate{});
  add("raw table tracking reports the raw table's name",
      {rawWithSchema("raw", "app_items", localTracked)},
      TableError::trackPreviousForLocalTable("raw"));
  add("raw table metadata on a local table", {rawWithSchema("raw", std::nullopt, localMetadata)},
      TableError::metadataForLocalTable("raw"));

  for (const auto& c : cases) {
    // Each case is validated twice: comparing texts gives a readable failure, and comparing the
    // values also checks the error type and whatever its equality covers.
    EXPECT_EQ(describe(outcome(c.schema)), describe(c.expected)) << c.what;
    EXPECT_TRUE(outcome(c.schema) == c.expected) << c.what;
  }
}

TEST(SchemaValidation, TableValidatesOnItsOwn) {
  EXPECT_NO_THROW(Table("t", {Column::text("a")}).validate());
  try {
    Table("t", {Column::text("a")}, {Index::ascending("i", "b")}).validate();
    ADD_FAILURE() << "no error";
  } catch (const TableError& error) {
    // The error keeps its parts apart, so the table t, the missing column b and the index i can
    // each be read without parsing the message.
    EXPECT_EQ(error.kind(), TableError::Kind::columnNotFound);
    EXPECT_EQ(error.tableName(), "t");
    EXPECT_EQ(error.columnName(), "b");
    EXPECT_EQ(error.indexName(), "i");
  }
}

}  // namespace
}  // namespace dz::engine
