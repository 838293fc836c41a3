/*
 * Puts the app's database work behind CommerceStore. Reads, writes and sync commands become
 * awaitables over the shared handle db_, mostly passed through isolated(), while live data comes
 * back as streams. The methods hold little logic: they move their arguments into a closure and
 * call a free function of dz::store under a lock or in a transaction. Connecting and disconnecting
 * log their failures and go on; erasing, reading and writing let theirs reach the caller. An
 * outcome mark, taken before a sync is started, lets a caller wait for news of that sync alone.
 */
#include "store/commerce_store.h"

#include <exception>
#include <utility>

#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/db/database_factory.h"
#include "engine/sync/sync_connect.h"
#include "engine/log/default_logger.h"
#include "store/catalogue_queries.h"
#include "store/category_writes.h"
#include "store/customer_writes.h"
#include "store/legacy_migration.h"
#include "store/local_schema.h"
#include "store/order_reads.h"
#include "store/product_writes.h"
#include "store/rep_discounts.h"
#include "store/upgrade_steps.h"
#include "store/upload_head.h"

namespace dz::store {
namespace {

using boost::asio::awaitable;

// Shared by the live watch and the single read, so both count the same rows. countColumn finds the
// result by the alias n.
constexpr const char* kPendingUploadCountSql = "SELECT count(*) AS n FROM ks_crud";

std::int64_t countColumn(const engine::SqlCursor& cursor) { return cursor.getInt64("n"); }

std::shared_ptr<engine::DarireruDatabaseProtocol> openApplicationDatabase(
    platform::AppPaths paths) {
  return engine::makeDatabase(buildSyncSchema(), kCommerceDatabaseFilename,
                              std::make_shared<engine::DefaultLogger>(engine::LogSeverity::debug),
                              {}, std::move(paths));
}

// Feeds `out` with the snapshot of `first`, then with one snapshot per element of `updates`,
// until the update stream ends or the task is cancelled.
awaitable<void> produceSnapshots(SyncSnapshot first,
                                 engine::AsyncStream<std::shared_ptr<const engine::SyncStatusData>>
                                     updates,
                                 engine::AsyncStream<SyncSnapshot>::Continuation out) {
  // Sent before the first wait, so a consumer gets a state at once even when no change follows.
  out.yield(std::move(first));
  for (;;) {
    // Awaited into a variable: GCC 12 miscompiles a co_await used as a loop condition.
    auto status = co_await updates.next();
    if (!status) break;
    // Two dereferences: one for the optional that marks the end of the stream, one for the shared
    // pointer to the status.
    out.yield(syncSnapshotOf(**status));
  }
  out.finish();
}

// Starts a task running `body` on `executor` and ties it to the stream `out` feeds: the end of
// the stream, from either side, cancels the task.
template <typename T>
void startProducer(const boost::asio::any_io_executor& executor, awaitable<void> body,
                   const typename engine::AsyncStream<T>::Continuation& out) {
  // T appears in the parameters only inside a nested type, from which it cannot be deduced, so
  // callers have to name it.
  auto task = engine::spawnTask(executor, std::move(body));
  // The handler keeps its own copy of the task handle, so the task can still be cancelled after
  // this function has returned.
  out.setOnTermination([task] { task.cancel(); });
}

}  // namespace

CommerceStore::CommerceStore(boost::asio::any_io_executor executor, platform::AppPaths paths)
    : CommerceStore(std::move(executor), openApplicationDatabase(std::move(paths))) {}

// The executor is copied and not moved, because both executor_ and the strand are made from it.
// The other constructor opens the application's database and then comes through here.
CommerceStore::CommerceStore(boost::asio::any_io_executor executor,
                             std::shared_ptr<engine::DarireruDatabaseProtocol> db)
    : executor_(executor), strand_(boost::asio::make_strand(executor)), db_(std::move(db)) {}

// ---- Sync engine

engine::AsyncStream<std::int64_t> CommerceStore::watchPendingUploadCount() {
  // Turns a watch that delivers lists of rows into a stream of plain numbers. Whether the watch
  // fails while it is set up or later, the error is logged and the stream just ends, so a consumer
  // sees an end and no exception.
  auto [counts, out] = engine::AsyncStream<std::int64_t>::make();
  // Optional, because the watch is created inside the try block but used after it.
  std::optional<engine::AsyncStream<std::vector<std::int64_t>>> watch;
  try {
    watch.emplace(db_->watch(executor_, kPendingUploadCountSql, countColumn));
  } catch (...) {
    storeLog().error("crud-queue watch setup failed: " +
                     engine::errorDescription(std::current_exception()));
    // No producer exists yet on this path, so the stream must be finished here; otherwise its
    // consumer would wait for ever.
    out.finish();
    // A structured binding is not moved implicitly on return, so std::move is needed.
    return std::move(counts);
  }
  // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
  // coroutine's own frame, while captures would die with the lambda object when this method
  // returns and the task runs on.
  auto produce = [](engine::AsyncStream<std::vector<std::int64_t>> results,
                    engine::AsyncStream<std::int64_t>::Continuation out) -> awaitable<void> {
    try {
      for (;;) {
        // Awaited into a variable: GCC 12 miscompiles a co_await used as a loop condition.
        auto result = co_await results.next();
        if (!result) break;
        // A result without rows counts as 0.
        out.yield(result->empty() ? 0 : result->front());
      }
    } catch (...) {
      storeLog().error("crud-queue watch ended with error: " +
                       engine::errorDescription(std::current_exception()));
    }
    // Reached after a normal end and after a logged error alike, so the consumer is released in
    // both cases.
    out.finish();
  };
  // `out` is passed twice: the producer feeds one copy, the termination handler is set on the
  // other.
  startProducer<std::int64_t>(executor_, produce(std::move(*watch), out), out);
  return std::move(counts);
}

namespace {

// The shared part of connect() and reconnect(). It completes normally even when no connection came
// about, so its end does not mean that the sync is running.
awaitable<void> connectDatabase(std::shared_ptr<engine::DarireruDatabaseProtocol> db,
                                std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector,
                                engine::ConnectOptions::Seconds crudThrottle,
                                engine::ConnectOptions::Seconds retryDelay) {
  try {
    // The sync client needs the concrete engine class. Another implementation of the protocol
    // gives null here, and the error thrown for it ends as a log entry in the catch below.
    auto engineDb = std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(db);
    if (!engineDb) {
      throw engine::DarireruError::operationFailed(
          "This database cannot run a sync client");
    }
    co_await engine::connect(std::move(engineDb), std::move(connector), crudThrottle, retryDelay,
                             {});
  } catch (...) {
    // The caller carries on offline; the status and the log tell what went wrong.
    storeLog().notice("connect did not establish: " +
                      engine::errorDescription(std::current_exception()));
  }
}

}  // namespace

awaitable<void> CommerceStore::connect(
    std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector) {
  // The pauses are read now, when the awaitable is made, and travel with it as copies.
  return isolated(connectDatabase(db_, std::move(connector), crudThrottle_, retryDelay_));
}

void CommerceStore::setSyncPauses(engine::ConnectOptions::Seconds crudThrottle,
                                  engine::ConnectOptions::Seconds retryDelay) {
  // Only stored here. connect() and reconnect() read the values when they are called, so a change
  // reaches later calls and not one already made.
  crudThrottle_ = crudThrottle;
  retryDelay_ = retryDelay;
}

awaitable<SyncOutcomeMark> CommerceStore::reconnect(
    std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector) {
  // Three steps in a fixed order: stop the old client, note how many outcomes there have been,
  // start the new one. The returned mark is meant for waitForSyncOutcome(), which then ignores
  // what the old client reported.
  auto body = [](std::shared_ptr<engine::DarireruDatabaseProtocol> db,
                 std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector,
                 engine::ConnectOptions::Seconds crudThrottle,
                 engine::ConnectOptions::Seconds retryDelay) -> awaitable<SyncOutcomeMark> {
    try {
      co_await db->disconnect();
    } catch (...) {
      // A failed disconnect is only logged; the new connection is tried all the same.
      storeLog().notice("reconnect: disconnect before connect failed: " +
                        engine::errorDescription(std::current_exception()));
    }
    // The stopped client's task has ended (a disconnect waits for it): nothing it does is
    // counted after this, and the new one has not started.
    const SyncOutcomeMark between{db->currentStatus()->syncOutcomes().count};
    // The mark must be read before this line: an outcome reached while connecting would otherwise
    // be counted as old, and a waiter would miss it.
    co_await connectDatabase(std::move(db), std::move(connector), crudThrottle, retryDelay);
    co_return between;
  };
  return isolated(body(db_, std::move(connector), crudThrottle_, retryDelay_));
}

awaitable<void> CommerceStore::disconnect() {
  // A lambda without captures, given the handle as a parameter: the coroutine then shares
  // ownership of the database until it ends.
  auto body = [](std::shared_ptr<engine::DarireruDatabaseProtocol> db) -> awaitable<void> {
    try {
      co_await db->disconnect();
    } catch (...) {
      // Stopping the sync is best effort: the caller carries on either way.
      storeLog().notice("disconnect failed: " +
                        engine::errorDescription(std::current_exception()));
    }
  };
  return isolated(body(db_));
}

awaitable<void> CommerceStore::eraseLocalData() {
  auto body = [](std::shared_ptr<engine::DarireruDatabaseProtocol> db) -> awaitable<void> {
    // Stops the sync and clears the local-only tables too, such as the saved carts, and keeps no
    // synced rows.
    co_await db->disconnectAndClear(/*clearLocalOnlyTables=*/true, /*keepSyncedRows=*/false);
    // Deleted rows stay readable in the file's free pages and in the write-ahead log until
    // both are rewritten: rebuild the file without them, then copy the log back and empty it.
    co_await db->writeLock([](engine::ConnectionContext& context) {
      // SQLite refuses VACUUM inside a transaction, which is why this runs under writeLock and not
      // in writeTransaction.
      context.execute("VACUUM");
      const bool blocked = context.get(
          "PRAGMA wal_checkpoint(TRUNCATE)",
          [](const engine::SqlCursor& cursor) { return cursor.getInt64(0) != 0; });
      // Turned into an error so that the caller does not take the data for erased while the log
      // still holds it. Unlike disconnect(), this method lets its failures out.
      if (blocked) {
        throw engine::DarireruError::operationFailed(
            "the erased database's log could not be emptied: a reader held it");
      }
    });
  };
  return isolated(body(db_));
}

SyncSnapshot CommerceStore::syncSnapshot() const { return syncSnapshotOf(*db_->currentStatus()); }

SyncOutcomeMark CommerceStore::syncOutcomeMark() const {
  // The mark is the number of outcomes so far. Take it before starting the work to be waited for;
  // taken later, it could already include the outcome.
  return {db_->currentStatus()->syncOutcomes().count};
}

namespace {

// Whether the outcomes now tell of the sync after `mark`: a failure recorded after it stands, or
// something came to an outcome after it and no error from before it stands.
bool toldSince(const engine::SyncOutcomes& now, SyncOutcomeMark mark) {
  // Positions are outcome counts, and 0 stands for no error. With a mark of 5, an error at 6 gives
  // true at once. A count of 7 without errors gives true as well. A count of 7 with an upload
  // error still standing at 4 gives false, because that error predates the mark and is not yet
  // resolved.
  const auto after = [&](std::uint64_t at) { return at > mark.outcomes; };
  const auto before = [&](std::uint64_t at) { return at != 0 && at <= mark.outcomes; };
  if (after(now.downloadErrorAt) || after(now.uploadErrorAt)) return true;
  return now.count > mark.outcomes && !before(now.downloadErrorAt) && !before(now.uploadErrorAt);
}

}  // namespace

awaitable<void> CommerceStore::waitForSyncOutcome(SyncOutcomeMark mark) {
  // The status object is held for the whole wait, as its outcomes are read again on each round.
  const auto status = db_->currentStatus();
  // The first element is the status as it is now; then one per change.
  auto updates = status->updates();
  for (;;) {
    // Awaited into a variable: GCC 12 miscompiles a co_await used as a loop condition.
    auto element = co_await updates.next();
    if (!element) co_return;  // the calling task was cancelled
    // The element only wakes the loop; the test reads the outcomes from the status itself. As the
    // first element comes at once, an outcome reached between the mark and this call is noticed
    // without a further change.
    if (toldSince(status->syncOutcomes(), mark)) co_return;
  }
}

engine::AsyncStream<SyncSnapshot> CommerceStore::syncSnapshots() {
  // The stream opens with a snapshot taken here. The updates begin with the current status as
  // well, so a consumer has to accept the same state twice in a row.
  const auto status = db_->currentStatus();
  auto [snapshots, out] = engine::AsyncStream<SyncSnapshot>::make();
  startProducer<SyncSnapshot>(executor_,
                              produceSnapshots(syncSnapshotOf(*status), status->updates(), out),
                              out);
  return std::move(snapshots);
}

// ---- Upgrade steps, dead letters and the upload head

awaitable<void> CommerceStore::clearStaleDemoCartsIfNeeded() {
  // The store:: prefix picks the free function. Without it, the name would be looked up in the
  // class first and find this method itself. The same holds wherever a method and its free
  // function share a name.
  return isolated(store::clearStaleDemoCartsIfNeeded(*db_));
}

awaitable<std::int64_t> CommerceStore::dropPurchaseInvoiceOpsIfNeeded() {
  return isolated(store::dropPurchaseInvoiceOpsIfNeeded(*db_));
}

awaitable<std::int64_t> CommerceStore::deadLetterCount() {
  // The closure only forwards to the free function, which reads on the connection that the lock
  // provides.
  return isolated(
      db_->readLock([](engine::ConnectionContext& c) { return store::deadLetterCount(c); }));
}

awaitable<std::optional<std::int64_t>> CommerceStore::uploadQueueHeadId() {
  return isolated(
      db_->readLock([](engine::ConnectionContext& c) { return store::uploadQueueHeadId(c); }));
}

awaitable<std::int64_t> CommerceStore::recordUploadHeadFailure(std::int64_t headId) {
  // The count comes back from inside the transaction that records the failure, so it belongs to
  // this very write. headId is captured by value because the body may run after this method has
  // returned.
  return isolated(db_->writeTransaction(
      [headId](engine::Transaction& t) { return store::recordUploadHeadFailure(t, headId); }));
}

awaitable<std::optional<std::string>> CommerceStore::attemptedUploadBody(
    std::int64_t firstEntryId, std::int64_t lastEntryId) {
  // Both ids are copied into the closure, for the same reason as in recordUploadHeadFailure().
  return isolated(db_->readLock([=](engine::ConnectionContext& c) {
    return store::attemptedUploadBody(c, firstEntryId, lastEntryId);
  }));
}

awaitable<void> CommerceStore::clearAttemptedUpload() {
  // Takes the write lock alone; no transaction is opened here around the call.
  return isolated(db_->writeLock(
      [](engine::ConnectionContext& writer) { store::clearAttemptedUpload(writer); }));
}

awaitable<void> CommerceStore::clearUploadHeadFailure() {
  return isolated(db_->writeLock(
      [](engine::ConnectionContext& writer) { store::clearUploadHeadFailure(writer); }));
}

// ---- Carts and orders

awaitable<SavedCarts> CommerceStore::loadCarts() {
  // loggingFailure() gets the name "carts" for its report. A single row with a missing required
  // column fails the whole load, so the result is complete or absent.
  return isolated(loggingFailure(
      "carts", db_->readLock([](engine::ConnectionContext& context) {
        return store::loadCarts(context);
      })));
}

awaitable<void> CommerceStore::saveCart(std::string shopId, CartQuantities quantities,
                                        CartNotes notes) {
  // The arguments are moved into the closure, which owns them until the write has run. The delete
  // and the inserts of one save share this transaction.
  return write([shopId = std::move(shopId), quantities = std::move(quantities),
                notes = std::move(notes)](engine::Transaction& transaction) {
    store::saveCart(transaction, shopId, quantities, notes);
  });
}

engine::AsyncStream<std::vector<OrderLineRow>> CommerceStore::watchOrders() {
  // Uses the same query and mapper as loadOrders(), so watched and loaded rows have one shape. A
  // change to either must suit both methods.
  return watchRows(kOrdersSql, &OrderLineRow::fromCursor);
}

awaitable<std::vector<OrderLineRow>> CommerceStore::loadOrders() {
  return isolated(loadRows("commerce_orders", kOrdersSql, &OrderLineRow::fromCursor));
}

awaitable<ProductLocations> CommerceStore::orderLineSources(std::string orderId) {
  // The id is moved into the closure, since the parameter is gone once this method returns. The
  // other reads by order id do the same.
  return isolated(db_->readLock([orderId = std::move(orderId)](engine::ConnectionContext& c) {
    return readOrderLineSources(c, orderId);
  }));
}

awaitable<std::optional<model::Order>> CommerceStore::loadOrder(std::string orderId) {
  return isolated(db_->readLock([orderId = std::move(orderId)](engine::ConnectionContext& c) {
    return store::loadOrder(c, orderId);
  }));
}

awaitable<VanLoadResult> CommerceStore::loadVan(VanLoad load) {
  // Calls writeTransaction() directly because the body has a result to hand back; the writes that
  // go through write() return nothing.
  return isolated(db_->writeTransaction(
      [load = std::move(load)](engine::Transaction& t) { return store::loadVan(t, load); }));
}

awaitable<ProductLocations> CommerceStore::orderSaleSources(std::string orderId) {
  return isolated(db_->readLock([orderId = std::move(orderId)](engine::ConnectionContext& c) {
    return readOrderSaleSources(c, orderId);
  }));
}

awaitable<std::optional<model::RecordedRepDiscount>> CommerceStore::recordedRepDiscount(
    std::string orderId) {
  return isolated(db_->readLock([orderId = std::move(orderId)](engine::ConnectionContext& c) {
    return readRepDiscount(c, orderId);
  }));
}

// ---- Order lifecycle

awaitable<void> CommerceStore::cancelOrder(std::string orderId) {
  // What becomes of the order is settled by the free function within the transaction, not here.
  return write([orderId = std::move(orderId)](engine::Transaction& t) {
    store::cancelOrDeleteOrder(t, orderId);
  });
}

awaitable<void> CommerceStore::setOrderStatus(std::string orderId,
                                              std::vector<SaleLinePlan> plan) {
  // The plan is made by the caller before the transaction begins and is passed on unchanged.
  return write([orderId = std::move(orderId), plan = std::move(plan)](engine::Transaction& t) {
    store::setOrderStatus(t, orderId, plan);
  });
}

awaitable<void> CommerceStore::markOrderDelivered(std::string orderId, std::string deliveryDate,
                                                  std::vector<SaleLinePlan> plan) {
  // Order id, delivery date and plan go into one transaction, so a failing statement leaves none
  // of the delivery behind.
  return write([orderId = std::move(orderId), deliveryDate = std::move(deliveryDate),
                plan = std::move(plan)](engine::Transaction& t) {
    store::markOrderDelivered(t, orderId, deliveryDate, plan);
  });
}

awaitable<std::map<std::string, std::int64_t>> CommerceStore::lotStockAtLocation(
    std::string locationId) {
  return isolated(
      db_->readLock([locationId = std::move(locationId)](engine::ConnectionContext& c) {
        return store::lotStockAtLocation(c, locationId);
      }));
}

// ---- Payments

engine::AsyncStream<std::vector<PaymentSyncRow>> CommerceStore::watchPayments() {
  // Shares its query and mapper with loadPayments(), as the orders do.
  return watchRows(kPaymentsSql, &PaymentSyncRow::fromCursor);
}

awaitable<std::vector<PaymentSyncRow>> CommerceStore::loadPayments() {
  return isolated(loadRows("commerce_payments", kPaymentsSql, &PaymentSyncRow::fromCursor));
}

awaitable<void> CommerceStore::insertPayment(NewPayment payment) {
  // An error thrown by the free function ends the transaction and reaches whoever awaits the
  // write.
  return write([payment = std::move(payment)](engine::Transaction& t) {
    store::insertPayment(t, payment);
  });
}

awaitable<void> CommerceStore::updatePayment(PaymentEdit edit) {
  return write(
      [edit = std::move(edit)](engine::Transaction& t) { store::updatePayment(t, edit); });
}

awaitable<void> CommerceStore::deletePayment(std::string paymentId) {
  return write([paymentId = std::move(paymentId)](engine::Transaction& t) {
    store::deletePayment(t, paymentId);
  });
}

awaitable<bool> CommerceStore::migrateLegacyLedgerIfNeeded(
    std::optional<std::string> createdBy) {
  // The result is the free function's own; createdBy is moved along and may be empty.
  return isolated(store::migrateLegacyLedgerIfNeeded(*db_, std::move(createdBy)));
}

awaitable<std::int64_t> CommerceStore::pendingUploadCount() {
  auto body = [](std::shared_ptr<engine::DarireruDatabaseProtocol> db) -> awaitable<std::int64_t> {
    try {
      const auto count = co_await db->getOptional(kPendingUploadCountSql, countColumn);
      // count(*) gives a row even for an empty queue, so the fallback matters only if no row comes
      // back at all.
      co_return count.value_or(0);
    } catch (...) {
      storeLog().error("pendingUploadCount failed: " +
                       engine::errorDescription(std::current_exception()));
      // Logged and thrown again, so a caller can tell a failed read from an empty queue. The watch
      // of the same count ends its stream instead.
      throw;
    }
  };
  return isolated(body(db_));
}

// ---- Customers, catalogue and settings

engine::AsyncStream<std::vector<SyncedCustomer>> CommerceStore::watchCustomers() {
  // Query and mapper are chosen together in each of these watches; a column changed in one has to
  // be matched in the other.
  return watchRows(kCustomersSql, &SyncedCustomer::fromCursor);
}

engine::AsyncStream<std::vector<SyncedProduct>> CommerceStore::watchProducts() {
  // Price and stock are computed inside the query, so each element is a full product list that
  // needs no joining by the consumer.
  return watchRows(kProductsSql, &SyncedProduct::fromCursor);
}

engine::AsyncStream<std::vector<InventoryCacheRow>> CommerceStore::watchInventory() {
  return watchRows(kInventorySql, &InventoryCacheRow::fromCursor);
}

engine::AsyncStream<std::vector<SyncedLocation>> CommerceStore::watchLocations() {
  return watchRows(kLocationsSql, &SyncedLocation::fromCursor);
}

engine::AsyncStream<std::vector<InventoryLotRow>> CommerceStore::watchLots() {
  // The query leaves out lots with nothing remaining, so a lot that is used up is missing from the
  // next list and does not show up with 0.
  return watchRows(kLotsSql, &InventoryLotRow::fromCursor);
}

engine::AsyncStream<std::vector<SyncedCategory>> CommerceStore::watchCategories() {
  return watchRows(kCategoriesSql, &SyncedCategory::fromCursor);
}

engine::AsyncStream<std::vector<SyncedTier>> CommerceStore::watchPricingTiers() {
  return watchRows(kPricingTiersSql, &SyncedTier::fromCursor);
}

engine::AsyncStream<std::vector<SyncedRoute>> CommerceStore::watchRoutes() {
  return watchRows(kRoutesSql, &SyncedRoute::fromCursor);
}

engine::AsyncStream<std::vector<SyncedSettings>> CommerceStore::watchSettings() {
  // The list holds one element at most, and none while there is no settings row.
  return watchRows(kSettingsSql, &SyncedSettings::fromCursor);
}

awaitable<void> CommerceStore::insertCustomer(SyncedCustomer customer) {
  return write([customer = std::move(customer)](engine::Transaction& t) {
    store::insertCustomer(t, customer);
  });
}

awaitable<void> CommerceStore::updateCustomer(SyncedCustomer customer) {
  // The whole row is passed, not just the changed fields, so the caller fills in the current
  // values first.
  return write([customer = std::move(customer)](engine::Transaction& t) {
    store::updateCustomer(t, customer);
  });
}

awaitable<void> CommerceStore::deleteCustomer(std::string customerId) {
  return write([customerId = std::move(customerId)](engine::Transaction& t) {
    store::deleteCustomer(t, customerId);
  });
}

awaitable<void> CommerceStore::insertCategory(SyncedCategory category) {
  return write([category = std::move(category)](engine::Transaction& t) {
    store::insertCategory(t, category);
  });
}

awaitable<void> CommerceStore::updateCategory(SyncedCategory category) {
  // Changes name and colour only; a different key in `category` has no effect.
  return write([category = std::move(category)](engine::Transaction& t) {
    store::updateCategory(t, category);
  });
}

awaitable<void> CommerceStore::deleteCategory(std::string categoryId) {
  // Does not look for products that use the category, so the caller has to check that before it
  // calls.
  return write([categoryId = std::move(categoryId)](engine::Transaction& t) {
    store::deleteCategory(t, categoryId);
  });
}

awaitable<void> CommerceStore::saveProduct(SyncedProduct product, bool isNew,
                                           std::string locationId) {
  // Whether the product is new is the caller's word, passed on with the location as given; this
  // method looks nothing up.
  return write([product = std::move(product), isNew,
                locationId = std::move(locationId)](engine::Transaction& t) {
    store::saveProduct(t, product, isNew, locationId);
  });
}

awaitable<void> CommerceStore::deleteProduct(std::string productId) {
  return write([productId = std::move(productId)](engine::Transaction& t) {
    store::deleteProduct(t, productId);
  });
}

awaitable<std::vector<SyncedSettings>> CommerceStore::loadSettings() {
  // Reads the same query as watchSettings(), once. An empty list means that no settings row
  // exists, which is not an error.
  return isolated(loadRows("commerce_settings", kSettingsSql, &SyncedSettings::fromCursor));
}

}  // namespace dz::store
