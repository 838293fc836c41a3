#pragma once
// The platform's endpoints and whether this build has a real backend at all. The platform API
// base URL and the sync service URL are fixed when the app is built (the CMake cache variables
// DZ_PLATFORM_BASE_URL and DZ_SYNC_SERVICE_URL); a build that still carries their placeholder
// hosts (beginning "REPLACE_ME") runs without a backend. The OAuth client identifier is always
// "dazoru-commerce-ios-" followed by the tenant slug.
//
// PlatformEndpoints is immutable once made and safe to share between threads.
#include <string>
#include <string_view>

#include <boost/url/url.hpp>

namespace dz::platform {
class Preferences;
}

namespace dz::model {

inline constexpr std::string_view kOAuthClientIdPrefix = "dazoru-commerce-ios-";
inline constexpr std::string_view kPlaceholderClientId = "REPLACE_ME_CLIENT_ID";
inline constexpr std::string_view kPlaceholderHostPrefix = "REPLACE_ME";

// The build-time settings of the backend.
struct BackendConfiguration {
  std::string platformBaseURL;  // scheme and host only, such as "https://api.example.com"
  std::string syncServiceURL;   // scheme and host only

  // The values this program was built with.
  static const BackendConfiguration& build();
};

class PlatformEndpoints {
 public:
  // Builds every endpoint from the configuration. A URL that does not parse as an absolute URL
  // is a programming error: the program stops.
  explicit PlatformEndpoints(const BackendConfiguration& configuration);

  // The endpoints of this build, made once on first use.
  static const PlatformEndpoints& shared();

  const boost::urls::url& platformBaseURL() const { return platformBase_; }
  const boost::urls::url& authorizeURL() const { return authorize_; }          // /oauth/authorize
  const boost::urls::url& tokenURL() const { return token_; }                  // /oauth/token
  const boost::urls::url& userinfoURL() const { return userinfo_; }            // /oauth/userinfo
  const boost::urls::url& revokeURL() const { return revoke_; }                // /oauth/revoke
  const boost::urls::url& syncTokenURL() const { return syncToken_; }  // /api/commerce/sync-token
  const boost::urls::url& mutationsURL() const { return mutations_; }  // /api/commerce/mutations
  const boost::urls::url& errorReportsURL() const { return errorReports_; }  // /api/apps/error-reports
  const boost::urls::url& syncServiceURL() const { return syncService_; }

  // The OAuth client identifier for a tenant: kOAuthClientIdPrefix followed by the slug.
  static std::string oauthClientId(std::string_view tenantSlug);

  // The web-session endpoint that signs the web view in and then opens `path` on the platform:
  // base + "/auth/webview-session" with the single query item "next" = path.
  boost::urls::url webviewSessionURL(std::string_view path) const;

  // False when the client identifier is the placeholder or the host of the authorize, token,
  // sync-token or mutations endpoint begins with "REPLACE_ME" (case-sensitive); true otherwise.
  bool isBackendConfigured(std::string_view tenantSlug) const;

 private:
  boost::urls::url platformBase_;
  boost::urls::url authorize_;
  boost::urls::url token_;
  boost::urls::url userinfo_;
  boost::urls::url revoke_;
  boost::urls::url syncToken_;
  boost::urls::url mutations_;
  boost::urls::url errorReports_;
  boost::urls::url syncService_;
};

// This build's client identifier for the effective tenant slug (see tenantSlug).
std::string oauthClientId(const platform::Preferences& preferences);

// Whether this build has a real backend, for the effective tenant slug.
bool isBackendConfigured(const platform::Preferences& preferences);

// PlatformEndpoints::shared().webviewSessionURL(path).
boost::urls::url webviewSessionURL(std::string_view path);

}  // namespace dz::model
