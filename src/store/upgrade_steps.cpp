/*
 * Runs two independent upgrade steps, each of which reads its flag, returns early if there is
 * nothing to do, and otherwise deletes rows and sets the flag in one write transaction. Log lines
 * come after the commit, so a rolled-back clean-up reports nothing.
 */
#include "store/upgrade_steps.h"

#include <string>
#include <utility>

#include "store/meta_flags.h"
#include "store/store_log.h"

namespace dz::store {

boost::asio::awaitable<void> clearStaleDemoCartsIfNeeded(engine::Queries& db) {
  const auto [seeded, purged] = co_await db.readLock([](engine::ConnectionContext& context) {
    const bool seeded = metaFlagIsSet(context, kSampleSeededFlag);
    return std::pair(seeded, metaFlagIsSet(context, kDemoHistoryPurgedFlag));
  });
  // A database that was never seeded gets no flag, so each later call reads both flags again and
  // stops here.
  if (purged || !seeded) co_return;

  co_await db.writeTransaction([](engine::Transaction& transaction) {
    transaction.execute("DELETE FROM carts");
    setMetaFlag(transaction, kDemoHistoryPurgedFlag);
  });
  storeLog().notice("cleared stale demo carts on upgrade");
}

boost::asio::awaitable<std::int64_t> dropPurchaseInvoiceOpsIfNeeded(engine::Queries& db) {
  const bool purged = co_await db.readLock([](engine::ConnectionContext& context) {
    return metaFlagIsSet(context, kPurchaseOpsPurgedFlag);
  });
  if (purged) co_return 0;

  // Counted before the delete, while the rows still exist. Only invoices count: two invoices and
  // three supplier entries give 2, though all five are removed.
  const auto counted = co_await db.getOptional(
      "SELECT COUNT(*) AS n FROM ks_crud WHERE json_extract(data, '$.type') = "
      "'commerce_purchase_invoices'",
      [](const engine::SqlCursor& c) { return c.getInt64("n"); });
  const std::int64_t invoiceOps = counted.value_or(0);

  co_await db.writeTransaction([](engine::Transaction& transaction) {
    transaction.execute(
        "DELETE FROM ks_crud WHERE json_extract(data, '$.type') IN (?, ?, ?, ?)",
        {std::string("commerce_purchase_invoices"), std::string("commerce_purchase_invoice_items"),
         std::string("commerce_suppliers"), std::string("commerce_supplier_payments")});
    setMetaFlag(transaction, kPurchaseOpsPurgedFlag);
  });
  if (invoiceOps > 0) {
    storeLog().notice("dropped " + std::to_string(invoiceOps) +
                      " unsynced purchase invoice op(s) on upgrade (receiving moved to web)");
  }
  co_return invoiceOps;
}

}  // namespace dz::store
