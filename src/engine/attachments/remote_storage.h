#pragma once
// The two interfaces an application implements for the attachment queue's syncing service:
// RemoteStorageAdapter, its remote file store, and SyncErrorHandler, its retry policy.
//
// Implementations must be safe to call from any task, and a transfer should end promptly (with
// CancellationError or its transport's error) when its task is cancelled: the service cancels
// a transfer that still runs some time after a stop began. The service names files to the remote
// store only through the Attachment record; how a record maps to a remote object is the
// adapter's business.
#include <exception>

#include <boost/asio/awaitable.hpp>

#include "engine/attachments/attachment.h"
#include "engine/db/darireru_data_type.h"

namespace dz::engine {

class RemoteStorageAdapter {
 public:
  virtual ~RemoteStorageAdapter() = default;

  // Stores `data` as the file of `attachment`; success means the remote store holds it.
  virtual boost::asio::awaitable<void> uploadContent(Bytes data, Attachment attachment) = 0;
  // The bytes of the file of `attachment`.
  virtual boost::asio::awaitable<Bytes> downloadContent(Attachment attachment) = 0;
  // Removes the remote file of `attachment`; success means it is gone.
  virtual boost::asio::awaitable<void> deleteContent(Attachment attachment) = 0;
};

// Decides after a failed transfer whether to try it again on a later pass (true) or to give
// up and archive the record (false). Never fails.
class SyncErrorHandler {
 public:
  virtual ~SyncErrorHandler() = default;

  virtual boost::asio::awaitable<bool> onDownloadError(Attachment attachment,
                                                       std::exception_ptr error) = 0;
  virtual boost::asio::awaitable<bool> onUploadError(Attachment attachment,
                                                     std::exception_ptr error) = 0;
  virtual boost::asio::awaitable<bool> onDeleteError(Attachment attachment,
                                                     std::exception_ptr error) = 0;
};

// Gives up on every failed transfer.
class DefaultSyncErrorHandler final : public SyncErrorHandler {
 public:
  boost::asio::awaitable<bool> onDownloadError(Attachment, std::exception_ptr) override {
    co_return false;
  }
  boost::asio::awaitable<bool> onUploadError(Attachment, std::exception_ptr) override {
    co_return false;
  }
  boost::asio::awaitable<bool> onDeleteError(Attachment, std::exception_ptr) override {
    co_return false;
  }
};

}  // namespace dz::engine
