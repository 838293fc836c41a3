#pragma once
// Logging out with a wipe of the device: the order of its phases and what each outcome leaves
// behind, apart from the app state that supplies the steps. The app state's logoutAndWipe hands
// its own operations in as LogoutWipeSteps, so the order and the outcome matrix live here once.
//
// The phases, in order:
//   queue check    read the upload queue and count the photos waiting to be sent; when both
//                  are empty go straight to the stop;
//   upload attempt when reachable and something waits: one reconnect and one pass over the
//                  waiting photos, then count again; without force, anything still waiting (or
//                  an unreadable queue) ends the logout with pendingUploads and changes nothing
//                  else;
//   stop           stop every sync task and pending write and hold the session, so nothing
//                  reaches the database between the erase and the next rep;
//   erase          the database first, then the disk caches. A failure resumes the session and
//                  answers eraseFailed: no token has been revoked, the keychain, roster and
//                  preferences are untouched, and unsent photos stay when the database failed;
//   revoke         every stored refresh token at the platform; a failure only turns
//                  serverRevoked false;
//   reset          the keychain wipe, preferences and in-memory state.
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "platform/preferences.h"

namespace dz::state {

// The directories under the application-support directory that the wipe removes, in order.
inline constexpr std::array<std::string_view, 5> kWipedDirectories = {
    "product_images", "commerce_logo", "cheques", "product_images_pending",
    "bill_images_pending"};

// Removes each of kWipedDirectories with its contents from `applicationSupport`, in order. A
// missing directory (or a missing `applicationSupport`) is skipped; any other failure is thrown
// as std::filesystem::filesystem_error and leaves the later directories in place.
void eraseDiskCaches(const std::filesystem::path& applicationSupport);

// Removes every preference whose key begins with "dazoruCommerce." or "derera."; keys of other
// prefixes (the device identifier, the saved printer) stay.
void removeAppPreferences(platform::Preferences& preferences);

// The answer of logoutAndWipe.
struct LogoutOutcome {
  struct Wiped {
    bool serverRevoked = false;  // every stored refresh token was revoked at the platform
    friend bool operator==(const Wiped&, const Wiped&) = default;
  };
  struct PendingUploads {
    // Queued uploads plus waiting photos; absent when the queue could not be read.
    std::optional<std::int64_t> count;
    friend bool operator==(const PendingUploads&, const PendingUploads&) = default;
  };
  struct EraseFailed {
    friend bool operator==(const EraseFailed&, const EraseFailed&) = default;
  };
  std::variant<Wiped, PendingUploads, EraseFailed> value;

  friend bool operator==(const LogoutOutcome&, const LogoutOutcome&) = default;
};

// The app state's side of the wipe. Every step runs on the caller's executor; the awaitable
// ones may suspend. Only pendingUploadCount, eraseDatabase and eraseDiskCaches may throw.
struct LogoutWipeSteps {
  // The number of queued uploads.
  std::function<boost::asio::awaitable<std::int64_t>()> pendingUploadCount;
  // One attempt to upload the queue (reconnect the engine and refresh the sync state); empty
  // when there is no connector to upload through.
  std::function<boost::asio::awaitable<void>()> uploadAttempt;
  // The photos (cheques, products) waiting to be sent; none when empty.
  std::function<std::int64_t()> waitingPhotoCount;
  // One pass that tries to send every waiting photo; none when empty.
  std::function<boost::asio::awaitable<void>()> photoUploadAttempt;
  // Publishes the queue count read after the upload attempt.
  std::function<void(std::int64_t)> publishQueueCount;
  // Stops sync and pending writes and holds the session before the erase.
  std::function<boost::asio::awaitable<void>()> stopSession;
  // Clears the local database (sync state, upload queue and every table).
  std::function<boost::asio::awaitable<void>()> eraseDatabase;
  // Removes the photo and image directories.
  std::function<void()> eraseDiskCaches;
  // After a failed erase: logs `error` and gives the rep the running session back.
  std::function<boost::asio::awaitable<void>(std::exception_ptr error)> resumeSession;
  // Revokes every stored refresh token; true when all revocations went through.
  std::function<boost::asio::awaitable<bool>()> revokeTokens;
  // Wipes the keychain, preferences and in-memory state of the session.
  std::function<boost::asio::awaitable<void>()> resetLocal;
};

// Runs the wipe with `steps`. `reachable` is the network state when the logout began; `force`
// is the rep's confirmation that unsent work may be lost. Never throws: a queue that cannot be
// read counts as unknown, an erase failure answers eraseFailed.
boost::asio::awaitable<LogoutOutcome> logoutAndWipe(const LogoutWipeSteps& steps, bool force,
                                                    bool reachable);

}  // namespace dz::state
