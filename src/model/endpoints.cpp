/*
 * Turns the two base URLs fixed at build time into parsed endpoint URLs and decides from their
 * hosts whether there is a backend. The first call to shared() reads the build's configuration and
 * parses every URL, and later calls reuse that object. The free functions at the end forward to
 * it, after resolving the tenant slug from the preferences where one is needed.
 */
#include "model/endpoints.h"

#include <cstdio>
#include <cstdlib>

#include <boost/url/parse.hpp>

#include "model/tenant_slug.h"

#ifndef DZ_PLATFORM_BASE_URL
#error "DZ_PLATFORM_BASE_URL must be defined by the build"
#endif
#ifndef DZ_SYNC_SERVICE_URL
#error "DZ_SYNC_SERVICE_URL must be defined by the build"
#endif

namespace dz::model {

namespace {

// The parse result only refers to the characters of `text`, which is often a temporary made in the
// constructor below. Returning a url copies them, so the stored endpoints own their text.
boost::urls::url absoluteURL(const std::string& text) {
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) {
    std::fprintf(stderr, "endpoint URL does not parse: \"%s\" (%s)\n", text.c_str(),
                 parsed.error().message().c_str());
    std::abort();
  }
  return boost::urls::url(*parsed);
}

bool hasPlaceholderHost(const boost::urls::url& url) {
  return std::string_view(url.host()).starts_with(kPlaceholderHostPrefix);
}

}  // namespace

const BackendConfiguration& BackendConfiguration::build() {
  static const BackendConfiguration configuration{DZ_PLATFORM_BASE_URL, DZ_SYNC_SERVICE_URL};
  return configuration;
}

PlatformEndpoints::PlatformEndpoints(const BackendConfiguration& configuration)
    : platformBase_(absoluteURL(configuration.platformBaseURL)),
      authorize_(absoluteURL(configuration.platformBaseURL + "/oauth/authorize")),
      token_(absoluteURL(configuration.platformBaseURL + "/oauth/token")),
      userinfo_(absoluteURL(configuration.platformBaseURL + "/oauth/userinfo")),
      revoke_(absoluteURL(configuration.platformBaseURL + "/oauth/revoke")),
      syncToken_(absoluteURL(configuration.platformBaseURL + "/api/commerce/sync-token")),
      mutations_(absoluteURL(configuration.platformBaseURL + "/api/commerce/mutations")),
      errorReports_(absoluteURL(configuration.platformBaseURL + "/api/apps/error-reports")),
      syncService_(absoluteURL(configuration.syncServiceURL)) {}

const PlatformEndpoints& PlatformEndpoints::shared() {
  // A local static is initialised once even when several threads make the first call together.
  static const PlatformEndpoints endpoints(BackendConfiguration::build());
  return endpoints;
}

std::string PlatformEndpoints::oauthClientId(std::string_view tenantSlug) {
  return std::string(kOAuthClientIdPrefix) + std::string(tenantSlug);
}

boost::urls::url PlatformEndpoints::webviewSessionURL(std::string_view path) const {
  boost::urls::url url = platformBase_;
  std::string basePath(url.path());
  // A base with only a host has an empty path, which becomes "/" and then "/auth/webview-session";
  // adding the slash only when it is missing avoids a double one.
  if (basePath.empty() || basePath.back() != '/') basePath += '/';
  url.set_path(basePath + "auth/webview-session");
  url.remove_query();
  // params() edits `url` in place and encodes the value, so an "&" or "#" inside `path` stays part
  // of "next".
  url.params().append({"next", path});
  return url;
}

bool PlatformEndpoints::isBackendConfigured(std::string_view tenantSlug) const {
  if (oauthClientId(tenantSlug) == kPlaceholderClientId) return false;
  // All four are built from platformBaseURL, so the sync service's host has no influence on the
  // answer.
  for (const boost::urls::url* url : {&authorize_, &token_, &syncToken_, &mutations_}) {
    if (hasPlaceholderHost(*url)) return false;
  }
  return true;
}

std::string oauthClientId(const platform::Preferences& preferences) {
  return PlatformEndpoints::shared().oauthClientId(tenantSlug(preferences));
}

bool isBackendConfigured(const platform::Preferences& preferences) {
  return PlatformEndpoints::shared().isBackendConfigured(tenantSlug(preferences));
}

boost::urls::url webviewSessionURL(std::string_view path) {
  return PlatformEndpoints::shared().webviewSessionURL(path);
}

}  // namespace dz::model
