#pragma once
// ChequePhotos: the cheque photos waiting for the platform, and their uploads.
//
// Each photo is one JPEG file "<payment id>.jpg" in "cheques" under the application-support
// directory (mode 0600). A file there means the photo is still to be sent; it is deleted after
// a 2xx answer or when its payment goes away, so the directory is the durable upload queue that
// start-up and the sync-status changes walk again, with no limit and no delay of its own.
// Only payment ids made of [0-9A-Za-z_-] become files; others are skipped with a log line.
//
// File operations are synchronous and silent on failure. Uploads and the pending pass run on
// the main executor given at creation; nothing serialises two uploads of one file (each removes
// it on its own success, which is harmless).
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task_handle.h"
#include "services/media/platform_access.h"

namespace dz::state {

class ChequePhotos : public std::enable_shared_from_this<ChequePhotos> {
 public:
  static std::shared_ptr<ChequePhotos> create(boost::asio::any_io_executor mainExecutor,
                                              services::PlatformAccess access,
                                              std::filesystem::path applicationSupport);
  ChequePhotos(const ChequePhotos&) = delete;
  ChequePhotos& operator=(const ChequePhotos&) = delete;

  // "cheques" under the application-support directory, created when missing (a failure to
  // create it is ignored).
  std::filesystem::path chequesDirectory() const;

  // Writes the photo of the payment, replacing an older one. Failures are dropped.
  void saveChequePhoto(std::string_view jpeg, const std::string& paymentId) const;

  // Deletes the photo of the payment; a missing file or any failure is dropped.
  void deleteChequePhoto(const std::string& paymentId) const;

  // The waiting photos: the directory's entries whose extension is exactly "jpg", in listing
  // order (an unlistable directory has none).
  std::vector<std::filesystem::path> pendingChequeFiles() const;

  // Sends the payment's photo and deletes the file on a 2xx answer. Stops silently, keeping
  // the file, when it cannot be read or when there is no backend or no token; logs "cheque
  // upload HTTP <status>" for any other answer and "cheque upload failed (will retry): <error>"
  // for a transport failure. Throws only CancellationError.
  boost::asio::awaitable<void> uploadChequePhoto(std::string paymentId);

  // uploadChequePhoto for each file's name without its extension, in order, one at a time.
  boost::asio::awaitable<void> uploadPendingChequePhotos(std::vector<std::filesystem::path> files);

  // When photos are waiting, starts a task on the main executor that uploads them all and
  // returns its handle (the app keeps none); nothing otherwise. The caller checks that the store
  // and the session are ready.
  std::optional<engine::TaskHandle<void>> retryPendingChequeUploads();

 private:
  ChequePhotos(boost::asio::any_io_executor mainExecutor, services::PlatformAccess access,
               std::filesystem::path applicationSupport);

  // The file of a safe payment id; nothing (after a log line) for an unsafe one.
  std::optional<std::filesystem::path> chequeFile(const std::string& paymentId) const;

  boost::asio::any_io_executor mainExecutor_;
  services::PlatformAccess access_;
  std::filesystem::path applicationSupport_;
};

}  // namespace dz::state
