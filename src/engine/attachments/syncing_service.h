#pragma once
// SyncingService: moves attachment files between local storage and the application's remote
// store. A pass reads the records with work pending and, one after another, uploads the file
// of each queuedUpload record, downloads the file of each queuedDownload record and deletes the
// file of each queuedDelete record; it writes the new states back and trims one page of the
// archive. Passes start on triggers (every change of the set of pending records, a periodic
// timer, triggerSync()), which all go through one latest-value throttle (trigger_throttle.h)
// into an unbounded queue of passes; passes never overlap.
//
// A failed transfer never ends a pass: the error handler decides whether the record stays
// queued (true, or no handler) or is archived (false). A pass writes a record back only while
// its row is still in the state the pass read, so a delete request or a reconciliation made
// during a long transfer is kept. A failure of the table (reading, writing, trimming) ends the
// sync task with the log line "Sync error: <error>"; no pass runs until the next start.
//
// An actor: its state lives on its strand and every operation is awaited by the caller. Once
// started, the service keeps itself alive until stopSync() or close(); stopSync() cancels the
// sync task and waits for it, so no pass runs once it returns. A running pass may finish, but
// not for ever: a transfer still under way kTransferStopBound after the stop began is
// cancelled, its record stays as it was (queued; the error handler is not asked) and the pass
// ends without starting another transfer, so a hung remote store cannot hold a stop. After
// close(), startSync, stopSync, close and triggerSync throw DarireruAttachmentError::closed
// "Syncing service is closed"; deleteArchivedAttachments still works.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/mutex.h"
#include "engine/async/task_handle.h"
#include "engine/attachments/actor.h"
#include "engine/attachments/attachment_service.h"
#include "engine/attachments/local_storage.h"
#include "engine/attachments/remote_storage.h"
#include "engine/attachments/trigger_throttle.h"
#include "engine/log/logger.h"

namespace dz::engine {

// Turns a file name into the path of its local copy. Never fails.
using LocalUriResolver = std::function<boost::asio::awaitable<std::string>(std::string filename)>;

class SyncingService : public std::enable_shared_from_this<SyncingService> {
  struct PrivateTag {
    explicit PrivateTag() = default;
  };

 public:
  static constexpr const char* logTag = "AttachmentSync";

  // How long stopSync() and close() let a transfer under way run on before they cancel it.
  static constexpr std::chrono::seconds kTransferStopBound{5};

  // Nothing runs until startSync(). `errorHandler` may be null (keep retrying); `syncThrottle`
  // is the throttle's interval in seconds; every wait goes through `sleep`.
  static std::shared_ptr<SyncingService> create(
      const boost::asio::any_io_executor& executor,
      std::shared_ptr<RemoteStorageAdapter> remoteStorage,
      std::shared_ptr<LocalStorageAdapter> localStorage,
      std::shared_ptr<AttachmentServiceImpl> attachmentsService,
      std::shared_ptr<LoggerProtocol> logger, LocalUriResolver getLocalUri,
      std::shared_ptr<SyncErrorHandler> errorHandler, double syncThrottle,
      SleepFunction sleep = steadySleep());

  SyncingService(PrivateTag, const boost::asio::any_io_executor& executor,
                 std::shared_ptr<RemoteStorageAdapter> remoteStorage,
                 std::shared_ptr<LocalStorageAdapter> localStorage,
                 std::shared_ptr<AttachmentServiceImpl> attachmentsService,
                 std::shared_ptr<LoggerProtocol> logger, LocalUriResolver getLocalUri,
                 std::shared_ptr<SyncErrorHandler> errorHandler, double syncThrottle,
                 SleepFunction sleep);
  SyncingService(const SyncingService&) = delete;
  SyncingService& operator=(const SyncingService&) = delete;

  // Stops a running sync task as stopSync() does, then starts a new one and returns without
  // waiting for a pass. The first periodic trigger comes one `period` (seconds) after the start.
  // Throws std::invalid_argument for a period or throttle that is negative, not finite or out
  // of the clock's range.
  boost::asio::awaitable<void> startSync(double period);

  // Cancels the sync task and waits until it has ended, then drops the throttle subscription.
  boost::asio::awaitable<void> stopSync();

  // stopSync(), then closes the service for good.
  boost::asio::awaitable<void> close();

  // Requests one pass (through the throttle). Dropped when no sync task runs.
  boost::asio::awaitable<void> triggerSync();

  // Trims one page of the archive beyond the kept number through `context`: the rows go first,
  // then the local files of exactly those records that have one (a file that is already gone is
  // skipped; a name that would leave the attachments directory throws invalidPath). Returns
  // true when nothing more remains to trim.
  boost::asio::awaitable<bool> deleteArchivedAttachments(AttachmentContext& context);

 private:
  template <typename T>
  boost::asio::awaitable<T> isolated(boost::asio::awaitable<T> work) {
    return onActor(strand_, std::move(work));
  }

  // On the strand.
  boost::asio::awaitable<void> stopRunning();
  void sendTrigger();
  boost::asio::awaitable<void> runSync(std::chrono::steady_clock::duration period,
                                       std::shared_ptr<TriggerStream> passes);
  boost::asio::awaitable<void> runPasses(std::shared_ptr<TriggerStream> passes);
  boost::asio::awaitable<void> watchChanges();
  boost::asio::awaitable<void> triggerPeriodically(std::chrono::steady_clock::duration period);
  // Waits kTransferStopBound, then cutOffTransfers().
  boost::asio::awaitable<void> cutOffTransfersAfterBound();
  // Cancels the transfer under way and refuses to start another until the stop has ended.
  void cutOffTransfers();

  // Touch only the immutable members; run wherever they are awaited.
  boost::asio::awaitable<void> runPass(AttachmentContext& context);
  boost::asio::awaitable<void> processQueued(std::vector<Attachment> attachments,
                                             AttachmentContext& context);
  // transfer() as a task of its own, which a stop can cancel. nullopt for a record without
  // work and for a transfer that a stop cancelled or refused to start; `cutOff` is then set.
  boost::asio::awaitable<std::optional<Attachment>> cancellableTransfer(Attachment attachment,
                                                                         bool& cutOff);
  // The transfer of a record's state; nullopt for a record without work. Fails only when its
  // task was cancelled.
  boost::asio::awaitable<std::optional<Attachment>> transfer(Attachment attachment);
  boost::asio::awaitable<Attachment> performUpload(Attachment attachment);
  boost::asio::awaitable<Attachment> performDownload(Attachment attachment);
  boost::asio::awaitable<Attachment> performDelete(Attachment attachment);
  // The transfers themselves; they throw what fails.
  boost::asio::awaitable<Attachment> upload(Attachment attachment);
  boost::asio::awaitable<Attachment> download(Attachment attachment);
  boost::asio::awaitable<Attachment> remove(Attachment attachment);
  // The record `transfer` returns; when it fails, the record as the error handler decides:
  // unchanged (retry, or no handler) or archived. A failure of a cancelled task is rethrown
  // without asking the handler.
  boost::asio::awaitable<Attachment> attempt(
      Attachment attachment, boost::asio::awaitable<Attachment> transfer,
      boost::asio::awaitable<bool> (SyncErrorHandler::*decide)(Attachment, std::exception_ptr));

  // The transfers of the passes: the one under way, and whether a stop has cut them off. The
  // passes (on the attachment service's strand) and the stop (on this strand) both reach it.
  struct Transfers {
    std::optional<TaskHandle<std::optional<Attachment>>> current;
    bool cutOff = false;
  };

  const boost::asio::any_io_executor executor_;
  ActorStrand strand_;
  const std::shared_ptr<RemoteStorageAdapter> remoteStorage_;
  const std::shared_ptr<LocalStorageAdapter> localStorage_;
  const std::shared_ptr<AttachmentServiceImpl> attachmentsService_;
  const std::shared_ptr<LoggerProtocol> logger_;
  const LocalUriResolver getLocalUri_;
  const std::shared_ptr<SyncErrorHandler> errorHandler_;
  const double syncThrottle_;
  const SleepFunction sleep_;

  // On the strand.
  std::vector<TaskHandle<void>> cancellables_;  // the throttle of the running task
  std::optional<TriggerStream::Continuation> syncTriggerSubject_;
  std::optional<TaskHandle<void>> syncTask_;
  bool closed_ = false;

  Mutex<Transfers> transfers_;
};

}  // namespace dz::engine
