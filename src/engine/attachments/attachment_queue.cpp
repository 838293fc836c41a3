/*
 * Keeps the attachments table, the local files and the syncing service in step with the
 * application's data. create() builds the services and checks the local files once; startSync()
 * checks them again, starts the syncing service and then a job on the strand, which turns
 * reconnects into sync triggers and passes watched lists to processWatchedAttachments(). Starting,
 * stopping and closing go through isolated(), so they share closed_ and syncStatusTask_ on the
 * strand, while the file check, expireCache() and clearQueue() work on the context that
 * withContext() supplies.
 */
#include "engine/attachments/attachment_queue.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/async/cancellation.h"
#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_filename.h"
#include "engine/attachments/first_child_group.h"
#include "engine/db/darireru_error.h"

namespace dz::engine {

using boost::asio::awaitable;

namespace {

DarireruAttachmentError queueClosed() {
  return DarireruAttachmentError::closed("Attachment queue is closed");
}

LocalUriResolver directoryResolver(std::string directory) {
  // The directory lives in the closure, not in the coroutine frame, so the resolver has to outlive
  // the calls it starts; getLocalUri_ does so as a member.
  return [directory = std::move(directory)](std::string filename) -> awaitable<std::string> {
    co_return joinAttachmentPath(directory, filename);
  };
}

}  // namespace

WatchedAttachmentItem::WatchedAttachmentItem(std::string id,
                                             std::optional<std::string> fileExtension,
                                             std::optional<std::string> filename,
                                             std::optional<std::string> metaData)
    : id(std::move(id)),
      fileExtension(std::move(fileExtension)),
      filename(std::move(filename)),
      metaData(std::move(metaData)) {
  // this-> is needed, as the bare names mean the parameters, which have been moved from. An empty
  // string counts as present.
  if (!this->fileExtension && !this->filename) {
    throw std::invalid_argument("A watched attachment item needs a file extension or a file name");
  }
}

std::shared_ptr<AttachmentQueue> AttachmentQueue::create(
    const boost::asio::any_io_executor& executor, AttachmentQueueOptions options) {
  auto queue = std::make_shared<AttachmentQueue>(PrivateTag{}, executor, std::move(options));
  // Started after construction because verifyAtStartUp() calls shared_from_this(), which throws
  // until a shared_ptr owns the queue. The closure keeps the queue alive while the check runs.
  auto verify = [queue] { return queue->verifyAtStartUp(); };
  queue->initialization_ = spawnTask(executor, std::move(verify));
  return queue;
}

// Members are initialised in their order in the header, and later ones use earlier ones: the
// logger falls back to db_, the resolver needs attachmentsDirectory_, and both services take
// logger_. Moving a declaration can hand them an unset member.
AttachmentQueue::AttachmentQueue(PrivateTag, const boost::asio::any_io_executor& executor,
                                 AttachmentQueueOptions options)
    : strand_(boost::asio::make_strand(executor)),
      db_(std::move(options.db)),
      remoteStorage_(std::move(options.remoteStorage)),
      attachmentsDirectory_(std::move(options.attachmentsDirectory)),
      watchAttachments_(std::move(options.watchAttachments)),
      localStorage_(std::move(options.localStorage)),
      attachmentsQueueTableName_(std::move(options.attachmentsQueueTableName)),
      syncInterval_(options.syncInterval),
      subdirectories_(std::move(options.subdirectories)),
      downloadAttachments_(options.downloadAttachments),
      logger_(options.logger ? std::move(options.logger) : db_->logger()),
      getLocalUri_(options.getLocalUri ? std::move(options.getLocalUri)
                                       : directoryResolver(attachmentsDirectory_)),
      attachmentsService_(std::make_shared<AttachmentServiceImpl>(
          executor, db_, attachmentsQueueTableName_, logger_, options.archivedCacheLimit)),
      syncingService_(SyncingService::create(
          executor, remoteStorage_, localStorage_, attachmentsService_, logger_, getLocalUri_,
          std::move(options.errorHandler), options.syncThrottleDuration,
          options.sleep ? std::move(options.sleep) : steadySleep())) {}

// ---- Start-up verification

awaitable<void> AttachmentQueue::verifyAtStartUp() {
  auto self = shared_from_this();
  auto verify = [self](AttachmentContext& context) { return self->verifyLocalFiles(context); };
  std::exception_ptr failure;
  try {
    co_await attachmentsService_->withContext(std::move(verify));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logger_->error("Error verifying attachments: " + errorDescription(failure), logTag);
    std::rethrow_exception(failure);
  }
}

awaitable<void> AttachmentQueue::waitForInit() { co_await initialization_->join(); }

// Looks for each recorded file at its stored path, then at the path the resolver gives now, and
// collects the repairs for a single write at the end.
awaitable<void> AttachmentQueue::verifyLocalFiles(AttachmentContext& context) {
  // Guarded: a delete request or a reconciliation made while the files were checked wins over
  // the repair computed from the older reading.
  std::vector<GuardedAttachmentUpdate> updates;
  const std::vector<Attachment> attachments = co_await context.getAttachments();
  for (const auto& attachment : attachments) {
    if (!attachment.localUri()) continue;
    // Awaited into variables: GCC 12 miscompiles a co_await used as a condition.
    const bool present = co_await localStorage_->fileExists(*attachment.localUri());
    if (present) continue;
    std::string freshPath = co_await getLocalUri_(attachment.filename());
    // The files are there, under a directory that has moved since the record was written.
    const bool presentAtFreshPath = co_await localStorage_->fileExists(freshPath);
    if (presentAtFreshPath) {
      // The path alone changes. The last value is the state that was read, which the guarded save
      // compares with the row.
      updates.push_back({Attachment(attachment.id(), attachment.filename(), attachment.state(),
                                    attachment.timestamp(), attachment.hasSynced(),
                                    std::move(freshPath), attachment.mediaType(),
                                    attachment.size(), attachment.metaData()),
                         attachment.state()});
      continue;
    }
    switch (attachment.state()) {
      case AttachmentState::queuedUpload:
      case AttachmentState::archived:
        // Nothing left to upload or to keep.
        updates.push_back({Attachment(attachment.id(), attachment.filename(),
                                      AttachmentState::archived, attachment.timestamp(),
                                      attachment.hasSynced(), std::nullopt,
                                      attachment.mediaType(), attachment.size(),
                                      attachment.metaData()),
                           attachment.state()});
        break;
      case AttachmentState::synced:
        updates.push_back(
            {attachment.withState(AttachmentState::queuedDownload), attachment.state()});
        break;
      // queuedDownload and queuedDelete come here and stay as they are, since the file is still to
      // be fetched or is to go anyway.
      default:
        break;
    }
  }
  co_await context.saveAttachmentsIfUnchanged(std::move(updates));
}

// ---- Start, stop, close

awaitable<void> AttachmentQueue::startSync() {
  // The lambda captures nothing and takes the queue as a parameter, which the coroutine frame
  // keeps; a captured pointer would die with the closure when startSync() returns.
  auto start = [](std::shared_ptr<AttachmentQueue> self) -> awaitable<void> {
    if (self->closed_) throw queueClosed();
    // Makes a second call a restart; otherwise the old job would go on beside the new one.
    co_await self->stopRunning();
    co_await self->localStorage_->makeDir(self->attachmentsDirectory_);
    for (const auto& name : self->subdirectories_.value_or(std::vector<std::string>{})) {
      co_await self->localStorage_->makeDir(joinAttachmentPath(self->attachmentsDirectory_, name));
    }
    auto verify = [self](AttachmentContext& context) { return self->verifyLocalFiles(context); };
    co_await self->attachmentsService_->withContext(std::move(verify));
    // Started before the job, which may call triggerSync() as soon as it runs.
    co_await self->syncingService_->startSync(self->syncInterval_);
    auto job = [self] { return self->runSyncJob(); };
    self->syncStatusTask_ = spawnTask(self->strand_, std::move(job));
  };
  return isolated(start(shared_from_this()));
}

awaitable<void> AttachmentQueue::stopSyncing() {
  auto stop = [](std::shared_ptr<AttachmentQueue> self) -> awaitable<void> {
    if (self->closed_) throw queueClosed();
    co_await self->stopRunning();
  };
  return isolated(stop(shared_from_this()));
}

awaitable<void> AttachmentQueue::close() {
  auto close = [](std::shared_ptr<AttachmentQueue> self) -> awaitable<void> {
    if (self->closed_) throw queueClosed();
    co_await self->stopRunning();
    co_await self->syncingService_->close();
    // Set last, so that a throw above leaves it false and close() can be tried again.
    self->closed_ = true;
  };
  return isolated(close(shared_from_this()));
}

awaitable<void> AttachmentQueue::stopRunning() {
  // The job goes first because it can still trigger the syncing service; stopping the service
  // first would let a trigger arrive afterwards.
  co_await cancelAndWait(syncStatusTask_);
  co_await syncingService_->stopSync();
}

// ---- The sync job, on the strand

awaitable<void> AttachmentQueue::runSyncJob() {
  auto self = shared_from_this();
  std::vector<ChildTask> children{
      [self] { return self->followSyncStatus(); },
      [self] { return self->followWatchedItems(); },
  };
  co_await runJobLoggingFailure(strand_, std::move(children), *logger_,
                                "Error in attachment sync job: ", logTag);
}

awaitable<void> AttachmentQueue::followSyncStatus() {
  const auto status = db_->currentStatus();
  bool wasConnected = status->connected();
  auto snapshots = status->updates();
  for (;;) {
    const auto snapshot = co_await snapshots.next();
    if (!snapshot) break;
    co_await throwIfCancelled();
    const bool connected = (*snapshot)->connected();
    // Triggers on the change to connected alone: a start at false followed by false, true, true,
    // false, true triggers at the second and fifth snapshot.
    if (!wasConnected && connected) co_await syncingService_->triggerSync();
    wasConnected = connected;
  }
}

awaitable<void> AttachmentQueue::followWatchedItems() {
  auto lists = watchAttachments_();
  for (;;) {
    auto items = co_await lists.next();
    if (!items) break;
    // Awaited before the next list is requested, so two reconciliations from this loop never
    // overlap.
    co_await processWatchedAttachments(std::move(*items));
  }
}

// ---- Local paths and the archive

awaitable<std::string> AttachmentQueue::getLocalUri(std::string filename) {
  return getLocalUri_(std::move(filename));
}

awaitable<void> AttachmentQueue::expireCache() {
  auto expire = [syncing = syncingService_](AttachmentContext& context) -> awaitable<void> {
    // Repeats within one context until a page reports true, so an archive of several pages is
    // trimmed in one call.
    for (;;) {
      const bool done = co_await syncing->deleteArchivedAttachments(context);
      if (done) break;
    }
  };
  co_await attachmentsService_->withContext(std::move(expire));
}

awaitable<void> AttachmentQueue::clearQueue() {
  auto clear = [local = localStorage_,
                directory = attachmentsDirectory_](AttachmentContext& context) -> awaitable<void> {
    // Rows go first: if removing the directory fails, the error reaches the caller with the
    // records already deleted.
    co_await context.clearQueue();
    co_await local->rmDir(directory);
  };
  co_await attachmentsService_->withContext(std::move(clear));
}

}  // namespace dz::engine
