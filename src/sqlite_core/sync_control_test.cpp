// darireru_control: the sync state machine, driven through SQL as the engine drives it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_core/sync_lines.h"
#include "sqlite_core/testing/test_database.h"
#include "testing/temp_dir.h"

namespace dz::core {
namespace {

using nlohmann::json;
using testing::TestDatabase;

constexpr const char* kMarker = "9223372036854775807";

class SyncProtocol : public ::testing::Test {
 protected:
  // `encoding`: the text encoding of the new file, when not SQLite's default UTF-8.
  explicit SyncProtocol(const char* encoding = nullptr) {
    if (encoding != nullptr) db.exec(std::string("PRAGMA encoding = '") + encoding + "'");
    json products = testing::tableJson("products", {"name", "price"});
    products["columns"][1]["type"] = "real";
    db.install(testing::schemaJson({products, testing::tableJson("customers", {"name"}),
                                    testing::tableJson("drafts", {"body"}, /*localOnly=*/true)}));
  }

  // The answer of darireru_control(op, payload), or the SQL error as {"error": message}.
  json tryControl(const std::string& op, std::optional<std::string> payload = std::nullopt) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.db(), "SELECT darireru_control(?, ?)", -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, op.c_str(), -1, SQLITE_TRANSIENT);
    if (payload) sqlite3_bind_text(stmt, 2, payload->c_str(), -1, SQLITE_TRANSIENT);
    json result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      result = json::parse(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
      result = {{"error", sqlite3_errmsg(db.db())}};
    }
    sqlite3_finalize(stmt);
    return result;
  }

  json control(const std::string& op, std::optional<std::string> payload = std::nullopt) {
    json answer = tryControl(op, std::move(payload));
    EXPECT_TRUE(answer.is_array()) << op << ": " << answer.dump();
    return answer;
  }

  json line(const json& value) { return control("line_text", value.dump()); }

  json start(const json& payload = {{"parameters", json::object()},
                                    {"schema", json::object()},
                                    {"include_defaults", true},
                                    {"active_streams", json::array()},
                                    {"app_metadata", json::object()}}) {
    json answer = control("start", payload.dump());
    control("connection", "established");
    return answer;
  }

  // The instructions of `answer` with the given key.
  static std::vector<json> named(const json& answer, const std::string& key) {
    std::vector<json> found;
    for (const json& instruction : answer) {
      if (instruction.contains(key)) found.push_back(instruction[key]);
    }
    return found;
  }

  static json checkpoint(const std::string& lastOpId, const std::vector<json>& buckets,
                         std::optional<std::string> writeCheckpoint = std::nullopt) {
    json body = {{"last_op_id", lastOpId}, {"buckets", buckets}};
    if (writeCheckpoint) body["write_checkpoint"] = *writeCheckpoint;
    return {{"checkpoint", body}};
  }

  static json bucket(const std::string& name, int priority = 3, int count = 0) {
    return {{"bucket", name}, {"priority", priority}, {"count", count}};
  }

  static json put(const std::string& opId, const std::string& type, const std::string& id,
                  const json& data) {
    return {{"op_id", opId}, {"op", "PUT"}, {"type", type}, {"id", id}, {"data", data}};
  }

  static json remove(const std::string& opId, const std::string& type, const std::string& id) {
    return {{"op_id", opId}, {"op", "REMOVE"}, {"type", type}, {"id", id}};
  }

  static json data(const std::string& bucket, const std::vector<json>& ops) {
    return {{"data", {{"bucket", bucket}, {"ops", ops}}}};
  }

  static json complete(const std::string& lastOpId, std::optional<int> priority = std::nullopt) {
    json body = {{"last_op_id", lastOpId}};
    if (priority) body["priority"] = *priority;
    return {{"checkpoint_complete", body}};
  }

  std::vector<std::string> rows(const std::string& table) {
    return db.column("SELECT id || '=' || coalesce(name, 'NULL') FROM " + table + " ORDER BY id");
  }

  dz::testing::TempDir dir;
  TestDatabase db{dir.file("sync.sqlite")};
};

TEST_F(SyncProtocol, StartAsksForTheStreamWithTheClientsBucketsParametersAndStreams) {
  control("subscriptions",
          json{{"subscribe", {{"stream", {{"name", "day_orders"}, {"params", {{"day", "d1"}}}}},
                              {"priority", 1}}}}
              .dump());
  const json answer = control(
      "start", json{{"parameters", {{"route", "north"}}},
                    {"schema", json::object()},
                    {"include_defaults", false},
                    {"active_streams", {{{"name", "catalogue"}}, {{"name", "day_orders"}, {"params", {{"day", "d1"}}}}}},
                    {"app_metadata", {{"app_version", "1.0"}}}}
                   .dump());
  ASSERT_EQ(answer.size(), 2u);
  const json status = answer[0]["UpdateSyncStatus"]["status"];
  EXPECT_EQ(status["connected"], false);
  EXPECT_EQ(status["connecting"], true);
  const json request = answer[1]["EstablishSyncStream"]["request"];
  EXPECT_EQ(request, (json{{"client_id", db.text("SELECT darireru_client_id()")},
                           {"buckets", json::array()},
                           {"parameters", {{"route", "north"}}},
                           {"app_metadata", {{"app_version", "1.0"}}},
                           {"streams",
                            {{"include_defaults", false},
                             {"subscriptions",
                              {{{"stream", "day_orders"}, {"parameters", {{"day", "d1"}}}, {"override_priority", 1}},
                               {{"stream", "catalogue"}, {"parameters", nullptr}, {"override_priority", nullptr}}}}}}}));
  EXPECT_EQ(status["streams"].size(), 2u);
}

TEST_F(SyncProtocol, AFullDownloadWritesTheRowsWithoutQueueingThemAndCompletesTheSync) {
  start();
  json answer = line(checkpoint("3", {bucket("global", 3, 3)}));
  EXPECT_EQ(answer[0]["UpdateSyncStatus"]["status"]["downloading"]["buckets"]["global"],
            (json{{"priority", 3}, {"at_last", 0}, {"since_last", 0}, {"target_count", 3}}));
  answer = line(data("global", {put("1", "products", "p1", {{"name", "ماء"}, {"price", 1.5}}),
                                put("2", "products", "p2", {{"name", "شاي"}, {"ignored", 1}}),
                                put("3", "customers", "c1", {{"name", "دكان"}})}));
  EXPECT_EQ(answer[0]["UpdateSyncStatus"]["status"]["downloading"]["buckets"]["global"]["since_last"], 3);
  EXPECT_EQ(db.text("SELECT count(*) FROM products"), "0") << "nothing is applied before completion";

  answer = line(complete("3"));
  EXPECT_EQ(named(answer, "DidCompleteSync").size(), 1u);
  const json status = named(answer, "UpdateSyncStatus").at(0)["status"];
  EXPECT_FALSE(status.contains("downloading"));
  EXPECT_EQ(status["priority_status"].size(), 1u);
  EXPECT_EQ(status["priority_status"][0]["priority"], 2147483647);
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=ماء", "p2=شاي"}));
  EXPECT_EQ(db.text("SELECT price FROM products WHERE id = 'p1'"), "1.5");
  EXPECT_EQ(db.text("SELECT price IS NULL FROM products WHERE id = 'p2'"), "1");
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c1=دكان"}));
  EXPECT_TRUE(db.crud().empty());
  line(checkpoint("4", {bucket("global", 3, 4)}));
  line(data("global", {put("4", "products", "p3", {{"name", {{"ar", "قهوة"}, {"sizes", {1, 2}}}}, {"price", true}})}));
  line(complete("4"));
  EXPECT_EQ(db.text("SELECT name || '|' || price FROM products WHERE id = 'p3'"),
            R"({"ar":"قهوة","sizes":[1,2]}|1.0)");
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_sync_status"), "1");

  // Local writes after the download are queued again.
  db.exec("UPDATE products SET name = 'x' WHERE id = 'p1'");
  EXPECT_EQ(db.crud().size(), 1u);

  // The next iteration continues from the applied position.
  db.exec("DELETE FROM ks_crud");
  const json request = control("start", "{}")[1]["EstablishSyncStream"]["request"];
  EXPECT_EQ(request["buckets"], (json{{{"name", "global"}, {"after", "4"}}}));
}

class SyncProtocolOnUtf16File : public SyncProtocol {
 protected:
  SyncProtocolOnUtf16File() : SyncProtocol("UTF-16le") {}
};

// The engine's files are UTF-8; a file that keeps its text as UTF-16 still reads every line as
// the text the engine sent.
TEST_F(SyncProtocolOnUtf16File, LinesAreReadAsTheTextSent) {
  ASSERT_EQ(db.text("PRAGMA encoding"), "UTF-16le");
  start();
  line(checkpoint("2", {bucket("global", 3, 2)}));
  line(data("global", {put("1", "products", "p1", {{"name", "ماء \"بارد\""}}),
                       put("2", "customers", "c1", {{"name", "دكان"}})}));
  EXPECT_EQ(named(line(complete("2")), "DidCompleteSync").size(), 1u);
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=ماء \"بارد\""}));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c1=دكان"}));
}

TEST_F(SyncProtocol, ADownloadRunsTheApplicationsOwnTriggersButQueuesNothing) {
  // The download switches the connection's triggers off only while the core's queueing triggers
  // are the only ones; a trigger of the application's keeps firing for the server's rows.
  db.exec("CREATE TABLE product_log(id TEXT, name TEXT)");
  db.exec("CREATE TRIGGER log_products AFTER INSERT ON products "
          "BEGIN INSERT INTO product_log VALUES (NEW.id, NEW.name); END");
  start();
  line(checkpoint("2", {bucket("global")}));
  line(data("global", {put("1", "products", "p1", {{"name", "ماء"}}),
                       put("2", "customers", "c1", {{"name", "دكان"}})}));
  line(complete("2"));
  EXPECT_EQ(db.column("SELECT id || '=' || name FROM product_log"),
            (std::vector<std::string>{"p1=ماء"}));
  EXPECT_TRUE(db.crud().empty());

  db.exec("DROP TRIGGER log_products");
  line(checkpoint("3", {bucket("global")}));
  line(data("global", {put("3", "products", "p2", {{"name", "شاي"}})}));
  line(complete("3"));
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=ماء", "p2=شاي"}));
  EXPECT_TRUE(db.crud().empty());
  // The triggers are on again once the checkpoint is applied.
  db.exec("INSERT INTO customers(id, name) VALUES ('c2', 'x')");
  EXPECT_EQ(db.crud().size(), 1u);
}

TEST_F(SyncProtocol, ALocalWriteInTheQueueHoldsTheCheckpointBackUntilTheUploadCompletes) {
  db.exec("INSERT INTO products(id, name) VALUES ('p1', 'local')");
  start();
  line(checkpoint("5", {bucket("global")}));
  line(data("global", {put("5", "products", "p2", {{"name", "server"}})}));
  json answer = line(complete("5"));
  EXPECT_TRUE(named(answer, "DidCompleteSync").empty());
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=local"}));

  // An upload pass that left the queue as it was changes nothing.
  EXPECT_TRUE(named(control("completed_upload"), "DidCompleteSync").empty());

  // The upload completes without a write checkpoint: the target marker still holds it back.
  db.exec(std::string("DELETE FROM ks_crud; UPDATE ks_buckets SET target_op = ") + kMarker +
          " WHERE name = '$local'");
  EXPECT_TRUE(named(control("completed_upload"), "DidCompleteSync").empty());

  // The write checkpoint arrives, but the checkpoint does not reflect it yet.
  db.exec("UPDATE ks_buckets SET target_op = 42 WHERE name = '$local'");
  EXPECT_TRUE(named(control("completed_upload"), "DidCompleteSync").empty());

  // A checkpoint that reflects it is applied.
  line(checkpoint("6", {bucket("global")}, "42"));
  line(data("global", {put("6", "products", "p1", {{"name", "confirmed"}})}));
  answer = line(complete("6"));
  EXPECT_EQ(named(answer, "DidCompleteSync").size(), 1u);
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=confirmed", "p2=server"}));
  EXPECT_TRUE(db.crud().empty());

  // Later checkpoints without a write checkpoint are no longer held back.
  line(checkpoint("7", {bucket("global")}));
  EXPECT_EQ(named(line(complete("7")), "DidCompleteSync").size(), 1u);
}

// The server keeps uploaded rows under ids of its own: after the upload, the whole checkpoint
// leaves only the rows the buckets hold. A priority apply deletes nothing; local-only tables and
// rows a bucket holds are kept.
TEST_F(SyncProtocol, AWholeCheckpointDropsUploadedRowsThatNoBucketHolds) {
  db.exec("INSERT INTO products(id, name) VALUES ('p-local', 'mine'), ('p-kept', 'mine');"
          "INSERT INTO customers(id, name) VALUES ('c-local', 'mine');"
          "INSERT INTO drafts(id, body) VALUES ('d1', 'note')");
  db.exec("UPDATE products SET name = 'edited' WHERE id = 'p-kept'");
  start();
  // The upload completes with write checkpoint 42.
  db.exec("DELETE FROM ks_crud; UPDATE ks_buckets SET target_op = 42 WHERE name = '$local'");

  line(checkpoint("3", {bucket("urgent", 1), bucket("rest", 3)}, "42"));
  line(data("urgent", {put("1", "customers", "c-server", {{"name", "server"}})}));
  line(data("rest", {put("2", "products", "p-server", {{"name", "server"}}),
                     put("3", "products", "p-kept", {{"name", "server"}})}));
  line(complete("3", 1));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c-local=mine", "c-server=server"}));
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p-kept=edited", "p-local=mine"}));

  EXPECT_EQ(named(line(complete("3")), "DidCompleteSync").size(), 1u);
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c-server=server"}));
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p-kept=server", "p-server=server"}));
  EXPECT_EQ(db.column("SELECT id || '=' || body FROM drafts"), (std::vector<std::string>{"d1=note"}));
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_updated_rows"), "0");
  EXPECT_TRUE(db.crud().empty()) << "the removal queues nothing";

  // A row written after that apply is remembered afresh and dropped by the next one.
  db.exec("INSERT INTO products(id, name) VALUES ('p-later', 'mine'); DELETE FROM ks_crud");
  line(checkpoint("4", {bucket("urgent", 1), bucket("rest", 3)}));
  line(complete("4"));
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p-kept=server", "p-server=server"}));
}

TEST_F(SyncProtocol, AMalformedLineFailsTheCallAndChangesNothing) {
  start();
  line(checkpoint("2", {bucket("global", 3, 2)}));
  line(data("global", {put("1", "products", "p1", {{"name", "kept"}})}));
  const std::vector<std::string> malformed = {
      "{not json",
      "[1]",
      R"({"checkpoint": {}, "data": {}})",
      R"({"checkpoint": {"buckets": []}})",
      R"({"checkpoint": {"last_op_id": "-1", "buckets": []}})",
      R"({"checkpoint": {"last_op_id": "1", "buckets": [{"bucket": "$local"}]}})",
      R"({"checkpoint": {"last_op_id": "1", "buckets": [{"bucket": "a"}, {"bucket": "a"}]}})",
      R"({"data": {"bucket": "unknown", "ops": []}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": "2", "op": "MOVE", "type": "products", "id": "p"}]}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": "2", "op": "PUT", "type": "products", "id": "p2"}]}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": "2", "op": "PUT", "type": "products", "id": "p2", "data": {}}, {"op": "REMOVE"}]}})",
      R"({"data": {"bucket": "global", "ops": {}}})",
      R"({"data": {"bucket": "global", "ops": [1]}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": {}, "op": "REMOVE", "type": "products", "id": "p"}]}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": "3", "op": "PUT", "type": "products", "id": "p", "data": [1]}]}})",
      R"({"data": {"bucket": "global", "ops": []}, "checkpoint": {}})",
      R"({"data": {"bucket": 7, "ops": []}})",
      R"({"data": {"ops": []}})",
      R"({"data": {"bucket": "global", "ops": []}} trailing)",
      R"({"data": [])",
      R"({"checkpoint_complete": {"last_op_id": "9"}})",
      R"({"checkpoint_complete": {"last_op_id": "2", "priority": -1}})",
      R"({"token_expires_in": "soon"})",
  };
  const std::string before = db.text("SELECT count(*) FROM ks_buckets") + "|" +
                             db.text("SELECT count(*) FROM products");
  for (const std::string& text : malformed) {
    const json answer = tryControl("line_text", text);
    ASSERT_TRUE(answer.contains("error")) << text;
    EXPECT_EQ(answer["error"].get<std::string>().rfind("darireru_control: invalid sync line: ", 0), 0u)
        << text << " -> " << answer["error"];
  }
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_buckets") + "|" + db.text("SELECT count(*) FROM products"),
            before);
  // The download goes on as if the bad lines had not come: p2 of the failed data line is not
  // staged, p1 is.
  // Keys the protocol does not define are skipped, nested values and all.
  EXPECT_EQ(control("line_text",
                    R"({"data": {"note": {"a": [1, {"b": 2}]}, "bucket": "global", "ops": [)"
                    R"({"op_id": "2", "extra": [[]], "op": "PUT", "type": "customers", "id": "c1",)"
                    R"( "data": {"name": "first", "tags": {"x": [1, {"y": null}]}, "name": "also"}}]}})")
                .size(),
            1u);
  EXPECT_EQ(named(line(complete("2")), "DidCompleteSync").size(), 1u);
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=kept"}));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c1=also"})) << "the last of a repeated key counts";
}

// A figure too large for a double, written as a bare number, does not make its line malformed:
// its row lands as it does with the same figure sent as text, and so do the rows after it in the
// line, nested values and lines of other kinds included. A line that is not JSON for another
// reason is still refused, quoted as it came.
TEST_F(SyncProtocol, ANumberPastADoubleLandsAsItsTextAndTheDownloadGoesOn) {
  start();
  line(checkpoint("8", {bucket("global", 3, 8)}));
  const auto putText = [](int opId, const std::string& id, const std::string& price) {
    return R"({"op_id": ")" + std::to_string(opId) + R"(", "op": "PUT", "type": "products", "id": ")" +
           id + R"(", "data": {"name": "n", "price": )" + price + "}}";
  };
  const std::vector<std::string> figures = {"1e400", "-1e400", "123456789012345678901234567890"};
  std::string ops;
  int opId = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    ops += putText(++opId, "bare" + std::to_string(i), figures[i]) + ", ";
    ops += putText(++opId, "text" + std::to_string(i), "\"" + figures[i] + "\"") + ", ";
  }
  ops += R"({"op_id": "7", "op": "PUT", "type": "customers", "id": "c1", "data": {"name": [1e400, {"n": -1E+999}]}})";
  EXPECT_EQ(control("line_text", R"({"data": {"bucket": "global", "ops": [)" + ops + "]}}").size(), 1u);
  control("line_text", R"({"future_kind": {"x": 1e400}})");

  const std::vector<std::string> refused = {
      R"({"data": {"bucket": "global", "ops": [{"op_id": "8", "op": "PUT", "type": "products", "id": "p9", "data": {"price": 1e400}})",
      R"({"data": {"bucket": "global", "ops": [{"op_id": 1e400, "op": "REMOVE", "type": "products", "id": "p9"}]}})",
      R"({1e400: 1})",
  };
  for (const std::string& text : refused) {
    const json answer = tryControl("line_text", text);
    ASSERT_TRUE(answer.contains("error")) << text;
    EXPECT_EQ(answer["error"].get<std::string>().rfind(kInvalidLineMessage, 0), 0u) << answer;
  }
  EXPECT_EQ(tryControl("line_text", refused[0])["error"],
            std::string(kInvalidLineMessage) + "not JSON: " + refused[0].substr(0, 200));

  line(data("global", {put("8", "products", "later", {{"name", "after"}, {"price", 2.5}})}));
  EXPECT_EQ(named(line(complete("8")), "DidCompleteSync").size(), 1u);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE(figures[i]);
    const auto stored = [&](const std::string& id) {
      return db.text("SELECT typeof(price) || ' ' || quote(price) FROM products WHERE id = '" + id +
                     "'");
    };
    EXPECT_EQ(stored("bare" + std::to_string(i)), stored("text" + std::to_string(i)));
  }
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{R"(c1=["1e400",{"n":"-1E+999"}])"}));
  EXPECT_EQ(db.text("SELECT name || '|' || price FROM products WHERE id = 'later'"), "after|2.5");
}

TEST_F(SyncProtocol, RowsStayWhileABucketHoldsThemAndUnknownTypesAreKept) {
  start();
  line(checkpoint("4", {bucket("a"), bucket("b")}));
  line(data("a", {put("1", "customers", "shared", {{"name", "s"}}),
                  put("2", "customers", "only_a", {{"name", "a"}})}));
  line(data("b", {put("3", "customers", "shared", {{"name", "s"}}),
                  put("4", "invoices", "i1", {{"total", 5}})}));
  line(complete("4"));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"only_a=a", "shared=s"}));
  EXPECT_EQ(db.text("SELECT data FROM ks_untyped WHERE type = 'invoices' AND id = 'i1'"),
            R"({"total":5})");

  // REMOVE from one of two buckets keeps the row; REMOVE of a row the client lacks is harmless.
  line(checkpoint("7", {bucket("a"), bucket("b")}));
  line(data("a", {remove("5", "customers", "shared"), remove("6", "customers", "never_seen")}));
  line(data("b", {remove("7", "invoices", "i1")}));
  line(complete("7"));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"only_a=a", "shared=s"}));
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_untyped"), "0");

  // A bucket that leaves the checkpoint takes the rows only it held.
  line({{"checkpoint_diff", {{"last_op_id", "8"}, {"removed_buckets", {"b"}}}}});
  line(complete("8"));
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"only_a=a"}));
  EXPECT_EQ(db.column("SELECT name FROM ks_buckets ORDER BY name"),
            (std::vector<std::string>{"$local", "a"}));
  EXPECT_TRUE(db.crud().empty());
}

TEST_F(SyncProtocol, RowsOfATypeTheSchemaLaterDeclaresMoveIntoItsTable) {
  start();
  line(checkpoint("1", {bucket("a")}));
  line(data("a", {put("1", "invoices", "i1", {{"total", 5}, {"paid", true}, {"lines", {1, 2}}})}));
  line(complete("1"));
  json invoices = testing::tableJson("invoices", {"total", "paid", "lines"});
  invoices["columns"][0]["type"] = "integer";
  db.replaceSchema(testing::schemaJson({testing::tableJson("products", {"name", "price"}), invoices}));
  EXPECT_EQ(db.text("SELECT total || '|' || paid || '|' || lines FROM invoices WHERE id = 'i1'"),
            "5|1|[1,2]");
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_untyped"), "0");
  EXPECT_TRUE(db.crud().empty());
  // The bucket still holds the row: a REMOVE now deletes it from its table.
  start();
  line(checkpoint("2", {bucket("a")}));
  line(data("a", {remove("2", "invoices", "i1")}));
  line(complete("2"));
  EXPECT_EQ(db.text("SELECT count(*) FROM invoices"), "0");
}

TEST_F(SyncProtocol, APriorityCompletionAppliesTheHigherPriorityBucketsEarly) {
  start();
  line(checkpoint("2", {bucket("urgent", 1), bucket("rest", 3)}));
  line(data("urgent", {put("1", "customers", "c1", {{"name", "first"}})}));
  line(data("rest", {put("2", "products", "p1", {{"name", "later"}})}));
  json answer = line(complete("2", 1));
  EXPECT_TRUE(named(answer, "DidCompleteSync").empty());
  EXPECT_EQ(named(answer, "UpdateSyncStatus").at(0)["status"]["priority_status"][0]["priority"], 1);
  EXPECT_EQ(rows("customers"), (std::vector<std::string>{"c1=first"}));
  EXPECT_EQ(db.text("SELECT count(*) FROM products"), "0");
  answer = line(complete("2"));
  EXPECT_EQ(named(answer, "DidCompleteSync").size(), 1u);
  EXPECT_EQ(rows("products"), (std::vector<std::string>{"p1=later"}));
  // The full sync covers the higher priorities too.
  EXPECT_EQ(db.column("SELECT priority FROM ks_sync_status"), (std::vector<std::string>{"2147483647"}));
}

TEST_F(SyncProtocol, ConnectionTokenAndSubscriptionEventsAnswerTheDocumentedInstructions) {
  const auto kinds = [](const json& answer) {
    std::vector<std::string> keys;
    for (const json& instruction : answer) keys.push_back(instruction.begin().key());
    return keys;
  };
  using Keys = std::vector<std::string>;
  start();
  EXPECT_EQ(line({{"token_expires_in", 3600}}), json::array());
  EXPECT_EQ(line({{"token_expires_in", 20}}), json::parse(R"([{"FetchCredentials": {"did_expire": false}}])"));
  EXPECT_EQ(line({{"token_expires_in", 10}}), json::array()) << "once per iteration";
  EXPECT_EQ(line({{"unknown_kind", {}}})[0]["LogLine"]["severity"], "WARNING");
  EXPECT_EQ(control("line_text", "  "), json::array());
  EXPECT_EQ(control("refreshed_token"), json::parse(R"([{"CloseSyncStream": {"hide_disconnect": true}}])"));

  start(json{{"active_streams", {{{"name", "s"}}}}});
  EXPECT_EQ(control("update_subscriptions", R"([{"name": "s"}])"), json::array());
  EXPECT_EQ(kinds(control("update_subscriptions", "[]")), Keys{"CloseSyncStream"});

  start();
  EXPECT_EQ(line({{"token_expires_in", 0}}),
            json::parse(R"([{"FetchCredentials": {"did_expire": true}}, {"CloseSyncStream": {"hide_disconnect": false}}])"));

  start();
  json answer = control("connection", "end");
  EXPECT_EQ(kinds(answer), (Keys{"UpdateSyncStatus", "CloseSyncStream"}));
  EXPECT_EQ(answer[0]["UpdateSyncStatus"]["status"]["connected"], false);
  EXPECT_EQ(answer[1]["CloseSyncStream"]["hide_disconnect"], false);

  start();
  answer = control("stop");
  EXPECT_EQ(kinds(answer), Keys{"UpdateSyncStatus"});
  EXPECT_EQ(answer[0]["UpdateSyncStatus"]["status"]["connecting"], false);
  EXPECT_EQ(control("completed_upload"), json::array()) << "no iteration runs";

  EXPECT_EQ(tryControl("line_binary", "x")["error"], "darireru_control: binary sync lines are not supported; the stream sends text lines");
  EXPECT_EQ(tryControl("rewind")["error"], "darireru_control: unknown operation \"rewind\"");
  EXPECT_TRUE(tryControl("line_text", "{}").contains("error")) << "no iteration runs";
}

// Each line answers the status as the database holds it then, whoever changed it since the
// previous line: this connection through the core or in plain SQL, or another connection.
TEST_F(SyncProtocol, EachLinesStatusShowsWhatChangedSinceThePreviousLine) {
  TestDatabase other(dir.file("sync.sqlite"));
  const auto streamNames = [](const json& answer) {
    const json status = named(answer, "UpdateSyncStatus").at(0)["status"];
    std::vector<std::string> names;
    for (const json& stream : status["streams"]) names.push_back(stream["name"]);
    return names;
  };
  const auto subscribe = [](const std::string& name) {
    return "SELECT darireru_control('subscriptions', '{\"subscribe\": {\"stream\": {\"name\": \"" +
           name + "\"}}}')";
  };
  start();
  line(checkpoint("9", {bucket("b")}));
  const std::vector<std::pair<std::function<void()>, std::vector<std::string>>> steps = {
      {[] {}, {}},
      {[&] { db.exec(subscribe("mine")); }, {"mine"}},
      {[&] { other.exec(subscribe("theirs")); }, {"mine", "theirs"}},
      {[&] { db.exec("DELETE FROM ks_stream_subscriptions WHERE name = 'mine'"); }, {"theirs"}},
      {[&] { other.exec("DELETE FROM ks_stream_subscriptions"); }, {}},
  };
  int opId = 0;
  for (const auto& [change, expected] : steps) {
    change();
    ++opId;
    const json answer = line(data("b", {put(std::to_string(opId), "customers", "c", {{"name", "x"}})}));
    EXPECT_EQ(streamNames(answer), expected) << "after step " << opId;
  }
}

TEST_F(SyncProtocol, SubscriptionsArePersistedAndReportedOffline) {
  control("subscriptions", R"({"subscribe": {"stream": {"name": "s", "params": {}}, "ttl": 3600}})");
  control("subscriptions", R"({"subscribe": {"stream": {"name": "gone"}, "ttl": 0}})");
  const json status = json::parse(db.text("SELECT darireru_offline_sync_status()"));
  ASSERT_EQ(status["streams"].size(), 1u) << "an expired subscription is not reported";
  EXPECT_EQ(status["streams"][0]["name"], "s");
  EXPECT_EQ(status["streams"][0]["parameters"], json::object());
  EXPECT_EQ(status["streams"][0]["has_explicit_subscription"], true);
  EXPECT_EQ(status["streams"][0]["active"], false);

  // A full sync records the streams it asked for as synced.
  start();
  line(checkpoint("1", {}));
  line(complete("1"));
  EXPECT_EQ(db.text("SELECT last_synced_at IS NOT NULL FROM ks_stream_subscriptions WHERE name = 's'"), "1");
  control("subscriptions", R"({"unsubscribe": {"name": "s", "params": {}}})");
  EXPECT_EQ(db.text("SELECT count(*) FROM ks_stream_subscriptions WHERE name = 's'"), "0");
  EXPECT_TRUE(tryControl("subscriptions", R"({"subscribe": {}})").contains("error"));
}

}  // namespace
}  // namespace dz::core

namespace dz::core {
namespace {

class SyncLineLimits : public SyncProtocol {
 protected:
  // `depth` arrays, one inside the other.
  static std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  }
  static std::string deepPut(const std::string& opId, const std::string& id, int depth) {
    return R"({"op_id": ")" + opId + R"(", "op": "PUT", "type": "products", "id": ")" + id +
           R"(", "data": {"name": )" + nested(depth) + "}}";
  }
};

// A line nested far deeper than any real one (about 180 KB of brackets) is refused as malformed
// wherever the nesting sits, instead of running the recursive writers off the stack; the
// download goes on, and the deepest value allowed is kept.
TEST_F(SyncLineLimits, ALineNestedTooDeeplyIsRefusedAndTheDownloadGoesOn) {
  start();
  line(checkpoint("2", {bucket("global", 3, 2)}));
  const int deep = 90000;
  const std::vector<std::string> refused = {
      // A column value of a PUT: it would be written out when the checkpoint completes.
      R"({"data": {"bucket": "global", "ops": [)" + deepPut("1", "p1", deep) + "]}}",
      // An op id and a count, whose errors quote the value.
      R"({"data": {"bucket": "global", "ops": [{"op_id": )" + nested(deep) +
          R"(, "op": "REMOVE", "type": "products", "id": "p"}]}})",
      R"({"checkpoint": {"last_op_id": "2", "buckets": [{"bucket": "global", "count": )" +
          nested(deep) + "}]}}",
      // A key the protocol skips, and a line of a kind the core does not know.
      R"({"data": {"bucket": "global", "note": )" + nested(deep) + R"(, "ops": []}})",
      R"({"future_kind": )" + nested(deep) + "}",
      // One level beyond the limit: the PUT's value starts at depth 5.
      R"({"data": {"bucket": "global", "ops": [)" + deepPut("1", "p1", kMaxLineDepth - 4) + "]}}",
  };
  for (const std::string& text : refused) {
    const json answer = tryControl("line_text", text);
    ASSERT_TRUE(answer.contains("error")) << text.size() << ": " << answer.dump().substr(0, 300);
    EXPECT_EQ(answer["error"], std::string(kInvalidLineMessage) + "nested deeper than 64 levels")
        << text.substr(0, 80);
  }
  const std::string deepest = nested(kMaxLineDepth - 5);
  EXPECT_EQ(control("line_text",
                    R"({"data": {"bucket": "global", "ops": [)" + deepPut("2", "p2", kMaxLineDepth - 5) + "]}}")
                .size(),
            1u);
  EXPECT_EQ(named(line(complete("2")), "DidCompleteSync").size(), 1u);
  EXPECT_EQ(db.column("SELECT id || '=' || name FROM products"),
            (std::vector<std::string>{"p2=" + deepest}));
}

class RefusedLineText : public SyncProtocol {};

// The error of a line that is not JSON quotes its first 200 bytes at most, cut before a
// character that would not fit whole, so the message (which becomes the download error and is
// reported) stays valid UTF-8 whatever the characters' widths and positions.
TEST_F(RefusedLineText, IsCutAtACharacterBoundary) {
  start();
  const std::vector<std::string> characters = {"\xD9\x85", "\xE2\x82\xAC", "\xF0\x9F\x93\xA6"};
  for (const std::string& character : characters) {
    for (std::size_t padding = 0; padding < character.size(); ++padding) {
      std::string text = "{" + std::string(padding, 'x');
      while (text.size() < 260) text += character;
      const json answer = tryControl("line_text", text);
      ASSERT_TRUE(answer.contains("error"));
      const std::string message = answer["error"].get<std::string>();
      const std::string prefix = std::string(kInvalidLineMessage) + "not JSON: ";
      ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
      const std::string quotedText = message.substr(prefix.size());
      SCOPED_TRACE(std::to_string(character.size()) + "-byte characters after " +
                   std::to_string(padding) + " bytes");
      EXPECT_LE(quotedText.size(), 200u);
      EXPECT_GT(quotedText.size(), 200u - character.size());
      EXPECT_EQ(text.rfind(quotedText, 0), 0u) << "the quote is the line's start";
      EXPECT_EQ((quotedText.size() - 1 - padding) % character.size(), 0u)
          << "only whole characters are quoted";
    }
  }
  // A short line is quoted whole.
  EXPECT_EQ(tryControl("line_text", "{\xD9\x85")["error"],
            std::string(kInvalidLineMessage) + "not JSON: {\xD9\x85");
}

}  // namespace
}  // namespace dz::core
