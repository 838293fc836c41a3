// Cost of writing one order through the store: a confirmed van order of 30 lines, each sold
// from three lots, placed with placeOrder in one write transaction on a file that already holds
// 2,000 (and then 20,000) products with three lots each and 50,000 past orders. The store runs
// on a connection with its statement cache, as the engine's connections are. The baseline writes the same rows
// (order, items, line sources, movements, consumptions, lot and cache decrements, cart delete)
// with plain prepared SQLite statements in one transaction, on a copy of the same file, so both
// pay the same upload-queue triggers and commits. After the runs the program prints the ratio
// store / baseline of the mean time per order, for each catalogue size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/db/connection_context.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/schema_json.h"
#include "engine/db/statement_cache.h"
#include "engine/db/transaction.h"
#include "model/identifiers.h"
#include "sqlite_core/sync_core.h"
#include "store/local_schema.h"
#include "store/place_order.h"
#include "testing/temp_dir.h"
#include "ratio_reporter.h"

namespace {

using dz::store::NewOrder;

// Both sizes serve as the benchmark argument and as the key of the seeded file, so the
// registrations, the seeding in main and the printed ratios have to use the same values.
constexpr int kSmallCatalogue = 2'000;
constexpr int kLargeCatalogue = 20'000;
// Also the units sold per line, as makeOrder takes one unit from each lot. Keep it at 9 or below:
// the seeding builds the month of received_at by appending one digit to "2024-0".
constexpr int kLotsPerProduct = 3;
constexpr int kPastOrders = 50'000;
constexpr int kPastItemsPerOrder = 3;
// Has to stay at or below the smaller catalogue, otherwise one order would name a product twice
// and its lineSources entry would be overwritten.
constexpr int kLines = 30;
constexpr const char* kVan = "van-1";

// Accepts the three success codes because it serves both kinds of call: open, prepare and exec
// answer SQLITE_OK, while a step answers SQLITE_DONE or SQLITE_ROW. Anything else ends the
// process, so a failed write can't be timed as a fast one.
void check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
  }
}

void exec(sqlite3* db, const std::string& sql) {
  check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
}

// A prepared statement bound by position and run once per call.
class Statement {
 public:
  // The persistent flag tells SQLite that the statement will be kept and reused many times. A
  // Statement borrows the connection, so declare it after its Connection and it is finalised
  // first.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr),
          sql);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The baseline needs that: its
  // consumption id is a temporary string that is gone before the later run() steps the statement.
  // Positions count from 1.
  Statement& text(int index, const std::string& value) {
    sqlite3_bind_text(statement_, index, value.c_str(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Statement& integer(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& real(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
  }
  Statement& null(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
  }
  // Steps once, which completes a statement that returns no rows, and then makes it ready for the
  // next set of values.
  void run() {
    check(db_, sqlite3_step(statement_), sqlite3_sql(statement_));
    // A stepped statement refuses new bindings until it is reset. Clearing them as well turns a
    // parameter missed on the next call into NULL instead of the previous row's value.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

struct Connection {
  explicit Connection(const std::filesystem::path& file) {
    // An auto extension reaches only connections opened after its registration, so this has to
    // come before sqlite3_open.
    if (dz::core::registerAutoExtension() != SQLITE_OK) std::abort();
    check(db, sqlite3_open(file.c_str(), &db), "open");
    // The engine sets up its write connection the same way.
    exec(db, "PRAGMA journal_mode = WAL");
    // 6 × 1,024 × 1,024 bytes, so a WAL file that has grown past 6 MiB is cut back to that size
    // when it is reset.
    exec(db, "PRAGMA journal_size_limit = 6291456");
    // Milliseconds: a locked database is retried for up to 30 seconds before SQLITE_BUSY comes
    // back.
    exec(db, "PRAGMA busy_timeout = 30000");
    // A negative value is a size in KiB and not a page count: 51,200 KiB is 50 MiB of page cache.
    exec(db, "PRAGMA cache_size = -51200");
  }
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db = nullptr;
};

// Ids are computed from indexes, so makeOrder can name seeded rows without a query: lotId(7, 2)
// gives "product-7-lot-2".
std::string productId(int index) { return "product-" + std::to_string(index); }
std::string lotId(int product, int lot) {
  return productId(product) + "-lot-" + std::to_string(lot);
}

// The seeded file of a catalogue of `productCount` products, made once per process: catalogue,
// stock and order history, with the upload queue emptied as if everything had been uploaded.
const std::filesystem::path& seededFile(int productCount) {
  // Static, so the directory and the seeds in it outlast each benchmark run that copies from them.
  static dz::testing::TempDir dir;
  // A std::map keeps its elements in place when others are added, so a returned reference stays
  // valid after the second size is seeded.
  static std::map<int, std::filesystem::path> files;
  if (const auto found = files.find(productCount); found != files.end()) return found->second;
  // The right side of the assignment is evaluated first, so the map gains its entry only once the
  // file is complete and its connection closed.
  const std::filesystem::path& file = files[productCount] = [&] {
    const auto path = dir.file("seed-" + std::to_string(productCount) + ".sqlite");
    Connection connection(path);
    sqlite3* db = connection.db;
    // The file starts empty; the tables that the inserts below write to come from this call and
    // the schema call after it.
    exec(db, "SELECT darireru_init()");
    const nlohmann::ordered_json schema = dz::store::buildSyncSchema();
    exec(db, "SELECT darireru_replace_schema('" + schema.dump() + "')");
    // One transaction around the whole seed avoids a commit per row. With 2,000 products that is
    // 12,000 catalogue and stock rows, plus 50,000 orders and 150,000 items.
    exec(db, "BEGIN IMMEDIATE");
    exec(db, std::string("INSERT INTO commerce_locations (id, name, type) VALUES ('") + kVan +
                 "', 'Van', 'van')");
    {
      Statement product(db, "INSERT INTO commerce_products (id, name) VALUES (?, ?)");
      Statement price(
          db, "INSERT INTO commerce_product_prices (id, product_id, price) VALUES (?, ?, 5)");
      Statement cache(db,
                      "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
                      "(?, ?, ?, 1000000000)");
      // An order takes one unit from a lot, so a million units last for a million visits to the
      // same product and no run drains one.
      Statement lot(
          db,
          "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
          "qty_received, qty_remaining, received_at) VALUES (?, ?, ?, ?, 1000000, 1000000, ?)");
      for (int p = 0; p < productCount; ++p) {
        product.text(1, productId(p)).text(2, "Product " + std::to_string(p)).run();
        price.text(1, dz::model::uuidV7String()).text(2, productId(p)).run();
        cache.text(1, dz::model::uuidV7String()).text(2, productId(p)).text(3, kVan).run();
        for (int l = 0; l < kLotsPerProduct; ++l) {
          // Lots 0, 1 and 2 cost 1, 2 and 3 and arrive on the first of January, February and
          // March, so lot 0 is the oldest and cheapest.
          lot.text(1, lotId(p, l))
              .text(2, productId(p))
              .text(3, kVan)
              .real(4, 1.0 + l)
              .text(5, "2024-0" + std::to_string(l + 1) + "-01")
              .run();
        }
      }
      Statement order(db,
                      "INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, "
                      "discount, created_by, fulfillment_mode, number) VALUES (?, ?, ?, "
                      "'delivered', 1, 0, 'rep', 'van', ?)");
      Statement item(
          db,
          "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price, note) "
          "VALUES (?, ?, ?, 2, 5, '')");
      // The history is spread over 300 shops, which gives each 166 or 167 orders; numbers run from
      // 1 to 50,000.
      for (int o = 0; o < kPastOrders; ++o) {
        const std::string id = dz::model::uuidV7String();
        order.text(1, id)
            .text(2, "shop-" + std::to_string(o % 300))
            .text(3, "2023-12-01")
            .integer(4, o + 1)
            .run();
        // Items are neighbouring products and each order starts seven further on: order 0 has
        // products 0 to 2, order 1 has 7 to 9. With 2,000 products, order 286 starts at 2,002 and
        // wraps to product 2.
        for (int i = 0; i < kPastItemsPerOrder; ++i) {
          item.text(1, dz::model::uuidV7String())
              .text(2, id)
              .text(3, productId((o * 7 + i) % productCount))
              .run();
        }
      }
    }
    exec(db, "COMMIT");
    // Seeding fired the upload-queue triggers too; without this, each copy would start with a
    // queue entry backlog from the seed.
    exec(db, "DELETE FROM ks_crud");
    // Moves everything from the WAL into the main file. copyOfSeed copies that one file, so rows
    // still in the WAL would be missing from the copy.
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    return path;
  }();
  return file;
}

// A fresh copy of the seeded file for one benchmark run.
std::filesystem::path copyOfSeed(const dz::testing::TempDir& dir, int products) {
  // The target name is fixed and copy_file fails on an existing file, so each call needs a
  // directory of its own. A new copy per run also keeps the rows of one run out of the next.
  const auto& seed = seededFile(products);
  const auto copy = dir.file("bench.sqlite");
  std::filesystem::copy_file(seed, copy);
  return copy;
}

// The round-th order: 30 products in turn, 3 units each, one from each of the product's lots.
NewOrder makeOrder(int round, int productCount) {
  NewOrder order;
  // New ids each round keep the inserted keys unique, although shops and products repeat.
  order.orderId = dz::model::uuidV7String();
  order.customerId = "shop-" + std::to_string(round % 300);
  order.orderDate = "2024-06-01";
  order.status = "confirmed";
  order.createdBy = "rep";
  order.fulfillmentMode = "van";
  for (int line = 0; line < kLines; ++line) {
    // Round 0 sells products 0 to 29 and round 1 products 30 to 59. With 2,000 products, round 66
    // sells 1980 to 1999 and then 0 to 9.
    const int p = (round * kLines + line) % productCount;
    order.items.push_back({productId(p), kLotsPerProduct, 5.0, ""});
    order.lineSources[productId(p)] = kVan;
    dz::store::SaleLinePlan plan{dz::model::uuidV7String(),
                                 dz::model::uuidV7String(),
                                 productId(p),
                                 kVan,
                                 kLotsPerProduct,
                                 order.orderId,
                                 {}};
    // The slices have to add up to the plan's quantity: three lots at one unit each make 3. The
    // cost 1.0 + l repeats what the seed stored for that lot.
    for (int l = 0; l < kLotsPerProduct; ++l)
      plan.consumptions.push_back({lotId(p, l), 1, 1.0 + l});
    order.salePlans.push_back(std::move(plan));
  }
  return order;
}

void BM_PlaceOrderStore(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  // Declaration order matters here: locals are destroyed in reverse, so the lease and the
  // statement cache go before the connection they refer to, and the connection closes before its
  // directory goes.
  dz::testing::TempDir dir;
  Connection connection(copyOfSeed(dir, products));
  dz::engine::StatementCache statements;
  const dz::engine::NativeConnectionLease lease(connection.db, &statements);
  int round = 0;
  for (auto _ : state) {
    // Built inside the timed loop here and in the baseline, so both means carry the same cost for
    // it.
    const NewOrder order = makeOrder(round++, products);
    dz::engine::withLeaseContext(lease, [&](dz::engine::ConnectionContext& context) {
      dz::engine::runTransaction(
          context, [&](dz::engine::Transaction& tx) { dz::store::placeOrder(tx, order); });
    });
  }
  state.SetItemsProcessed(state.iterations());
}

// Replays the plans from makeOrder with fixed SQL. The statements are prepared before the loop, so
// the timing covers binding, stepping and the commit, but no SQL parsing.
void BM_PlaceOrderPlainSqlite(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  dz::testing::TempDir dir;
  Connection connection(copyOfSeed(dir, products));
  sqlite3* db = connection.db;
  // IMMEDIATE takes the write lock at the start instead of at the first insert.
  Statement begin(db, "BEGIN IMMEDIATE");
  Statement commit(db, "COMMIT");
  // Two columns are literal NULLs, so parameter numbers drift from column positions: parameter 9
  // is fulfillment_mode, the tenth column.
  Statement insertOrder(
      db,
      "INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, discount, note, "
      "created_by, supersedes_order_id, fulfillment_mode, delivery_date) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, NULL)");
  Statement insertItem(
      db,
      "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price, note) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  Statement insertSource(
      db,
      "INSERT INTO order_line_sources (id, order_id, product_id, location_id) VALUES (?, ?, ?, ?)");
  // The literals 'sale' and 'order' take no parameter, so 5, 6 and 7 are ref_id, op_id and
  // created_by.
  Statement insertMovement(
      db,
      "INSERT INTO commerce_inventory_movements (id, type, product_id, from_location_id, qty, "
      "ref_type, ref_id, op_id, created_by) VALUES (?, 'sale', ?, ?, ?, 'order', ?, ?, ?)");
  Statement insertConsumption(
      db,
      "INSERT INTO commerce_inventory_lot_consumptions (id, movement_id, lot_id, qty, unit_cost) "
      "VALUES (?, ?, ?, ?, ?)");
  // The amount is parameter 1 and the key follows, in this update and the next. Subtracting in SQL
  // saves reading the quantity first.
  Statement decrementLot(
      db, "UPDATE commerce_inventory_lots SET qty_remaining = qty_remaining - ? WHERE id = ?");
  Statement decrementCache(
      db, "UPDATE commerce_inventory SET qty = qty - ? WHERE product_id = ? AND location_id = ?");
  // The seed adds no carts, so this finds no row to delete and costs a lookup.
  Statement deleteCart(db, "DELETE FROM carts WHERE shop_id = ?");

  int round = 0;
  for (auto _ : state) {
    const NewOrder order = makeOrder(round++, products);
    // From here to the commit one order runs 181 inserts (1 order, 30 items, 30 sources, 30
    // movements, 90 consumptions), 120 updates (90 lots, 30 cache rows) and one delete.
    begin.run();
    insertOrder.text(1, order.orderId)
        .text(2, order.customerId)
        .text(3, order.orderDate)
        .text(4, order.status)
        .integer(5, order.paid ? 1 : 0)
        .real(6, order.discount)
        .text(7, order.note)
        .text(8, order.createdBy)
        .text(9, order.fulfillmentMode)
        .run();
    for (const auto& item : order.items) {
      insertItem.text(1, dz::model::uuidV7String())
          .text(2, order.orderId)
          .text(3, item.productId)
          .integer(4, item.qty)
          .real(5, item.unitPrice)
          .text(6, item.note)
          .run();
    }
    for (const auto& [product, location] : order.lineSources) {
      insertSource.text(1, dz::model::uuidV7String())
          .text(2, order.orderId)
          .text(3, product)
          .text(4, location)
          .run();
    }
    for (const auto& plan : order.salePlans) {
      insertMovement.text(1, plan.movementId)
          .text(2, plan.productId)
          .text(3, plan.locationId)
          .integer(4, plan.qty)
          .text(5, plan.orderId)
          .text(6, plan.opId)
          .text(7, order.createdBy)
          .run();
      for (const auto& slice : plan.consumptions) {
        // Not run yet: parameter 5 is bound below, either to the cost or to NULL.
        insertConsumption.text(1, dz::model::uuidV7String())
            .text(2, plan.movementId)
            .text(3, slice.lotId)
            .integer(4, slice.qty);
        // A lot whose cost cannot be read gives its consumption no cost.
        if (slice.unitCost) {
          insertConsumption.real(5, *slice.unitCost);
        } else {
          insertConsumption.null(5);
        }
        insertConsumption.run();
        decrementLot.integer(1, slice.qty).text(2, slice.lotId).run();
      }
      // Once per plan, after its slices: the cached stock drops by 3 in one update, while each of
      // the three lots dropped by 1.
      decrementCache.integer(1, plan.qty).text(2, plan.productId).text(3, plan.locationId).run();
    }
    deleteCart.text(1, order.customerId).run();
    commit.run();
  }
  state.SetItemsProcessed(state.iterations());
}

// Each Arg arrives as state.range(0) and is appended to the reported name, as in
// "BM_PlaceOrderStore/2000".
BENCHMARK(BM_PlaceOrderStore)
    ->Arg(kSmallCatalogue)
    ->Arg(kLargeCatalogue)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceOrderPlainSqlite)
    ->Arg(kSmallCatalogue)
    ->Arg(kLargeCatalogue)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The seeding is not part of either measurement.
  const auto prepare = [] {
    // seededFile remembers its results, so the benchmarks later only copy these files.
    seededFile(kSmallCatalogue);
    seededFile(kLargeCatalogue);
  };
  return dz::bench::runBenchmarks(
      argc, argv,
      [](const dz::bench::RatioReporter& reporter) {
        for (const int products : {kSmallCatalogue, kLargeCatalogue}) {
          const std::string title = "store / plain SQLite time per order, " +
                                    std::to_string(products) + " products";
          // Has to match the suffix that the library gives a run with one argument, or the
          // reporter is asked for a name that was not run.
          const std::string arg = "/" + std::to_string(products);
          reporter.printRatio(title.c_str(), "BM_PlaceOrderStore" + arg, "store",
                              "BM_PlaceOrderPlainSqlite" + arg, "plain");
        }
      },
      prepare);
}
