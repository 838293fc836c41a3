#pragma once
// Test support: a real database file set up like the application's: the sync core registered,
// initialised and given the local schema, so writes to synced tables queue upload entries exactly
// as in production. Store operations run on the engine's lease context and transaction; fixture
// rows and checks go through small SQL helpers that fail the test on errors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/db/connection_context.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/db/schema_json.h"
#include "engine/db/transaction.h"
#include "sqlite_core/sync_core.h"
#include "store/inventory_sale_error.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"

namespace dz::store::test {

class StoreDatabase {
 public:
  StoreDatabase()
      : connection_(
            (core::registerAutoExtension(),
             engine::RawSqliteConnection::open(dir_.file("store.sqlite").string(),
                                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))),
        lease_(connection_.connection()) {
    const nlohmann::ordered_json schema = buildSyncSchema();
    lease_.execute("SELECT darireru_init()");
    lease_.execute("SELECT darireru_replace_schema(?)", {engine::DarireruDataType{schema.dump()}});
  }

  // Runs `work(transaction)` in "BEGIN IMMEDIATE" … "COMMIT" ("ROLLBACK" when it throws) and
  // returns its result, as the engine's write transactions do.
  template <typename Work>
  auto write(Work&& work) {
    return engine::withLeaseContext(lease_, [&](engine::ConnectionContext& context) {
      return engine::runTransaction(context, work);
    });
  }

  // Runs `work(context)` outside a transaction, as a read lease does.
  template <typename Work>
  auto read(Work&& work) {
    return engine::withLeaseContext(lease_, work);
  }

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(connection_.connection(), sql.c_str(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
      ADD_FAILURE() << (error != nullptr ? error : "error") << " in " << sql;
    }
    sqlite3_free(error);
  }

  // Column 0 of every row as text ("NULL" for NULL).
  std::vector<std::string> texts(const std::string& sql) {
    return lease_.query(sql, {}, [](engine::NativeStatementIterator& rows) {
      std::vector<std::string> values;
      while (auto value = rows.nextMapped([](const engine::SqlCursor& c) {
        return c.getStringOptional(0).value_or("NULL");
      })) {
        values.push_back(std::move(*value));
      }
      return values;
    });
  }

  // The single value of a one-row, one-column query, as text.
  std::string text(const std::string& sql) {
    const auto values = texts(sql);
    EXPECT_EQ(values.size(), 1u) << sql;
    return values.empty() ? std::string() : values.front();
  }

  std::int64_t count(const std::string& table, const std::string& where = "1") {
    return std::stoll(text("SELECT count(*) FROM " + table + " WHERE " + where));
  }

  // Fixture rows.
  void lot(const std::string& id, const std::string& productId, const std::string& locationId,
           std::int64_t qty, std::optional<double> unitCost, const std::string& receivedAt) {
    lease_.execute(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {engine::DarireruDataType{id}, engine::DarireruDataType{productId},
         engine::DarireruDataType{locationId},
         unitCost ? std::optional(engine::DarireruDataType{*unitCost}) : std::nullopt,
         engine::DarireruDataType{qty}, engine::DarireruDataType{qty},
         engine::DarireruDataType{receivedAt}});
  }
  void cache(const std::string& id, const std::string& productId, const std::string& locationId,
             std::int64_t qty) {
    lease_.execute(
        "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES (?, ?, ?, ?)",
        {engine::DarireruDataType{id}, engine::DarireruDataType{productId},
         engine::DarireruDataType{locationId}, engine::DarireruDataType{qty}});
  }

  sqlite3* handle() const { return connection_.connection(); }

 private:
  dz::testing::TempDir dir_;
  engine::RawSqliteConnection connection_;
  engine::NativeConnectionLease lease_;
};

// The stock error `work` throws, or nullopt when it throws none.
template <typename Work>
std::optional<InventorySaleError> saleErrorOf(Work&& work) {
  try {
    work();
  } catch (const InventorySaleError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace dz::store::test

namespace dz::store {
inline void PrintTo(const InventorySaleError& error, std::ostream* out) { *out << error.what(); }
}  // namespace dz::store
