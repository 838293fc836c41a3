/*
 * Checks how endpoint URLs are built from a configuration and when a build counts as having a
 * backend. Most tests make their own endpoints from example hosts and so do not depend on the
 * build settings. One goes through the free functions and the shared endpoints, and therefore
 * works out its expected answer from the URLs this program was built with.
 */
#include "model/endpoints.h"

#include <gtest/gtest.h>

#include "model/tenant_slug.h"
#include "platform/preferences.h"

namespace dz::model {
namespace {

// Tests that need another setting copy this and replace one field, so that field alone accounts
// for the result.
const BackendConfiguration kConfigured{"https://api.example.test", "https://sync.example.test"};

TEST(Endpoints, EveryEndpointSharesTheBaseHost) {
  const PlatformEndpoints endpoints(kConfigured);
  // buffer() is the exact text of the URL, so a doubled or added slash would fail here.
  EXPECT_EQ(endpoints.platformBaseURL().buffer(), "https://api.example.test");
  EXPECT_EQ(endpoints.authorizeURL().buffer(), "https://api.example.test/oauth/authorize");
  EXPECT_EQ(endpoints.tokenURL().buffer(), "https://api.example.test/oauth/token");
  EXPECT_EQ(endpoints.userinfoURL().buffer(), "https://api.example.test/oauth/userinfo");
  EXPECT_EQ(endpoints.revokeURL().buffer(), "https://api.example.test/oauth/revoke");
  EXPECT_EQ(endpoints.syncTokenURL().buffer(), "https://api.example.test/api/commerce/sync-token");
  EXPECT_EQ(endpoints.mutationsURL().buffer(), "https://api.example.test/api/commerce/mutations");
  EXPECT_EQ(endpoints.errorReportsURL().buffer(),
            "https://api.example.test/api/apps/error-reports");
  EXPECT_EQ(endpoints.syncServiceURL().buffer(), "https://sync.example.test");
}

TEST(Endpoints, WebviewSessionCarriesThePathAsTheOnlyQueryItem) {
  const PlatformEndpoints endpoints(kConfigured);
  boost::urls::url url = endpoints.webviewSessionURL("/admin/commerce/reports");
  // A slash may stand unencoded in a query, so the path appears in the text as it was given.
  EXPECT_EQ(url.buffer(),
            "https://api.example.test/auth/webview-session?next=/admin/commerce/reports");
  ASSERT_EQ(url.params().size(), 1u);
  EXPECT_EQ((*url.params().begin()).value, "/admin/commerce/reports");

  // Characters that would end or split the value are encoded and come back intact.
  boost::urls::url tricky = endpoints.webviewSessionURL("/a b?x=1&y=#2");
  ASSERT_EQ(tricky.params().size(), 1u);
  EXPECT_EQ((*tricky.params().begin()).key, "next");
  EXPECT_EQ((*tricky.params().begin()).value, "/a b?x=1&y=#2");
  // A raw "#" would have ended the query and left "2" as the fragment.
  EXPECT_FALSE(tricky.has_fragment());
}

TEST(Endpoints, PlaceholdersMeanNoBackend) {
  EXPECT_TRUE(PlatformEndpoints(kConfigured).isBackendConfigured("acme"));

  BackendConfiguration placeholderHost = kConfigured;
  placeholderHost.platformBaseURL = "https://REPLACE_ME.example.test";
  // The platform host alone decides; the sync service still has its ordinary host here.
  EXPECT_FALSE(PlatformEndpoints(placeholderHost).isBackendConfigured("acme"));

  // The test is case-sensitive, and only the start of the host counts.
  BackendConfiguration lowerCase = kConfigured;
  lowerCase.platformBaseURL = "https://replace_me.example.test";
  EXPECT_TRUE(PlatformEndpoints(lowerCase).isBackendConfigured("acme"));
  BackendConfiguration inside = kConfigured;
  inside.platformBaseURL = "https://api.REPLACE_ME.test";
  EXPECT_TRUE(PlatformEndpoints(inside).isBackendConfigured("acme"));
}

TEST(Endpoints, ThisBuildsBackendFollowsItsURLsAlone) {
  // The client identifier is never a build setting, so it never turns a build with real URLs
  // into one without a backend.
  platform::MemoryPreferences preferences;
  // Nothing is stored in these preferences, so this also fixes the slug used when none has been
  // set.
  EXPECT_EQ(oauthClientId(preferences), "dazoru-commerce-ios-test-organization");
  // This matches the whole URL text, not the host, so the scheme is part of the prefix and a
  // placeholder URL has to start with "https".
  const bool placeholderURLs = std::string_view(BackendConfiguration::build().platformBaseURL)
                                   .starts_with("https://REPLACE_ME");
  EXPECT_EQ(isBackendConfigured(preferences), !placeholderURLs);
  // Only the path is compared, so this holds for any host as long as the base URL has no path of
  // its own.
  EXPECT_EQ(webviewSessionURL("/admin/commerce/purchases").path(), "/auth/webview-session");
}

TEST(Endpoints, ClientIdentifierIsTheFixedPrefixAndTheTenantSlug) {
  EXPECT_EQ(PlatformEndpoints::oauthClientId("test-organization"),
            "dazoru-commerce-ios-test-organization");
  EXPECT_EQ(PlatformEndpoints::oauthClientId("acme-2"), "dazoru-commerce-ios-acme-2");

  // Real URLs make a configured backend for every tenant; the placeholder client identifier
  // cannot arise.
  const PlatformEndpoints endpoints(kConfigured);
  for (const char* slug : {"test-organization", "acme", "a-1"}) {
    EXPECT_NE(PlatformEndpoints::oauthClientId(slug), kPlaceholderClientId);
    EXPECT_TRUE(endpoints.isBackendConfigured(slug)) << slug;
  }
}

TEST(EndpointsDeathTest, AnUnparsableURLStopsTheProgram) {
  BackendConfiguration broken = kConfigured;
  broken.platformBaseURL = "not a url";
  // The statement runs in a child process, so its abort does not end the test run, and the pattern
  // is matched against what it wrote to stderr.
  EXPECT_DEATH(PlatformEndpoints{broken}, "does not parse");
  // Restores the good platform URL. Otherwise that one would stop the program first and the sync
  // service URL, which is parsed last, would never be reached.
  broken = kConfigured;
  broken.syncServiceURL = "https://bad host";
  EXPECT_DEATH(PlatformEndpoints{broken}, "does not parse");
}

}  // namespace
}  // namespace dz::model
