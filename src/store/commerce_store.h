#pragma once
// CommerceStore: the only part of the application that speaks SQL. It owns the engine database
// of the application's local file and offers every read, watch and write of the business tables
// as one operation; the application state and the backend connector call these, and nothing
// else reaches the database.
//
// An actor: every asynchronous operation runs on the store's own strand, one at a time; an
// operation's awaits release the strand to the next caller. Operations are shielded from the
// caller's cancellation, so a write that has started always reaches its commit or rollback. The
// synchronous operations read only the database handle, which never changes, and may be called
// from any thread. Reads use the engine's read connections and see the last committed write;
// every write runs in one engine write transaction on the single write connection, and the sync
// core queues each change of a synced table for upload.
//
// Failures are the engine's DarireruError (SQLite and engine failures), CommerceStoreError and
// InventorySaleError, thrown unchanged. The list loads log their failures under the category
// "CommerceStore"; the writes and watches leave that to the caller.
//
// The store must outlive every operation awaited on it. Streams it returns live on their own:
// each is fed by a task of its own, started per call on the store's executor and cancelled when
// the consumer stops iterating or drops the stream.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/db/backend_connector.h"
#include "engine/db/connect_options.h"
#include "engine/db/darireru_database.h"
#include "engine/db/darireru_error.h"
#include "model/cash_rounding.h"
#include "model/domain_types.h"
#include "platform/app_paths.h"
#include "store/carts.h"
#include "store/dead_letters.h"
#include "store/edit_order.h"
#include "store/ledger_rows.h"
#include "store/order_lifecycle.h"
#include "store/payments.h"
#include "store/place_order.h"
#include "store/sale_plan.h"
#include "store/sale_sources.h"
#include "store/stock_records.h"
#include "store/store_log.h"
#include "store/supersede_order.h"
#include "store/sync_snapshot.h"
#include "store/synced_rows.h"
#include "store/upload_head.h"
#include "store/van_load.h"
#include "store/write_inputs.h"

namespace dz::store {

// The name of the application's database file.
inline constexpr const char* kCommerceDatabaseFilename = "dazoru-commerce.sqlite";

class CommerceStore {
 public:
  // A store over a new application database: the local schema, an engine logger at debug
  // severity with its standard writer, and the file "dazoru-commerce.sqlite" in the database
  // directory of `paths`. Opens nothing: the first operation opens the database. The store's
  // strand and the tasks feeding its streams run on `executor`.
  explicit CommerceStore(boost::asio::any_io_executor executor,
                         platform::AppPaths paths = platform::AppPaths());

  // A store over a database that is already open, sharing its connections and sync state with
  // every other user of it (the backend connector runs store operations this way).
  CommerceStore(boost::asio::any_io_executor executor,
                std::shared_ptr<engine::DarireruDatabaseProtocol> db);

  CommerceStore(const CommerceStore&) = delete;
  CommerceStore& operator=(const CommerceStore&) = delete;

  // The engine database, for callers that run a transaction body of the store (placeOrder)
  // inside a write transaction of their own.
  const std::shared_ptr<engine::DarireruDatabaseProtocol>& db() const { return db_; }

  // ---- Sync engine

  // The number of entries in the upload queue: the current count at once, then the new count
  // whenever the queue changes (at most once every 0.03 seconds). The stream finishes without
  // error when the watch cannot be set up ("crud-queue watch setup failed: …") or fails later
  // ("crud-queue watch ended with error: …"), both logged at error level; the caller restarts
  // it.
  engine::AsyncStream<std::int64_t> watchPendingUploadCount();

  // Starts the sync client through `connector` (throttle 1 s, retry delay 5 s unless
  // setSyncPauses changed them, no parameters),
  // replacing the one running on the file. Never fails: an engine failure is logged "connect did
  // not establish: …" at default level.
  boost::asio::awaitable<void> connect(
      std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector);

  // The pauses of the sync clients that connect and reconnect start from now on: at least
  // `crudThrottle` between two upload cycles, `retryDelay` before a failed connection is tried
  // again. The app keeps the defaults (1 s and 5 s); tests that stand up a whole synced state
  // shorten them so that they wait for the data, not for the pauses. Call before connecting.
  void setSyncPauses(engine::ConnectOptions::Seconds crudThrottle,
                     engine::ConnectOptions::Seconds retryDelay);

  // Stops the sync client, then connects again. Never fails: a failed stop is logged "reconnect:
  // disconnect before connect failed: …" and the connect still runs. Returns the mark of the
  // moment between the two (see waitForSyncOutcome): the stopped client has ended and the new
  // one not yet begun, so every sync outcome after it is the new connection's.
  boost::asio::awaitable<SyncOutcomeMark> reconnect(
      std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector);

  // Stops the sync client. Never fails: an engine failure is logged "disconnect failed: …".
  boost::asio::awaitable<void> disconnect();

  // Stops the sync client and clears the local database: the upload queue, the sync state and
  // the rows of every table, synced and local-only; then rebuilds the file and empties its
  // write-ahead log, so no erased row stays readable in either. Engine failures (and a log that
  // a reader keeps from being emptied) reach the caller unlogged.
  boost::asio::awaitable<void> eraseLocalData();

  // The engine's sync state now.
  SyncSnapshot syncSnapshot() const;

  // The engine's sync now, to be handed to waitForSyncOutcome. After a reconnect, the mark it
  // returns is the one that tells the new connection's outcomes from the old one's.
  SyncOutcomeMark syncOutcomeMark() const;

  // Waits until the sync after `mark` has come to an outcome that the status now tells: a
  // failure recorded after the mark stands (download or upload), or a sync has completed since
  // the mark and no error recorded before it stands any more. Being connected is no outcome:
  // the stream opens before its first checkpoint clears an earlier download error; an earlier
  // upload error that still stands after the completed sync is waited out too, until the
  // upload side goes through or fails anew. Returns at once when that is so already, and when
  // the calling task is cancelled. Never fails.
  boost::asio::awaitable<void> waitForSyncOutcome(SyncOutcomeMark mark);

  // The engine's sync state: the current snapshot, then one snapshot per published change of
  // the status, whose update stream begins with the current status too (so a new consumer
  // normally receives the current snapshot twice before the first change). Never fails.
  engine::AsyncStream<SyncSnapshot> syncSnapshots();

  // ---- Upgrade steps, dead letters and the upload head

  // One-time clean-up of the saved carts that older versions' demo data left behind (see
  // store::clearStaleDemoCartsIfNeeded). Harmless on every start.
  boost::asio::awaitable<void> clearStaleDemoCartsIfNeeded();

  // One-time removal of queued purchase and supplier changes; returns the number of queued
  // purchase-invoice entries found, 0 once the step has run (see
  // store::dropPurchaseInvoiceOpsIfNeeded).
  boost::asio::awaitable<std::int64_t> dropPurchaseInvoiceOpsIfNeeded();

  // Records a rejected upload operation inside the caller's write transaction, at most once per
  // non-empty `opId` (see store::insertDeadLetter).
  static void insertDeadLetter(engine::Transaction& transaction, const std::string& opId,
                               const std::string& tableName, const std::string& entityId,
                               const std::string& reason, std::optional<std::int64_t> httpStatus,
                               const std::string& payload) {
    store::insertDeadLetter(transaction, opId, tableName, entityId, reason, httpStatus, payload);
  }

  // The number of recorded rejections, read on a read connection.
  boost::asio::awaitable<std::int64_t> deadLetterCount();

  // The id of the oldest upload-queue entry; nullopt when the queue is empty.
  boost::asio::awaitable<std::optional<std::int64_t>> uploadQueueHeadId();

  // Counts one more consecutive failed upload of head entry `headId` in one write transaction
  // and returns the count including it (see store::recordUploadHeadFailure).
  boost::asio::awaitable<std::int64_t> recordUploadHeadFailure(std::int64_t headId);

  // Forgets the head-failure count with one statement on the write connection.
  boost::asio::awaitable<void> clearUploadHeadFailure();

  // The body kept for the transaction of entries `firstEntryId` to `lastEntryId`, if any.
  boost::asio::awaitable<std::optional<std::string>> attemptedUploadBody(std::int64_t firstEntryId,
                                                                         std::int64_t lastEntryId);

  // Forgets the kept body with one statement on the write connection.
  boost::asio::awaitable<void> clearAttemptedUpload();

  // ---- Carts and orders

  // Every saved cart, keyed by customer id. A failure is logged "load carts failed: …".
  boost::asio::awaitable<SavedCarts> loadCarts();

  // Replaces the saved cart of `shopId` in one write transaction (see store::saveCart).
  boost::asio::awaitable<void> saveCart(std::string shopId, CartQuantities quantities,
                                        CartNotes notes);

  // Every order joined with its items, as kOrdersSql reads them, at once and again whenever
  // orders or their items change. Fails only when the watch cannot be set up; a failed run ends
  // the stream with its error.
  engine::AsyncStream<std::vector<OrderLineRow>> watchOrders();

  // Every order joined with its items, as kOrdersSql reads them. A failure is logged
  // "load commerce_orders failed: …".
  boost::asio::awaitable<std::vector<OrderLineRow>> loadOrders();

  // Writes a new order inside the caller's write transaction (see store::placeOrder).
  static void placeOrder(engine::Transaction& transaction, const NewOrder& order) {
    store::placeOrder(transaction, order);
  }

  // The stock location chosen for each product line of order `orderId`.
  boost::asio::awaitable<ProductLocations> orderLineSources(std::string orderId);

  // Order `orderId` with its items, or nullopt when there is none (see store::loadOrder).
  boost::asio::awaitable<std::optional<model::Order>> loadOrder(std::string orderId);

  // Moves stock between two locations in one write transaction (see store::loadVan).
  boost::asio::awaitable<VanLoadResult> loadVan(VanLoad load);

  // Plans the sale of an order's lines inside the caller's transaction (see
  // store::planOrderSale).
  static std::vector<SaleLinePlan> planOrderSale(engine::Transaction& transaction,
                                                 const std::vector<OrderItemWrite>& lines,
                                                 const std::string& orderId,
                                                 const ProductLocations& earlierSources) {
    return store::planOrderSale(transaction, lines, orderId, earlierSources);
  }

  // The source location per product of the order's recorded sale movements.
  boost::asio::awaitable<ProductLocations> orderSaleSources(std::string orderId);

  // The rep's discount this device recorded for the order (see rep_discounts.h), or nullopt.
  boost::asio::awaitable<std::optional<model::RecordedRepDiscount>> recordedRepDiscount(
      std::string orderId);

  // ---- Order lifecycle, editing and superseding

  // Cancels order `orderId` with its stock given back, or deletes it with its queued changes
  // while its create has never been uploaded, in one write transaction (see
  // store::cancelOrDeleteOrder).
  boost::asio::awaitable<void> cancelOrder(std::string orderId);

  // Confirms the draft `orderId` and applies `plan` by the stock rule, in one write
  // transaction; any other order is left alone without an error (see store::setOrderStatus).
  boost::asio::awaitable<void> setOrderStatus(std::string orderId, std::vector<SaleLinePlan> plan);

  // Records the delivery of `orderId` on `deliveryDate` in one write transaction, applying
  // `plan` only when the order had consumed no stock before (see store::markOrderDelivered).
  boost::asio::awaitable<void> markOrderDelivered(std::string orderId, std::string deliveryDate,
                                                  std::vector<SaleLinePlan> plan);

  // Takes each order of `orderIds` off its van inside the caller's write transaction (see
  // store::unloadOrder).
  static void unloadOrder(engine::Transaction& transaction,
                          const std::vector<std::string>& orderIds) {
    store::unloadOrder(transaction, orderIds);
  }

  // Open lot stock per product at `locationId`, read on a read connection (see
  // store::lotStockAtLocation).
  boost::asio::awaitable<std::map<std::string, std::int64_t>> lotStockAtLocation(
      std::string locationId);

  // Rewrites a placed order's lines, discount and note and plans its stock again, inside the
  // caller's write transaction (see store::editOrder).
  static void editOrder(engine::Transaction& transaction, const std::string& orderId,
                        const std::vector<OrderItemWrite>& items, double discount,
                        const std::string& note) {
    store::editOrder(transaction, orderId, items, discount, note);
  }

  // Cancels (or deletes) order `supersededOrderId` and writes `order` in its place, inside the
  // caller's write transaction (see store::supersedeOrder).
  static void supersedeOrder(engine::Transaction& transaction,
                             const std::string& supersededOrderId, const SupersedingOrder& order) {
    store::supersedeOrder(transaction, supersededOrderId, order);
  }

  // ---- Payments

  // Every payment in the order of loadPayments, at once and again after each change of the
  // payments table.
  engine::AsyncStream<std::vector<PaymentSyncRow>> watchPayments();

  // Every payment, newest payment date first, then by id descending. A failure is logged
  // "load commerce_payments failed: …".
  boost::asio::awaitable<std::vector<PaymentSyncRow>> loadPayments();

  // Records, edits or deletes one payment, each in one write transaction (see payments.h).
  boost::asio::awaitable<void> insertPayment(NewPayment payment);
  boost::asio::awaitable<void> updatePayment(PaymentEdit edit);
  boost::asio::awaitable<void> deletePayment(std::string paymentId);

  // One-time move of the legacy ledger onto the synced tables, payments created by `createdBy`
  // (empty when absent); true when the ledger is fully migrated, now or before, false when a
  // later call must try again (see store::migrateLegacyLedgerIfNeeded).
  boost::asio::awaitable<bool> migrateLegacyLedgerIfNeeded(std::optional<std::string> createdBy);

  // The number of entries in the upload queue, whatever their table or operation. A failure is
  // logged "pendingUploadCount failed: …" and passed on; no count is guessed.
  boost::asio::awaitable<std::int64_t> pendingUploadCount();

  // ---- Customers, catalogue and settings

  // Watches of the reference data, with the queries of catalogue_queries.h: each delivers the
  // complete list at once and again whenever one of the tables its query reads changes (at most
  // once every 0.03 seconds). Each fails only when its watch cannot be set up; a failed run (a
  // required column that is NULL, say) ends the stream with its error. Nothing is logged here.
  engine::AsyncStream<std::vector<SyncedCustomer>> watchCustomers();
  engine::AsyncStream<std::vector<SyncedProduct>> watchProducts();
  engine::AsyncStream<std::vector<InventoryCacheRow>> watchInventory();
  engine::AsyncStream<std::vector<SyncedLocation>> watchLocations();
  engine::AsyncStream<std::vector<InventoryLotRow>> watchLots();
  engine::AsyncStream<std::vector<SyncedCategory>> watchCategories();
  engine::AsyncStream<std::vector<SyncedTier>> watchPricingTiers();
  engine::AsyncStream<std::vector<SyncedRoute>> watchRoutes();
  engine::AsyncStream<std::vector<SyncedSettings>> watchSettings();

  // Customer and category writes, each in one write transaction (see customer_writes.h and
  // category_writes.h). An update or delete of an unknown id changes nothing and succeeds.
  boost::asio::awaitable<void> insertCustomer(SyncedCustomer customer);
  boost::asio::awaitable<void> updateCustomer(SyncedCustomer customer);
  boost::asio::awaitable<void> deleteCustomer(std::string customerId);
  boost::asio::awaitable<void> insertCategory(SyncedCategory category);
  boost::asio::awaitable<void> updateCategory(SyncedCategory category);
  boost::asio::awaitable<void> deleteCategory(std::string categoryId);

  // Saves a product with its price, bound to the store's stock location, in one write
  // transaction (see store::saveProduct). An empty `locationId` fails with
  // CommerceStoreError::missingBoundLocation and saves nothing.
  boost::asio::awaitable<void> saveProduct(SyncedProduct product, bool isNew,
                                           std::string locationId);

  // Deletes a product with its price and inventory-cache rows in one write transaction.
  boost::asio::awaitable<void> deleteProduct(std::string productId);

  // The store settings row: one element, or none when the table is empty. A failure is logged
  // "load commerce_settings failed: …".
  boost::asio::awaitable<std::vector<SyncedSettings>> loadSettings();

 private:
  // The engine's watched query over `sql` (no parameters, the engine's 0.03-second throttle),
  // its task on the store's executor.
  template <typename Row>
  engine::AsyncStream<std::vector<Row>> watchRows(std::string sql,
                                                  Row (*mapper)(const engine::SqlCursor&)) {
    return db_->watch(executor_, std::move(sql), mapper);
  }

  // Runs `work` on the store's strand and hands its result (or error) back to the caller's
  // executor. The caller's cancellation does not reach `work`.
  template <typename T>
  boost::asio::awaitable<T> isolated(boost::asio::awaitable<T> work) {
    return boost::asio::co_spawn(
        strand_, std::move(work),
        boost::asio::bind_cancellation_slot(boost::asio::cancellation_slot(),
                                            boost::asio::use_awaitable));
  }

  // Runs `body(transaction)` in one engine write transaction, on the store's strand.
  template <typename Body>
  boost::asio::awaitable<void> write(Body body) {
    return isolated(db_->writeTransaction(std::move(body)));
  }

  // The one-shot list load behind the load operations: every row of `sql` (no parameters)
  // mapped by `mapper`, on a read connection. On failure logs "load <label> failed: <error>" at
  // error level and passes the error on.
  template <typename Row>
  boost::asio::awaitable<std::vector<Row>> loadRows(std::string label, std::string sql,
                                                    Row (*mapper)(const engine::SqlCursor&)) {
    return loggingFailure(std::move(label), db_->getAll(std::move(sql), mapper));
  }

  // Awaits `load`; when it fails, logs "load <label> failed: <error>" at error level and
  // passes the error on.
  template <typename T>
  static boost::asio::awaitable<T> loggingFailure(std::string label,
                                                  boost::asio::awaitable<T> load) {
    try {
      co_return co_await std::move(load);
    } catch (...) {
      storeLog().error("load " + label +
                       " failed: " + engine::errorDescription(std::current_exception()));
      throw;
    }
  }

  boost::asio::any_io_executor executor_;
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  const std::shared_ptr<engine::DarireruDatabaseProtocol> db_;
  engine::ConnectOptions::Seconds crudThrottle_{1.0};
  engine::ConnectOptions::Seconds retryDelay_{5.0};
};

}  // namespace dz::store
