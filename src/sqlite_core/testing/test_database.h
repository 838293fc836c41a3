/*
 * Wraps one SQLite connection that lives as long as the object and on which the helpers run their
 * SQL. Failed checks are non-fatal in gtest, so a test goes on after one; the try variants return
 * the message instead, for tests that expect an error. install takes the JSON that tableJson and
 * schemaJson build and has to run before SQL that needs the schema; column, text and crud then
 * read results back.
 */
#pragma once
// Test support: a real SQLite connection on a file, opened after the core has been registered as
// an automatic extension, with small helpers that fail the test on SQL errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "sqlite_core/sync_core.h"

namespace dz::core::testing {

// One row of ks_crud, its data text already parsed.
struct CrudRow {
  std::int64_t id;
  std::int64_t txId;
  nlohmann::json data;
};

class TestDatabase {
 public:
  explicit TestDatabase(const std::filesystem::path& file) {
    // Has to precede the open: SQLite runs automatic extensions only for connections opened after
    // their registration.
    EXPECT_EQ(registerAutoExtension(), SQLITE_OK);
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      ADD_FAILURE() << "open failed: " << sqlite3_errmsg(db_);
    }
    // A statement that meets another connection's lock retries for up to 5 seconds before it fails
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
  }
  // The v2 close also accepts a connection with unfinalized statements; it is then freed once the
  // last of them is finalized.
  ~TestDatabase() { sqlite3_close_v2(db_); }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  sqlite3* db() const { return db_; }

  // Runs the SQL; a failure fails the test.
  void exec(const std::string& sql) {
    const std::string failure = tryExec(sql);
    EXPECT_EQ(failure, "") << sql;
  }

  // Runs the SQL and returns SQLite's error message, or "" when it succeeded.
  std::string tryExec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return "";
    std::string message = error != nullptr ? error : "unknown error";
    // sqlite3_exec allocated the message, so it is copied above and freed here.
    sqlite3_free(error);
    return message;
  }

  // Column 0 of every row, as text ("NULL" for NULL).
  std::vector<std::string> column(const std::string& sql, const std::string& parameter = {}) {
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
      return values;
    }
    // Only the first placeholder is bound. SQL without one ignores `parameter`; SQL with one gets
    // an empty text when the caller passes none.
    if (sqlite3_bind_parameter_count(stmt) > 0) {
      sqlite3_bind_text(stmt, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      values.emplace_back(text != nullptr ? text : "NULL");
    }
    // The loop ends on an error as well as after the last row, and only this check tells them
    // apart. The rows read so far are returned either way.
    if (rc != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
    sqlite3_finalize(stmt);
    return values;
  }

  // The single value of a one-row, one-column query.
  std::string text(const std::string& sql, const std::string& parameter = {}) {
    const auto values = column(sql, parameter);
    EXPECT_EQ(values.size(), 1u) << sql;
    // The check above does not stop the test, so an empty result has to be handled here.
    return values.empty() ? std::string() : values.front();
  }

  std::vector<CrudRow> crud() {
    std::vector<CrudRow> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id, tx_id, data FROM ks_crud ORDER BY id", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The column text belongs to the statement and is valid only until the next step, so it is
      // parsed into a value of its own at once.
      rows.push_back(
          {sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
           nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)))});
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  // darireru_init() followed by darireru_replace_schema(schema).
  void install(const nlohmann::json& schema) {
    exec("SELECT darireru_init()");
    replaceSchema(schema);
  }

  void replaceSchema(const nlohmann::json& schema) {
    EXPECT_EQ(tryReplaceSchema(schema.dump()), "");
  }

  std::string tryReplaceSchema(const std::string& schema) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT darireru_replace_schema(?)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, schema.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // A successful call yields one row, so any other result is an error. The message is copied
    // before the finalize because later SQLite calls may replace it.
    std::string error = rc == SQLITE_ROW ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return error;
  }

 private:
  sqlite3* db_ = nullptr;
};

// A table object of the schema JSON with text columns and default options.
inline nlohmann::json tableJson(const std::string& name, const std::vector<std::string>& columns,
                                bool localOnly = false) {
  nlohmann::json table = {{"name", name},
                          {"columns", nlohmann::json::array()},
                          {"indexes", nlohmann::json::array()},
                          {"local_only", localOnly},
                          {"insert_only", false},
                          {"include_metadata", false},
                          {"ignore_empty_update", false}};
  // Columns keep the order given; an empty list leaves an empty array.
  for (const std::string& column : columns) {
    table["columns"].push_back({{"name", column}, {"type", "text"}});
  }
  return table;
}

inline nlohmann::json schemaJson(const std::vector<nlohmann::json>& tables) {
  return {{"tables", tables}, {"raw_tables", nlohmann::json::array()}};
}

}  // namespace dz::core::testing
