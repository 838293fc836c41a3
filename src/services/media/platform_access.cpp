#include "services/media/platform_access.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <chrono>
#include <exception>

namespace dz::services {

namespace {

// An unreachable server fails at once; a stalled one after this long without progress.
constexpr auto kRequestTimeout = std::chrono::seconds(12);

boost::urls::url underBase(const std::string& base) {
  auto parsed = boost::urls::parse_uri(base);
  if (!parsed) return boost::urls::url();
  boost::urls::url url = *parsed;
  // Drop a trailing empty segment so the appended segments follow the base's own path.
  auto segments = url.segments();
  if (!segments.empty() && segments.back().empty()) segments.pop_back();
  return url;
}

// Appends `id` as one path segment, percent-encoded. "." and ".." are encoded too: left as they
// are, a server or proxy would resolve them as dot-segments and send the request elsewhere.
void appendIdSegment(boost::urls::url& url, const std::string& id) {
  if (id == ".") {
    url.encoded_segments().push_back("%2E");
  } else if (id == "..") {
    url.encoded_segments().push_back("%2E%2E");
  } else {
    url.segments().push_back(id);  // "/" in an id stays inside its segment
  }
}

}  // namespace

std::string productImageURL(const std::string& platformBaseURL, const std::string& productId) {
  auto url = underBase(platformBaseURL);
  auto segments = url.segments();
  for (const char* s : {"api", "commerce", "products"}) segments.push_back(s);
  appendIdSegment(url, productId);
  url.segments().push_back("image");
  return std::string(url.buffer());
}

std::string chequePhotoURL(const std::string& platformBaseURL, const std::string& paymentId) {
  auto url = underBase(platformBaseURL);
  auto segments = url.segments();
  for (const char* s : {"api", "commerce", "payments"}) segments.push_back(s);
  appendIdSegment(url, paymentId);
  url.segments().push_back("check");
  return std::string(url.buffer());
}

std::string logoURL(const std::string& platformBaseURL) {
  auto url = underBase(platformBaseURL);
  auto segments = url.segments();
  for (const char* s : {"api", "commerce", "settings", "logo"}) segments.push_back(s);
  return std::string(url.buffer());
}

platform::Log platformServicesLog(const std::string& category) {
  return platform::Log("dazoru.platform.commerce", category);
}

boost::asio::awaitable<std::optional<RepAccessToken>> currentAccessToken(
    const PlatformAccess& access) {
  try {
    co_return co_await access.tokenProvider();
  } catch (...) {
    // A provider that fails counts as no token: callers never throw for it.
  }
  co_return std::nullopt;
}

boost::asio::awaitable<PlatformFetch> fetchFromPlatform(const PlatformAccess& access,
                                                        std::string url) {
  PlatformFetch result;
  if (!access.reachable() || !access.backendConfigured()) co_return result;
  auto token = co_await currentAccessToken(access);
  if (!token) co_return result;

  engine::http::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer " + token->accessToken}};
  request.timeout = kRequestTimeout;
  try {
    auto answer = co_await access.session->send(std::move(request));
    result.status = answer.response.status;
    if (result.status >= 200 && result.status <= 299) {
      result.outcome = PlatformFetch::Outcome::body;
      result.body = std::move(answer.body);
    } else if (result.status == 404) {
      result.outcome = PlatformFetch::Outcome::notFound;
    } else {
      result.outcome = PlatformFetch::Outcome::failed;
    }
  } catch (...) {
    // Transport failures and cancellation: nothing this time, and nothing worth a message.
    result.outcome = PlatformFetch::Outcome::failed;
    result.status = 0;
  }
  co_return result;
}

}  // namespace dz::services
