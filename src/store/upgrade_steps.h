#pragma once
// One-time clean-ups of data left by older versions of the application, each remembered by a
// flag in `_meta` that is written in the same transaction as its clean-up: a failed clean-up
// leaves the flag unset and runs again at the next start, and once it has run a call only reads
// the flag. Both are harmless to call on every start.
//
// Each takes leases of `db` one after another (reads on a read connection, the clean-up in one
// write transaction) and passes the engine's errors on unchanged; nothing is logged on failure.
// `db` must outlive the returned task.
#include <boost/asio/awaitable.hpp>
#include <cstdint>

#include "engine/db/query_interface.h"

namespace dz::store {

// On a database that older versions seeded with demo data (flag "sample_seeded") and that has
// not been cleaned yet (no "demo_history_purged"): deletes every saved cart of every customer
// and sets "demo_history_purged", then logs "cleared stale demo carts on upgrade". Otherwise
// writes nothing.
boost::asio::awaitable<void> clearStaleDemoCartsIfNeeded(engine::Queries& db);

// Unless "purchase_ops_purged" is set: removes from the upload queue every queued change of
// purchase invoices, their items, suppliers and supplier payments (receiving moved to the web
// pages), sets the flag, and returns the number of queued purchase-invoice entries counted
// before the removal, logging it when it is above 0. Returns 0 when the step had already run.
boost::asio::awaitable<std::int64_t> dropPurchaseInvoiceOpsIfNeeded(engine::Queries& db);

}  // namespace dz::store
