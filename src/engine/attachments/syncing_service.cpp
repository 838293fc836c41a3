/*
 * Runs the sync task that turns triggers into passes over the queued attachment records. Starting
 * it connects two trigger streams through a throttle; two child tasks and triggerSync() feed the
 * first stream, and a third child takes passes from the second. Within a pass each record goes
 * through a cancellable task to its upload, download or removal, and the resulting records are
 * saved together at the end. Stopping and passes share only the mutex-guarded transfers_, whose
 * cutOff flag is cleared once the sync task has ended, so that a later start can transfer again.
 */
#include "engine/attachments/syncing_service.h"

#include <exception>
#include <utility>

#include "engine/async/cancellation.h"
#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_filename.h"
#include "engine/attachments/first_child_group.h"
#include "engine/db/darireru_error.h"

namespace dz::engine {

using boost::asio::awaitable;

namespace {

DarireruAttachmentError serviceClosed() {
  return DarireruAttachmentError::closed("Syncing service is closed");
}

// The record after a transfer that succeeded: synced, in step, with its local copy at `localUri`.
Attachment syncedAt(const Attachment& attachment, std::optional<std::string> localUri) {
  // hasSynced becomes true here; AttachmentQueue later relies on it to restore an archived record
  // as synced instead of queueing it again.
  return Attachment(attachment.id(), attachment.filename(), AttachmentState::synced,
                    attachment.timestamp(), true, std::move(localUri), attachment.mediaType(),
                    attachment.size(), attachment.metaData());
}

}  // namespace

// The service has to be owned by a shared_ptr, because its operations call shared_from_this(),
// which throws std::bad_weak_ptr on an object without one. The private tag keeps other code from
// constructing it directly.
std::shared_ptr<SyncingService> SyncingService::create(
    const boost::asio::any_io_executor& executor,
    std::shared_ptr<RemoteStorageAdapter> remoteStorage,
    std::shared_ptr<LocalStorageAdapter> localStorage,
    std::shared_ptr<AttachmentServiceImpl> attachmentsService,
    std::shared_ptr<LoggerProtocol> logger, LocalUriResolver getLocalUri,
    std::shared_ptr<SyncErrorHandler> errorHandler, double syncThrottle, SleepFunction sleep) {
  return std::make_shared<SyncingService>(
      PrivateTag{}, executor, std::move(remoteStorage), std::move(localStorage),
      std::move(attachmentsService), std::move(logger), std::move(getLocalUri),
      std::move(errorHandler), syncThrottle, std::move(sleep));
}

// The throttle is stored unchecked; durationOfSeconds first sees it in startSync(), so a bad value
// fails there and not here.
SyncingService::SyncingService(PrivateTag, const boost::asio::any_io_executor& executor,
                               std::shared_ptr<RemoteStorageAdapter> remoteStorage,
                               std::shared_ptr<LocalStorageAdapter> localStorage,
                               std::shared_ptr<AttachmentServiceImpl> attachmentsService,
                               std::shared_ptr<LoggerProtocol> logger,
                               LocalUriResolver getLocalUri,
                               std::shared_ptr<SyncErrorHandler> errorHandler,
                               double syncThrottle, SleepFunction sleep)
    : executor_(executor),
      strand_(boost::asio::make_strand(executor)),
      remoteStorage_(std::move(remoteStorage)),
      localStorage_(std::move(localStorage)),
      attachmentsService_(std::move(attachmentsService)),
      logger_(std::move(logger)),
      getLocalUri_(std::move(getLocalUri)),
      errorHandler_(std::move(errorHandler)),
      syncThrottle_(syncThrottle),
      sleep_(std::move(sleep)) {}

// ---- Control, on the strand

awaitable<void> SyncingService::startSync(double period) {
  // The lambda captures nothing and takes `self` and `period` as parameters, which are copied into
  // the coroutine frame. Captures would live in the closure, which is gone once startSync()
  // returns the awaitable, before its body has run.
  auto start = [](std::shared_ptr<SyncingService> self, double period) -> awaitable<void> {
    if (self->closed_) throw serviceClosed();
    co_await self->stopRunning();
    const auto interval = durationOfSeconds(period, "The sync period");
    const auto throttle = durationOfSeconds(self->syncThrottle_, "The sync throttle");

    // Subscribed before the task's children start, so that the first list of the change
    // watcher already reaches the passes.
    auto [triggers, triggersIn] = TriggerStream::make();
    // Triggers enter the first stream, the throttle task moves them to the second, and runPasses()
    // reads them there.
    auto [passes, passesIn] = TriggerStream::make();
    self->syncTriggerSubject_ = triggersIn;
    self->cancellables_.push_back(spawnTask(
        self->strand_, throttleLatest(std::move(triggers), throttle, self->sleep_, passesIn)));
    auto run = [self, interval, passes = std::make_shared<TriggerStream>(std::move(passes))] {
      return self->runSync(interval, passes);
    };
    self->syncTask_ = spawnTask(self->strand_, std::move(run));
  };
  return isolated(start(shared_from_this(), period));
}

awaitable<void> SyncingService::stopSync() {
  auto stop = [](std::shared_ptr<SyncingService> self) -> awaitable<void> {
    if (self->closed_) throw serviceClosed();
    co_await self->stopRunning();
  };
  return isolated(stop(shared_from_this()));
}

awaitable<void> SyncingService::close() {
  auto close = [](std::shared_ptr<SyncingService> self) -> awaitable<void> {
    if (self->closed_) throw serviceClosed();
    co_await self->stopRunning();
    self->closed_ = true;
  };
  return isolated(close(shared_from_this()));
}

awaitable<void> SyncingService::triggerSync() {
  auto trigger = [](std::shared_ptr<SyncingService> self) -> awaitable<void> {
    if (self->closed_) throw serviceClosed();
    self->sendTrigger();
    // Without this co_return the lambda would not be a coroutine, and its body would run at the
    // call instead of on the strand.
    co_return;
  };
  return isolated(trigger(shared_from_this()));
}

awaitable<void> SyncingService::stopRunning() {
  if (syncTask_) {
    // A running pass may finish its transfers, but one that hangs must not hold the stop (and
    // with it a logout or a wipe) for ever.
    auto self = shared_from_this();
    auto cutOffLater = [self] { return self->cutOffTransfersAfterBound(); };
    std::optional<TaskHandle<void>> bound = spawnTask(strand_, std::move(cutOffLater));
    co_await cancelAndWait(syncTask_);
    // The timer is ended and waited for before the flag is cleared. Otherwise it could still fire
    // afterwards and leave cutOff set, and the next start would refuse its transfers.
    co_await cancelAndWait(bound);
    // No pass runs any more: the next start transfers again.
    transfers_.withLock([](Transfers& transfers) { transfers.cutOff = false; });
  }
  for (const auto& subscription : cancellables_) subscription.cancel();
  cancellables_.clear();
  // From here on sendTrigger() drops triggers until the next start.
  syncTriggerSubject_.reset();
}

void SyncingService::sendTrigger() {
  if (syncTriggerSubject_) syncTriggerSubject_->yield(Trigger{});
}

// ---- The sync task and its children, on the strand

awaitable<void> SyncingService::runSync(std::chrono::steady_clock::duration period,
                                        std::shared_ptr<TriggerStream> passes) {
  auto self = shared_from_this();
  std::vector<ChildTask> children{
      [self, passes] { return self->runPasses(passes); },
      [self] { return self->watchChanges(); },
      [self, period] { return self->triggerPeriodically(period); },
  };
  // startSync() does not wait for this task, so a failure has no caller to reach and is logged
  // instead.
  co_await runJobLoggingFailure(strand_, std::move(children), *logger_, "Sync error: ", logTag);
}

awaitable<void> SyncingService::runPasses(std::shared_ptr<TriggerStream> passes) {
  auto self = shared_from_this();
  for (;;) {
    const auto trigger = co_await passes->next();
    if (!trigger) break;
    // Triggers may already wait in the stream when a stop arrives; without this check one of them
    // could start another pass.
    co_await throwIfCancelled();
    auto pass = [self](AttachmentContext& context) { return self->runPass(context); };
    // The next trigger is taken only after this pass has ended, which is what keeps passes from
    // overlapping.
    co_await attachmentsService_->withContext(std::move(pass));
  }
}

awaitable<void> SyncingService::watchChanges() {
  auto pendingIds = attachmentsService_->watchActiveAttachmentIds();
  for (;;) {
    const auto ids = co_await pendingIds.next();
    if (!ids) break;
    co_await throwIfCancelled();
    // The ids themselves are not used: a change is only a signal, and the pass reads the records
    // afresh.
    sendTrigger();
  }
}

awaitable<void> SyncingService::triggerPeriodically(std::chrono::steady_clock::duration period) {
  for (;;) {
    // Awaited into a variable: GCC 12 miscompiles a co_await used as a condition.
    const bool cancelled = co_await isCurrentTaskCancelled();
    if (cancelled) co_return;
    // Sleeping comes first, so a period of 30 seconds gives triggers about 30 and 60 seconds after
    // the start. sendTrigger() does not wait for the pass, so a long pass does not delay them.
    co_await sleep_(period);
    if (closed_) throw serviceClosed();
    sendTrigger();
  }
}

awaitable<void> SyncingService::cutOffTransfersAfterBound() {
  co_await sleep_(kTransferStopBound);
  cutOffTransfers();
}

void SyncingService::cutOffTransfers() {
  // Setting the flag and cancelling happen under one lock, so a transfer is either already
  // registered and gets cancelled, or is refused when it tries to start.
  transfers_.withLock([](Transfers& transfers) {
    transfers.cutOff = true;
    if (transfers.current) transfers.current->cancel();
  });
}

// ---- Passes

awaitable<void> SyncingService::runPass(AttachmentContext& context) {
  std::vector<Attachment> pending = co_await context.getActiveAttachments();
  co_await processQueued(std::move(pending), context);
  // Runs after the new states are saved, so records archived by this pass can be trimmed too. The
  // result is ignored; what remains is left to later passes.
  co_await deleteArchivedAttachments(context);
}

awaitable<void> SyncingService::processQueued(std::vector<Attachment> attachments,
                                              AttachmentContext& context) {
  std::vector<GuardedAttachmentUpdate> updates;
  bool cutOff = false;
  for (auto& attachment : attachments) {
    // Read before the record is moved away. The result usually carries a new state, while the
    // guarded write needs the one the pass started from.
    const AttachmentState readState = attachment.state();
    std::optional<Attachment> result = co_await cancellableTransfer(std::move(attachment), cutOff);
    if (result) updates.push_back({std::move(*result), readState});
    // The records after it keep their work for the next start.
    if (cutOff) break;
  }
  // Reached after a cut-off as well, because the loop breaks instead of throwing. With four queued
  // records and a cut-off that cancels the third, the results of the first two are saved, the
  // third stays as read and the fourth is not started.
  co_await context.saveAttachmentsIfUnchanged(std::move(updates));
}

awaitable<std::optional<Attachment>> SyncingService::cancellableTransfer(Attachment attachment,
                                                                         bool& cutOff) {
  auto self = shared_from_this();
  auto work = [self, attachment = std::move(attachment)] { return self->transfer(attachment); };
  using Task = TaskHandle<std::optional<Attachment>>;
  const std::optional<Task> task =
      transfers_.withLock([&](Transfers& transfers) -> std::optional<Task> {
        // Checking the flag, spawning and registering the task form one locked step; a stop
        // falling between them would miss the new transfer. The returned handle outlives the reset
        // of `current` and is used to join the task.
        if (transfers.cutOff) return std::nullopt;
        transfers.current = spawnTask(executor_, std::move(work));
        return transfers.current;
      });
  if (!task) {
    cutOff = true;
    co_return std::nullopt;
  }
  std::optional<Attachment> result;
  try {
    result = co_await task->join();
  } catch (...) {
    // Only a cancelled transfer fails: its record is left as it was read.
  }
  transfers_.withLock([](Transfers& transfers) { transfers.current.reset(); });
  // A transfer that completed before the cancel reached it keeps its result.
  if (task->isCancelled()) cutOff = true;
  co_return result;
}

awaitable<std::optional<Attachment>> SyncingService::transfer(Attachment attachment) {
  switch (attachment.state()) {
    case AttachmentState::queuedDownload:
      co_return co_await performDownload(std::move(attachment));
    case AttachmentState::queuedUpload:
      co_return co_await performUpload(std::move(attachment));
    case AttachmentState::queuedDelete:
      co_return co_await performDelete(std::move(attachment));
    default:
      // An empty result makes processQueued() write nothing for this record.
      co_return std::nullopt;
  }
}

awaitable<Attachment> SyncingService::performUpload(Attachment attachment) {
  logger_->info("Uploading attachment " + attachment.filename(), logTag);
  // An asio awaitable does not run until it is awaited, so upload() only starts inside the try
  // block of attempt(), and whatever it throws is handled there. The same holds for the download
  // and the removal below.
  return attempt(attachment, upload(attachment), &SyncErrorHandler::onUploadError);
}

awaitable<Attachment> SyncingService::performDownload(Attachment attachment) {
  logger_->info("Downloading attachment " + attachment.filename(), logTag);
  return attempt(attachment, download(attachment), &SyncErrorHandler::onDownloadError);
}

awaitable<Attachment> SyncingService::performDelete(Attachment attachment) {
  logger_->info("Deleting attachment " + attachment.filename(), logTag);
  return attempt(attachment, remove(attachment), &SyncErrorHandler::onDeleteError);
}

awaitable<Attachment> SyncingService::upload(Attachment attachment) {
  if (!attachment.localUri()) {
    // Goes through attempt() like a failed transfer, so the error handler decides about this
    // record too.
    throw DarireruAttachmentError::generalError("No localUri for attachment " + attachment.id());
  }
  Bytes data = co_await localStorage_->readFile(*attachment.localUri());
  co_await remoteStorage_->uploadContent(std::move(data), attachment);
  co_return syncedAt(attachment, attachment.localUri());
}

awaitable<Attachment> SyncingService::download(Attachment attachment) {
  // Checked before the path is built and before anything is fetched.
  requireSafeAttachmentFilename(attachment.filename());
  std::string path = co_await getLocalUri_(attachment.filename());
  Bytes data = co_await remoteStorage_->downloadContent(attachment);
  // `path` is passed as a copy because the record below still needs it.
  co_await localStorage_->saveFile(path, std::move(data));
  co_return syncedAt(attachment, std::move(path));
}

awaitable<Attachment> SyncingService::remove(Attachment attachment) {
  // Refused before anything is deleted, remote copy included.
  if (attachment.localUri()) requireSafeAttachmentFilename(attachment.filename());
  // The remote file goes first: if that fails, the local copy is untouched and a retry can repeat
  // the whole removal.
  co_await remoteStorage_->deleteContent(attachment);
  if (attachment.localUri()) co_await localStorage_->deleteFile(*attachment.localUri());
  co_return attachment.withState(AttachmentState::archived);
}

awaitable<Attachment> SyncingService::attempt(
    Attachment attachment, awaitable<Attachment> transfer,
    awaitable<bool> (SyncErrorHandler::*decide)(Attachment, std::exception_ptr)) {
  // The exception is kept for later because co_await is not allowed inside a catch block.
  std::exception_ptr failure;
  try {
    co_return co_await std::move(transfer);
  } catch (...) {
    failure = std::current_exception();
  }
  // A transfer cut off by a stop did not fail: the record stays queued for the next start.
  const bool cancelled = co_await isCurrentTaskCancelled();
  if (cancelled) std::rethrow_exception(failure);
  // The unchanged record keeps its queued state, so a later pass picks it up again.
  if (!errorHandler_) co_return attachment;
  // `decide` points to a virtual member, so the call reaches the override of the application's
  // handler.
  const bool retry = co_await ((*errorHandler_).*decide)(attachment, std::move(failure));
  if (retry) co_return attachment;
  co_return attachment.withState(AttachmentState::archived);
}

awaitable<bool> SyncingService::deleteArchivedAttachments(AttachmentContext& context) {
  // Captures the storage pointer instead of `this`, so the callback holds its own share of the
  // storage.
  auto removeFiles = [local = localStorage_](std::vector<Attachment> page) -> awaitable<void> {
    for (const auto& attachment : page) {
      if (!attachment.localUri()) continue;
      // The name is checked before the storage is asked about the path or told to delete it.
      requireSafeAttachmentFilename(attachment.filename());
      const bool present = co_await local->fileExists(*attachment.localUri());
      if (present) {
        co_await local->deleteFile(*attachment.localUri());
      }
    }
  };
  co_return co_await context.deleteArchivedAttachments(std::move(removeFiles));
}

}  // namespace dz::engine
