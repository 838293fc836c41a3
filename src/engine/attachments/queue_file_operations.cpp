// The file operations of AttachmentQueue: naming and saving new files, delete requests, and the
// reconciliation of the watched items with the table.
#include <algorithm>
#include <utility>

#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_filename.h"
#include "engine/attachments/attachment_queue.h"
#include "engine/db/transaction.h"

namespace dz::engine {

using boost::asio::awaitable;

namespace {

// What an archived record becomes when it is watched again.
AttachmentState restoredState(const Attachment& attachment) {
  // A hasSynced without a value counts as false. An unsynced record is then judged by its local
  // path: with one there is a file to upload, without one the file has to come from the remote
  // store.
  if (attachment.hasSynced().value_or(false)) return AttachmentState::synced;
  return attachment.localUri() ? AttachmentState::queuedUpload : AttachmentState::queuedDownload;
}

// Whether an unwatched record keeps its state: pending work on a file that never reached
// remote storage.
bool keepsPendingWork(const Attachment& attachment) {
  // queuedDownload is not pending work in this sense, so an unwatched record still waiting for its
  // download is archived.
  const bool pending = attachment.state() == AttachmentState::queuedUpload ||
                       attachment.state() == AttachmentState::queuedDelete;
  return pending && !attachment.hasSynced().value_or(false);
}

}  // namespace

std::optional<std::string> AttachmentQueue::safeNewFilename(const WatchedAttachmentItem& item) const {
  try {
    // Only DarireruAttachmentError becomes nullopt; another kind of exception passes through and
    // ends the reconciliation.
    return resolveNewAttachmentFilename(item.id, item.fileExtension);
  } catch (const DarireruAttachmentError& error) {
    // One bad item of synced data must not stop the reconciliation of the others.
    logger_->warning("Skipping watched attachment " + item.id + ": " + error.what(), logTag);
    return std::nullopt;
  }
}

std::string AttachmentQueue::resolveNewAttachmentFilename(
    const std::string& attachmentId, const std::optional<std::string>& fileExtension) const {
  // The qualified name picks the free function; unqualified, the call would find this member again
  // and recurse without end.
  return dz::engine::resolveNewAttachmentFilename(attachmentId, fileExtension);
}

awaitable<Attachment> AttachmentQueue::saveFile(Bytes data, std::string mediaType,
                                                std::optional<std::string> fileExtension,
                                                AttachmentUpdateHook updateHook) {
  const std::string id = co_await db_->get(
      "SELECT uuid() as id", [](const SqlCursor& cursor) { return cursor.getString("id"); });
  std::string filename = resolveNewAttachmentFilename(id, fileExtension);
  std::string localUri = co_await getLocalUri(filename);
  // The file is saved before its record is written, so a save that fails leaves no record naming a
  // missing file. The byte count it returns becomes the record's size.
  const std::int64_t size = co_await localStorage_->saveFile(localUri, std::move(data));
  // hasSynced starts as false; together with queuedUpload this makes keepsPendingWork() hold the
  // record if a reconciliation runs before an item watches it.
  const Attachment attachment(id, std::move(filename), AttachmentState::queuedUpload, 0, false,
                              std::move(localUri), std::move(mediaType), size);
  auto write = [&attachment, &updateHook](AttachmentContext& context) {
    return context.db()->writeTransaction([&](Transaction& transaction) {
      // The hook shares the record's transaction, so what it writes through `transaction` commits
      // together with the record. If it throws, the upsert is not reached.
      updateHook(transaction, attachment);
      context.upsertAttachment(attachment, transaction);
    });
  };
  co_await attachmentsService_->withContext(std::move(write));
  co_return attachment;
}

// Removes no file itself: it marks the record, and a later pass does the deleting. The local path
// stays in the record because SyncingService::remove() finds the local copy by it.
awaitable<Attachment> AttachmentQueue::deleteFile(std::string attachmentId,
                                                  AttachmentUpdateHook updateHook) {
  auto markDeleted = [this, &attachmentId,
                      &updateHook](AttachmentContext& context) -> awaitable<Attachment> {
    const std::optional<Attachment> current = co_await context.getAttachment(attachmentId);
    // Checked before the transaction opens, so the hook does not run for an unknown id.
    if (!current) {
      throw DarireruAttachmentError::notFound("Attachment record with id " + attachmentId +
                                              " was not found.");
    }
    co_return co_await db_->writeTransaction([&](Transaction& transaction) {
      updateHook(transaction, *current);
      const Attachment marked(current->id(), current->filename(), AttachmentState::queuedDelete,
                              0, current->hasSynced(), current->localUri(), current->mediaType(),
                              current->size(), std::nullopt);
      return context.upsertAttachment(marked, transaction);
    });
  };
  co_return co_await attachmentsService_->withContext(std::move(markDeleted));
}

// Compares in both directions: watched items against records, then records against items. With
// records a (archived, synced before) and b (synced) and watched items a and c, a returns to
// synced, c gets a queuedDownload record if downloadAttachments_ is set, and b is archived.
awaitable<void> AttachmentQueue::processWatchedAttachments(WatchedAttachmentItems items) {
  auto reconcile = [this, &items](AttachmentContext& context) -> awaitable<void> {
    const std::vector<Attachment> attachments = co_await context.getAttachments();
    // Guarded: a delete request, a pass or another reconciliation that changed a record since
    // the reading above keeps its change.
    std::vector<GuardedAttachmentUpdate> updates;
    for (const auto& item : items) {
      const auto found = std::find_if(attachments.begin(), attachments.end(),
                                      [&](const Attachment& a) { return a.id() == item.id; });
      if (found != attachments.end()) {
        if (found->state() == AttachmentState::archived) {
          updates.push_back({found->withState(restoredState(*found)), found->state()});
        }
      } else if (downloadAttachments_) {
        std::optional<std::string> filename = safeNewFilename(item);
        if (!filename) continue;
        updates.push_back(
            {Attachment(item.id, std::move(*filename), AttachmentState::queuedDownload),
             std::nullopt});
      }
    }
    // An empty item list leaves every record unwatched, so all but those held by
    // keepsPendingWork() are archived.
    for (const auto& attachment : attachments) {
      const bool watched = std::any_of(items.begin(), items.end(), [&](const auto& item) {
        return item.id == attachment.id();
      });
      if (watched || keepsPendingWork(attachment)) continue;
      updates.push_back({attachment.withState(AttachmentState::archived), attachment.state()});
    }
    co_await context.saveAttachmentsIfUnchanged(std::move(updates));
  };
  co_await attachmentsService_->withContext(std::move(reconcile));
}

}  // namespace dz::engine
