#pragma once
// AttachmentQueue: what an application creates to keep the files its synced rows refer to
// (photos, scans, documents) in step with a remote file store. Every file is an Attachment
// record in the attachments table (attachment_context.h) with its bytes in local storage; the
// syncing service (syncing_service.h) does the transfers.
//
// Made with create(), which builds the attachment service with its context and the syncing
// service, and starts the start-up verification of the local files (waitForInit()). Nothing
// else runs until startSync(): it makes the attachments directory, verifies the local files
// again, starts the syncing service and the sync job. The job follows the database's sync
// status, asking for a pass each time the sync connection comes up, and reconciles the table
// with every list of watched items the application delivers; its failure is logged
// ("Error in attachment sync job: <error>") and ends only the job.
//
// An actor: its state lives on its strand and every operation is awaited by the caller. A
// started queue keeps itself alive until stopSyncing() or close(), which wait for the job to
// end. After close(), startSync, stopSyncing and close throw DarireruAttachmentError::closed
// "Attachment queue is closed"; every other operation still works. Errors of the table, the
// storages and the syncing service reach the caller unchanged.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/async/task_handle.h"
#include "engine/attachments/actor.h"
#include "engine/attachments/attachment_service.h"
#include "engine/attachments/attachment_table.h"
#include "engine/attachments/local_storage.h"
#include "engine/attachments/remote_storage.h"
#include "engine/attachments/syncing_service.h"
#include "engine/db/darireru_database.h"
#include "engine/log/logger.h"

namespace dz::engine {

// One attachment the application's data refers to. The constructor throws
// std::invalid_argument when both `fileExtension` and `filename` are absent.
struct WatchedAttachmentItem {
  WatchedAttachmentItem(std::string id, std::optional<std::string> fileExtension,
                        std::optional<std::string> filename = std::nullopt,
                        std::optional<std::string> metaData = std::nullopt);

  std::string id;
  std::optional<std::string> fileExtension;
  std::optional<std::string> filename;
  std::optional<std::string> metaData;

  friend bool operator==(const WatchedAttachmentItem&, const WatchedAttachmentItem&) = default;
};

using WatchedAttachmentItems = std::vector<WatchedAttachmentItem>;

// Writes the caller's own rows in the transaction that writes an attachment record.
using AttachmentUpdateHook = std::function<void(ConnectionContext&, const Attachment&)>;

// What the application supplies to a queue.
struct AttachmentQueueOptions {
  std::shared_ptr<DarireruDatabaseProtocol> db;
  std::shared_ptr<RemoteStorageAdapter> remoteStorage;
  // Holds the local copies.
  std::string attachmentsDirectory;
  // The attachments the application's data refers to: a new list whenever they change. May
  // throw; the stream may fail.
  std::function<AsyncStream<WatchedAttachmentItems>()> watchAttachments;
  std::shared_ptr<LocalStorageAdapter> localStorage;
  std::string attachmentsQueueTableName = defaultAttachmentsTableName;
  // Null: failed transfers are retried on every pass.
  std::shared_ptr<SyncErrorHandler> errorHandler;
  // Seconds between periodic passes.
  double syncInterval = 30;
  // How many of the newest archived records stay in the table.
  std::int64_t archivedCacheLimit = 100;
  // Seconds of the sync-trigger throttle.
  double syncThrottleDuration = 1;
  // Directories to make inside the attachments directory.
  std::optional<std::vector<std::string>> subdirectories;
  // Whether newly watched items are queued for download.
  bool downloadAttachments = true;
  // Null: the database's logger.
  std::shared_ptr<LoggerProtocol> logger;
  // Empty: the directory and the file name joined by one separator.
  LocalUriResolver getLocalUri;
  // How the syncing service waits; the engine's sleep() when empty.
  SleepFunction sleep;
};

class AttachmentQueue : public std::enable_shared_from_this<AttachmentQueue> {
  struct PrivateTag {
    explicit PrivateTag() = default;
  };

 public:
  static constexpr const char* logTag = "AttachmentQueue";

  // A new queue whose strands run on `executor`; starts the start-up verification and returns
  // without waiting for it. Never fails.
  static std::shared_ptr<AttachmentQueue> create(const boost::asio::any_io_executor& executor,
                                                 AttachmentQueueOptions options);

  AttachmentQueue(PrivateTag, const boost::asio::any_io_executor& executor,
                  AttachmentQueueOptions options);
  AttachmentQueue(const AttachmentQueue&) = delete;
  AttachmentQueue& operator=(const AttachmentQueue&) = delete;

  const std::shared_ptr<DarireruDatabaseProtocol>& db() const { return db_; }
  const std::shared_ptr<AttachmentServiceImpl>& attachmentsService() const {
    return attachmentsService_;
  }
  const std::shared_ptr<LocalStorageAdapter>& localStorage() const { return localStorage_; }
  bool downloadAttachments() const { return downloadAttachments_; }
  const std::string& attachmentsDirectory() const { return attachmentsDirectory_; }
  // Readable from any thread.
  bool closed() const { return closed_.load(); }

  // Returns once the start-up verification has succeeded; throws its error, every time, when
  // it failed.
  boost::asio::awaitable<void> waitForInit();

  // Stops a running job, makes the attachments directory and then each subdirectory in order,
  // verifies the local files, starts the syncing service and then the sync job. A failing step
  // ends the start there; the steps before it are not undone.
  boost::asio::awaitable<void> startSync();

  // Cancels the sync job and waits for it to end, then stops the syncing service.
  boost::asio::awaitable<void> stopSyncing();

  // stopSyncing(), closes the syncing service and marks the queue closed; a failure leaves it
  // open.
  boost::asio::awaitable<void> close();

  // The local path of the file named `filename`. Never fails.
  boost::asio::awaitable<std::string> getLocalUri(std::string filename);

  // Removes the local files and then the rows of the archived records beyond the kept number,
  // one page after another until none is left.
  boost::asio::awaitable<void> expireCache();

  // Deletes every record and then the attachments directory with its contents. The next
  // startSync() makes the directory again.
  boost::asio::awaitable<void> clearQueue();

  // ---- File operations

  // The name of a new file (see attachment_filename.h); throws invalidPath for a name that
  // would leave the attachments directory.
  std::string resolveNewAttachmentFilename(const std::string& attachmentId,
                                           const std::optional<std::string>& fileExtension) const;

  // Saves new bytes for upload: a fresh id from the database's uuid(), the file written to its
  // local path, then, in one transaction, `updateHook` and the record in queuedUpload (size the
  // byte count, hasSynced false). Returns the record as built, with timestamp 0. A failure
  // before the transaction writes no row; a failure in it rolls back and leaves the file.
  boost::asio::awaitable<Attachment> saveFile(Bytes data, std::string mediaType,
                                              std::optional<std::string> fileExtension,
                                              AttachmentUpdateHook updateHook);

  // Marks the record of `attachmentId` for deletion: in one transaction, `updateHook` with the
  // record as it was, then the record in queuedDelete (metaData dropped). Returns that record;
  // the syncing service removes the files later. Throws DarireruAttachmentError::notFound
  // "Attachment record with id <id> was not found." when there is no record.
  boost::asio::awaitable<Attachment> deleteFile(std::string attachmentId,
                                                AttachmentUpdateHook updateHook);

  // Reconciles the table with the items the application refers to, in one write: archived
  // records that are watched again come back (synced when they had synced, else queuedUpload
  // with a local path, else queuedDownload); watched items without a record are queued for
  // download when downloadAttachments(); records no item names are archived, except queued
  // uploads and deletes that never synced. Writes nothing when nothing changes. A record
  // changed since the reconciliation read the table keeps that change. An item whose id or
  // extension gives no safe file name gets no record; it is logged (warning "Skipping watched
  // attachment <id>: <error>") and the other items are reconciled.
  boost::asio::awaitable<void> processWatchedAttachments(WatchedAttachmentItems items);

 private:
  template <typename T>
  boost::asio::awaitable<T> isolated(boost::asio::awaitable<T> work) {
    return onActor(strand_, std::move(work));
  }

  // The file name of a new record for `item`; nullopt, logged, when it would not be safe.
  std::optional<std::string> safeNewFilename(const WatchedAttachmentItem& item) const;

  // Repairs records whose local file has gone (see the .cpp).
  boost::asio::awaitable<void> verifyLocalFiles(AttachmentContext& context);
  boost::asio::awaitable<void> verifyAtStartUp();

  // On the strand.
  boost::asio::awaitable<void> stopRunning();
  boost::asio::awaitable<void> runSyncJob();
  boost::asio::awaitable<void> followSyncStatus();
  boost::asio::awaitable<void> followWatchedItems();

  ActorStrand strand_;
  const std::shared_ptr<DarireruDatabaseProtocol> db_;
  const std::shared_ptr<RemoteStorageAdapter> remoteStorage_;
  const std::string attachmentsDirectory_;
  const std::function<AsyncStream<WatchedAttachmentItems>()> watchAttachments_;
  const std::shared_ptr<LocalStorageAdapter> localStorage_;
  const std::string attachmentsQueueTableName_;
  const double syncInterval_;
  const std::optional<std::vector<std::string>> subdirectories_;
  const bool downloadAttachments_;
  const std::shared_ptr<LoggerProtocol> logger_;
  const LocalUriResolver getLocalUri_;
  const std::shared_ptr<AttachmentServiceImpl> attachmentsService_;
  const std::shared_ptr<SyncingService> syncingService_;
  // Set once by create().
  std::optional<TaskHandle<void>> initialization_;

  // On the strand.
  std::optional<TaskHandle<void>> syncStatusTask_;
  std::atomic<bool> closed_{false};
};

}  // namespace dz::engine
