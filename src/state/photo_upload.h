#pragma once
// The multipart upload shared by cheque photos and product photos: one POST whose body holds a
// single form part "file" of type image/jpeg, sent with the rep's bearer token.
//
// Ids that come from the platform become file names on the device and in the multipart head, so
// only ids made of ASCII letters, digits, "_" and "-" are used that way; callers skip others.
#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "services/media/platform_access.h"

namespace dz::state {

// True when `id` is not empty and every character is one of [0-9A-Za-z_-].
bool isSafeUploadId(std::string_view id);

// "Boundary-" followed by a fresh UUIDv7; one per request.
std::string makeMultipartBoundary();

// The whole request body, byte for byte: the opening boundary line, the part head naming the
// field "file" and `fileName`, "Content-Type: image/jpeg", a blank line, the bytes unchanged,
// then the closing boundary line. `fileName` is written as given; callers pass safe names.
std::string multipartPhotoBody(std::string_view boundary, std::string_view fileName,
                               std::string_view jpeg);

// What became of one upload.
struct PhotoUploadResult {
  enum class Kind {
    skipped,    // no backend or no token: nothing was sent
    answered,   // the platform answered with `status`
    failed,     // the transport failed; `error` describes it
  };
  Kind kind = Kind::skipped;
  int status = 0;
  std::string error;

  bool succeeded() const { return kind == Kind::answered && status >= 200 && status <= 299; }
};

// Sends `jpeg` as "multipart/form-data" to `url` (POST, 60 s time-out): headers "Authorization"
// ("Bearer " + token) then "Content-Type" with a new boundary. Skips without a request when no
// backend is configured or the token provider yields nothing. The answer's body is not read
// beyond what the transport needs. Throws only CancellationError.
boost::asio::awaitable<PhotoUploadResult> uploadPhoto(const services::PlatformAccess& access,
                                                      std::string url, std::string fileName,
                                                      std::string jpeg);

}  // namespace dz::state
