#pragma once
// What the image and logo stores need to reach the platform: the rep's access token, the
// reachability test, whether a backend is configured at all, the base URL and the HTTP session.
// Every member may be called from any thread.
#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/http_session.h"
#include "platform/log.h"

namespace dz::services {

// The signed-in rep and a current access token for the platform API.
struct RepAccessToken {
  std::string repId;
  std::string accessToken;
};

// Nothing when no rep is signed in or no token can be had. Must not throw.
using AccessTokenProvider = std::function<boost::asio::awaitable<std::optional<RepAccessToken>>()>;

struct PlatformAccess {
  AccessTokenProvider tokenProvider;
  std::function<bool()> reachable;
  std::function<bool()> backendConfigured;
  std::string platformBaseURL;  // scheme and host, such as "https://api.example.com"
  std::shared_ptr<const engine::http::HttpSession> session;
};

// The answer to one authorised GET.
struct PlatformFetch {
  enum class Outcome {
    skipped,   // unreachable, no backend or no token: no request was made
    body,      // 2xx: `body` holds the bytes
    notFound,  // 404
    failed,    // transport failure, cancellation or another status (`status`, 0 without one)
  };
  Outcome outcome = Outcome::skipped;
  std::string body;
  int status = 0;
};

// The provider's token; nothing when it yields none or fails (a failure counts as no token).
boost::asio::awaitable<std::optional<RepAccessToken>> currentAccessToken(
    const PlatformAccess& access);

// Applies the gate (reachable, backend configured, a token: checked in that order, the token
// provider only when the first two pass), then sends GET `url` with the bearer token and waits
// for the whole body. Never throws.
boost::asio::awaitable<PlatformFetch> fetchFromPlatform(const PlatformAccess& access,
                                                        std::string url);

// "api/commerce/products/<id>/image" under the base, the id percent-encoded as one segment
// ("." and ".." as "%2E" and "%2E%2E", so that they are never dot-segments).
std::string productImageURL(const std::string& platformBaseURL, const std::string& productId);

// "api/commerce/payments/<id>/check" under the base, the id percent-encoded as one segment.
std::string chequePhotoURL(const std::string& platformBaseURL, const std::string& paymentId);

// "api/commerce/settings/logo" under the base.
std::string logoURL(const std::string& platformBaseURL);

// The unified log of the platform services: subsystem "dazoru.platform.commerce".
platform::Log platformServicesLog(const std::string& category);

}  // namespace dz::services
