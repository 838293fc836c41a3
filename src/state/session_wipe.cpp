#include "state/session_wipe.h"

#include <string>
#include <system_error>

namespace dz::state {
namespace {

using boost::asio::awaitable;

awaitable<std::optional<std::int64_t>> readQueue(const LogoutWipeSteps& steps) {
  try {
    co_return co_await steps.pendingUploadCount();
  } catch (...) {
    // An unreadable queue counts as unknown; the count read itself logs its failure.
    co_return std::nullopt;
  }
}

// What still waits to be sent: the upload queue (absent when unreadable) and the photos.
struct Waiting {
  std::optional<std::int64_t> queued;
  std::int64_t photos = 0;

  std::optional<std::int64_t> total() const {
    if (!queued) return std::nullopt;
    return *queued + photos;
  }
};

awaitable<Waiting> readWaiting(const LogoutWipeSteps& steps) {
  Waiting waiting;
  waiting.queued = co_await readQueue(steps);
  if (steps.waitingPhotoCount) waiting.photos = steps.waitingPhotoCount();
  co_return waiting;
}

// The queue check and the upload attempt: nullopt when the wipe may go on, else the
// pendingUploads answer that ends the logout. A photo still waiting counts as a pending upload:
// the wipe would erase it.
awaitable<std::optional<LogoutOutcome>> drainQueue(const LogoutWipeSteps& steps, bool force,
                                                   bool reachable) {
  using Pending = LogoutOutcome::PendingUploads;
  const Waiting first = co_await readWaiting(steps);
  if (first.total() == 0) co_return std::nullopt;
  if (!reachable) {
    if (force) co_return std::nullopt;
    co_return LogoutOutcome{Pending{first.total()}};
  }

  if (steps.uploadAttempt) co_await steps.uploadAttempt();
  if (steps.photoUploadAttempt && first.photos > 0) co_await steps.photoUploadAttempt();
  const Waiting second = co_await readWaiting(steps);
  if (second.queued) {
    steps.publishQueueCount(*second.queued);
    if (force || second.total() == 0) co_return std::nullopt;
    co_return LogoutOutcome{Pending{second.total()}};
  }
  if (first.queued) steps.publishQueueCount(*first.queued);
  if (force) co_return std::nullopt;
  co_return LogoutOutcome{
      Pending{first.queued ? std::optional(*first.queued + second.photos) : std::nullopt}};
}

}  // namespace

void eraseDiskCaches(const std::filesystem::path& applicationSupport) {
  for (const auto name : kWipedDirectories) {
    const auto directory = applicationSupport / name;
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    // remove_all reports success for a path that does not exist.
    if (error) {
      throw std::filesystem::filesystem_error("cannot remove " + std::string(name), directory,
                                              error);
    }
  }
}

void removeAppPreferences(platform::Preferences& preferences) {
  for (const auto& key : preferences.keys()) {
    if (key.starts_with("dazoruCommerce.") || key.starts_with("derera.")) preferences.remove(key);
  }
}

awaitable<LogoutOutcome> logoutAndWipe(const LogoutWipeSteps& steps, bool force,
                                       bool reachable) {
  if (auto pending = co_await drainQueue(steps, force, reachable)) co_return std::move(*pending);

  co_await steps.stopSession();

  std::exception_ptr eraseFailure;
  try {
    // The database goes first: if it cannot be erased, the unsent photos it refers to and the
    // rep's tokens are all still there and the rep can simply try again.
    co_await steps.eraseDatabase();
    steps.eraseDiskCaches();
  } catch (...) {
    eraseFailure = std::current_exception();
  }
  if (eraseFailure) {
    co_await steps.resumeSession(eraseFailure);
    co_return LogoutOutcome{LogoutOutcome::EraseFailed{}};
  }

  const bool serverRevoked = co_await steps.revokeTokens();
  co_await steps.resetLocal();
  co_return LogoutOutcome{LogoutOutcome::Wiped{serverRevoked}};
}

}  // namespace dz::state
