/*
 * Checks how queued changes become CrudEntry values, by two routes. The decoding tests hand
 * literal JSON to decode and compare the typed fields and the text views made from them. The
 * CrudEntryRowTest fixture instead changes rows in a real database and reads ks_crud back through
 * fromRow, so the JSON the core writes is covered too. The type of exception matters: text that is
 * not UTF-8, text that is not entry JSON and a NULL data column each raise a different one.
 */
#include "engine/db/crud_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/db/darireru_error.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/db/sql_cursor.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using ::testing::ElementsAre;
using ::testing::Pair;
using TextValues = CrudEntry::TextValues;
using TypedValues = CrudEntry::TypedValues;

TEST(CrudEntry, UpdateTypeTravelsAsItsExactText) {
  for (UpdateType type : {UpdateType::put, UpdateType::patch, UpdateType::delete_}) {
    EXPECT_EQ(parseUpdateType(toString(type)), type);
  }
  EXPECT_EQ(toString(UpdateType::delete_), "DELETE");
  // Matching is exact, with no case folding or trimming, and a mismatch gives nullopt instead of
  // an exception.
  EXPECT_EQ(parseUpdateType("put"), std::nullopt);
  EXPECT_EQ(parseUpdateType("PUT "), std::nullopt);
}

TEST(CrudEntry, DecodesEveryMemberAndTreatsNullOptionalKeysAsAbsent) {
  const CrudEntry full = CrudEntry::decode(
      12, 3,
      R"({"op":"PATCH","type":"items","id":"a1","data":{"qty":4},"metadata":"m",)"
      R"("old":{"qty":3},"extra":true})");
  EXPECT_EQ(full.id, "a1");
  EXPECT_EQ(full.clientId, 12);
  EXPECT_EQ(full.op, UpdateType::patch);
  EXPECT_EQ(full.table, "items");
  EXPECT_EQ(full.transactionId, 3);
  EXPECT_EQ(full.metadata, "m");
  EXPECT_EQ(full.opDataTyped, (TypedValues{{"qty", JsonValue(4)}}));
  EXPECT_EQ(full.previousValuesTyped, (TypedValues{{"qty", JsonValue(3)}}));

  const CrudEntry nulls = CrudEntry::decode(
      13, std::nullopt,
      R"({"op":"DELETE","type":"items","id":"a1","data":null,"metadata":null,"old":null})");
  // Same clientId and transactionId as above, so the whole-value comparison can differ only in how
  // null and missing keys were read.
  const CrudEntry missing =
      CrudEntry::decode(13, std::nullopt, R"({"op":"DELETE","type":"items","id":"a1"})");
  EXPECT_EQ(nulls, missing);
  EXPECT_EQ(missing.transactionId, std::nullopt);
  EXPECT_EQ(missing.metadata, std::nullopt);
  EXPECT_EQ(missing.opDataTyped, std::nullopt);
  EXPECT_EQ(missing.opDataText(), std::nullopt);
  EXPECT_EQ(missing.previousValuesText(), std::nullopt);

  const CrudEntry empty =
      CrudEntry::decode(14, 1, R"({"op":"PUT","type":"items","id":"a1","data":{}})");
  // An absent optional never equals a value, so this proves that {} is kept as a present, empty
  // map, distinct from a missing key.
  EXPECT_EQ(empty.opDataTyped, TypedValues{});
  EXPECT_EQ(empty.opDataText(), TextValues{});
}

TEST(CrudEntry, RejectsEntriesThatAreNotEntryJson) {
  const std::vector<std::string> invalid = {
      R"({"op":"put","type":"items","id":"a1"})",          // op outside the three texts
      R"({"op":"PUT","id":"a1"})",                         // no type
      R"({"op":"PUT","type":"items"})",                    // no id
      R"({"op":"PUT","type":"items","id":null})",          // required key holding null
      R"({"op":"PUT","type":"items","id":7})",             // id not a string
      R"({"op":"PUT","type":"items","id":"a1","data":5})",  // data not an object
      R"({"op":"PUT","type":"items","id":"a1","metadata":1})",
      R"(["PUT","items","a1"])",
      R"({"op":"PUT",)",
      "",
  };
  // Each text is valid UTF-8, so it gets past the encoding check and must fail with the JSON
  // library's exception, even where the JSON is well formed and only the op is unknown.
  for (const auto& text : invalid) {
    EXPECT_THROW(CrudEntry::decode(1, 1, text), nlohmann::json::exception) << text;
  }
}

TEST(CrudEntry, TextViewsGiveScalarsAsTextAndNothingForOtherValues) {
  // "neg" is -(2^53 + 1), which a double cannot hold: a detour through double would give
  // -9007199254740992. The double 2.0 becomes "2", so the text view no longer tells it from an
  // integer.
  const CrudEntry entry = CrudEntry::decode(
      1, 1,
      R"({"op":"PUT","type":"items","id":"a1",)"
      R"("data":{"s":"شاي","i":7,"d":1.5,"b":true,"n":null,"a":[1],"o":{"k":1},)"
      R"("tenth":0.1,"whole":2.0,"big":1e21,"neg":-9007199254740993},)"
      R"("old":{"b":false}})");
  EXPECT_EQ(entry.opDataText(), (TextValues{{"s", "شاي"},
                                            {"i", "7"},
                                            {"d", "1.5"},
                                            {"b", "true"},
                                            {"n", std::nullopt},
                                            {"a", std::nullopt},
                                            {"o", std::nullopt},
                                            {"tenth", "0.1"},
                                            {"whole", "2"},
                                            {"big", "1e+21"},
                                            {"neg", "-9007199254740993"}}));
  EXPECT_EQ(entry.previousValuesText(), (TextValues{{"b", "false"}}));
}

TEST(CrudEntry, TextThatIsNotUtf8FailsBeforeDecoding) {
  const std::vector<std::string> invalid = {
      "\xff",
      R"({"op":"PUT","type":"items","id":")" "\xd8" R"("})",  // a sequence cut short
      R"({"op":"PUT","type":"items","id":")" "\xed\xa0\x80" R"("})",  // an encoded surrogate
  };
  // The catch names DarireruError, so a JSON exception escaping from decode would fail the test;
  // that is what proves the UTF-8 check comes first. asOperationFailed is read only after the
  // ASSERT has confirmed that case.
  for (const auto& text : invalid) {
    try {
      CrudEntry::decode(1, 1, text);
      ADD_FAILURE() << "decoded invalid UTF-8";
    } catch (const DarireruError& error) {
      ASSERT_TRUE(error.isOperationFailed());
      EXPECT_EQ(error.asOperationFailed().message, "Invalid UTF-8 in CRUD entry");
      EXPECT_EQ(error.asOperationFailed().underlyingError, nullptr);
    }
  }
  // Valid text in any script passes.
  EXPECT_EQ(CrudEntry::decode(1, 1, R"({"op":"PUT","type":"عملاء","id":"١"})").table, "عملاء");
}

class CrudEntryRowTest : public DatabaseTest {
 protected:
  std::vector<CrudEntry> queued() {
    // getAll passes each row through fromRow, so one bad row makes the whole read throw. The ORDER
    // BY lets tests index entries in id order.
    return run(db->getAll("SELECT id, tx_id, data FROM ks_crud ORDER BY id", &CrudEntry::fromRow));
  }

  std::shared_ptr<DarireruDatabaseImpl> db = open("app.sqlite");
};

TEST_F(CrudEntryRowTest, ReadsTheEntriesTheSyncCoreQueues) {
  run(db->execute("INSERT INTO items (id, name, qty) VALUES ('a1', 'tea', 3)"));
  run(db->execute("UPDATE items SET qty = 4 WHERE id = 'a1'"));
  run(db->execute("DELETE FROM items WHERE id = 'a1'"));

  const auto entries = queued();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].op, UpdateType::put);
  EXPECT_EQ(entries[0].id, "a1");
  EXPECT_EQ(entries[0].table, "items");
  // The row's id is not among the columns, as the entry carries it in its own field.
  EXPECT_EQ(entries[0].opDataTyped, (TypedValues{{"name", JsonValue("tea")}, {"qty", JsonValue(3)}}));
  EXPECT_TRUE(entries[0].transactionId.has_value());
  EXPECT_EQ(entries[1].op, UpdateType::patch);
  // The update lists just the column it set: name is missing although the row still has it.
  EXPECT_EQ(entries[1].opDataText(), (TextValues{{"qty", "4"}}));
  EXPECT_EQ(entries[2].op, UpdateType::delete_);
  EXPECT_LT(entries[0].clientId, entries[1].clientId);
  EXPECT_LT(entries[1].clientId, entries[2].clientId);
}

TEST_F(CrudEntryRowTest, NullDataIsTheCursorsErrorAndBadJsonTheDecodersError) {
  run(db->execute("INSERT INTO ks_crud (id, tx_id, data) VALUES (1, 3, NULL)"));
  EXPECT_THROW(queued(), SqlCursorError);

  // queued() reads the whole table in id order, so row 1 would throw its SqlCursorError before row
  // 2 was reached. Row 2's NULL tx_id is allowed; the missing type and id are what fail.
  run(db->execute("DELETE FROM ks_crud"));
  run(db->execute(R"(INSERT INTO ks_crud (id, tx_id, data) VALUES (2, NULL, '{"op":"PUT"}'))"));
  EXPECT_THROW(queued(), nlohmann::json::exception);
}

}  // namespace
}  // namespace dz::engine
