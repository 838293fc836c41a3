/*
 * Holds each cheque photo on disk until an upload succeeds. Saving, deleting and uploading all go
 * through chequeFile, which turns a payment id into a path or refuses it. A retry works the other
 * way round: it lists the files, takes the ids back from their names and sends them one after
 * another, so no separate list of waiting payments has to be kept in step.
 */
#include "state/cheque_photos.h"

#include <system_error>

#include "services/media/cache_files.h"
#include "state/app_state.h"
#include "state/photo_upload.h"

namespace dz::state {

namespace fs = std::filesystem;

// The constructor is private, which std::make_shared cannot reach, hence the plain new. The object
// must be owned by a shared_ptr because retryPendingChequeUploads calls shared_from_this.
std::shared_ptr<ChequePhotos> ChequePhotos::create(boost::asio::any_io_executor mainExecutor,
                                                   services::PlatformAccess access,
                                                   fs::path applicationSupport) {
  return std::shared_ptr<ChequePhotos>(
      new ChequePhotos(std::move(mainExecutor), std::move(access), std::move(applicationSupport)));
}

ChequePhotos::ChequePhotos(boost::asio::any_io_executor mainExecutor,
                           services::PlatformAccess access, fs::path applicationSupport)
    : mainExecutor_(std::move(mainExecutor)),
      access_(std::move(access)),
      applicationSupport_(std::move(applicationSupport)) {}

fs::path ChequePhotos::chequesDirectory() const {
  return services::ensureCacheDirectory(applicationSupport_, "cheques");
}

std::optional<fs::path> ChequePhotos::chequeFile(const std::string& paymentId) const {
  // Checked before any path is built, so an id such as "../outside" cannot name a file in another
  // directory.
  if (!isSafeUploadId(paymentId)) {
    appStateLog().error("cheque photo skipped: payment id is not a safe file name");
    return std::nullopt;
  }
  return chequesDirectory() / (paymentId + ".jpg");
}

void ChequePhotos::saveChequePhoto(std::string_view jpeg, const std::string& paymentId) const {
  if (auto file = chequeFile(paymentId)) services::writeCacheFile(*file, jpeg);
}

void ChequePhotos::deleteChequePhoto(const std::string& paymentId) const {
  auto file = chequeFile(paymentId);
  if (!file) return;
  std::error_code ignored;
  fs::remove(*file, ignored);
}

std::vector<fs::path> ChequePhotos::pendingChequeFiles() const {
  return services::filesWithExtension(chequesDirectory(), ".jpg");
}

// The id is taken by value because the coroutine still needs it after suspending, when a caller's
// string may be gone.
boost::asio::awaitable<void> ChequePhotos::uploadChequePhoto(std::string paymentId) {
  auto file = chequeFile(paymentId);
  if (!file) co_return;
  auto jpeg = services::readCacheFile(*file);
  if (!jpeg) co_return;

  auto result = co_await uploadPhoto(access_, services::chequePhotoURL(access_.platformBaseURL, paymentId),
                                     "cheque-" + paymentId + ".jpg", std::move(*jpeg));
  switch (result.kind) {
    case PhotoUploadResult::Kind::skipped:
      break;
    case PhotoUploadResult::Kind::answered:
      if (result.succeeded()) {
        deleteChequePhoto(paymentId);
      } else {
        // The file stays, so the next pass sends it again.
        appStateLog().error("cheque upload HTTP " + std::to_string(result.status));
      }
      break;
    case PhotoUploadResult::Kind::failed:
      appStateLog().error("cheque upload failed (will retry): " + result.error);
      break;
  }
}

boost::asio::awaitable<void> ChequePhotos::uploadPendingChequePhotos(std::vector<fs::path> files) {
  // A failed upload returns normally and the loop goes on; only an exception ends it early.
  for (const auto& file : files) co_await uploadChequePhoto(file.stem().string());
}

std::optional<engine::TaskHandle<void>> ChequePhotos::retryPendingChequeUploads() {
  auto files = pendingChequeFiles();
  if (files.empty()) return std::nullopt;
  // The coroutine itself holds just a raw this, so the captured self keeps the object alive for as
  // long as the task holds the lambda.
  return engine::spawnTask(mainExecutor_, [self = shared_from_this(), files = std::move(files)] {
    return self->uploadPendingChequePhotos(files);
  });
}

}  // namespace dz::state
