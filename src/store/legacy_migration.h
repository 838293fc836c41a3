#pragma once
// The one-time move of the device-only legacy ledger (the local tables `orders`, `order_lines`
// keyed by SKU, and `payments`) onto the synced order, item and payment tables, so that old
// orders and payments reach the server through the upload queue like new ones. Completion is
// remembered by the flag "ledger_migrated" in `_meta`; from then on nothing more happens.
#include <array>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/db/query_interface.h"
#include "engine/db/sql_cursor.h"
#include "engine/db/transaction.h"

namespace dz::store {

// A row of the legacy `orders` table.
struct LegacyOrderRow {
  std::string id;
  std::string shopId;
  std::string date;
  std::string status;
  bool paid = false;

  // id, shop_id, date and status are required (NULL fails the read); paid is true when the
  // integer is present and not 0.
  static LegacyOrderRow fromCursor(const engine::SqlCursor& cursor);
};

// A row of the legacy `order_lines` table: `qty` units of the product with SKU `sku`.
struct LegacyLineRow {
  std::string orderId;
  std::string sku;
  std::int64_t qty = 0;

  // order_id, sku and qty, all required.
  static LegacyLineRow fromCursor(const engine::SqlCursor& cursor);
};

// A row of the legacy `payments` table.
struct LegacyPaymentRow {
  std::string id;
  std::string shopId;
  std::string date;
  double amount = 0;
  std::string method;
  std::string note;

  // id, shop_id, date, amount, method and note, all required.
  static LegacyPaymentRow fromCursor(const engine::SqlCursor& cursor);
};

// A synced product as a legacy line's SKU resolves to it.
struct LegacyCatalogEntry {
  std::string productId;
  double price = 0;  // the price of its price row of smallest id; 0 without one
};

// What one migration run works on.
struct LegacyLedger {
  std::vector<LegacyOrderRow> orders;                              // in the order read
  std::map<std::string, std::vector<LegacyLineRow>> linesByOrder;  // in the order read
  std::vector<LegacyPaymentRow> payments;                          // in the order read
  std::map<std::string, LegacyCatalogEntry> catalogBySku;          // the first product of each SKU
};

// Statuses a migrated order keeps; any other legacy status becomes "confirmed". A cancelled
// order stays cancelled, so it never turns into a debt of its customer.
inline constexpr std::array<std::string_view, 4> kKeptLegacyStatuses = {"pending", "confirmed",
                                                                        "delivered", "cancelled"};

// Unless "ledger_migrated" is set: reads the legacy tables and the synced catalogue, moves
// every legacy order whose lines all resolve to a product (keeping its id; status as above, no
// discount, note or created-by, van mode; each line at its product's price) and every legacy
// payment (created-by `createdBy`, "" when absent) onto the synced tables in one write
// transaction, deletes the legacy rows it moved, and sets the flag when nothing was left
// behind. A legacy order without lines, or with a line whose SKU no product has, stays with its
// lines for a later run. With no legacy orders and payments it only sets the flag; with no
// product that has a SKU it changes nothing. After a migrating run it logs "migrated <n>
// legacy order(s) + <m> payment(s) onto synced tables" with the numbers read.
// Returns true when the ledger is fully migrated (now or before), false when a later run must
// try again. Reads run on read connections; a failure passes the engine's error on with nothing
// written (the transaction rolls back whole). Migrated orders consume no stock. `db` must
// outlive the returned task.
boost::asio::awaitable<bool> migrateLegacyLedgerIfNeeded(engine::Queries& db,
                                                         std::optional<std::string> createdBy);

// The write of one migration run, inside the caller's write transaction (see above). Returns
// true when at least one legacy order was left behind (and the flag was not set).
bool migrateLegacyLedger(engine::Transaction& transaction, const LegacyLedger& ledger,
                         const std::string& createdBy);

}  // namespace dz::store
