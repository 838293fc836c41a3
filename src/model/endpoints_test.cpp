#include "model/endpoints.h"

#include <gtest/gtest.h>

#include "model/tenant_slug.h"
#include "platform/preferences.h"

namespace dz::model {
namespace {

const BackendConfiguration kConfigured{"https://api.example.test", "https://sync.example.test",
                                       "dazoru-commerce-ios-"};

TEST(Endpoints, EveryEndpointSharesTheBaseHost) {
  const PlatformEndpoints endpoints(kConfigured);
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
  EXPECT_EQ(url.buffer(),
            "https://api.example.test/auth/webview-session?next=/admin/commerce/reports");
  ASSERT_EQ(url.params().size(), 1u);
  EXPECT_EQ((*url.params().begin()).value, "/admin/commerce/reports");

  // Characters that would end or split the value are encoded and come back intact.
  boost::urls::url tricky = endpoints.webviewSessionURL("/a b?x=1&y=#2");
  ASSERT_EQ(tricky.params().size(), 1u);
  EXPECT_EQ((*tricky.params().begin()).key, "next");
  EXPECT_EQ((*tricky.params().begin()).value, "/a b?x=1&y=#2");
  EXPECT_FALSE(tricky.has_fragment());
}

TEST(Endpoints, PlaceholdersMeanNoBackend) {
  EXPECT_TRUE(PlatformEndpoints(kConfigured).isBackendConfigured("acme"));

  BackendConfiguration placeholderHost = kConfigured;
  placeholderHost.platformBaseURL = "https://REPLACE_ME.example.test";
  EXPECT_FALSE(PlatformEndpoints(placeholderHost).isBackendConfigured("acme"));

  BackendConfiguration placeholderClient = kConfigured;
  placeholderClient.oauthClientIdPrefix = "REPLACE_ME_CLIENT_ID";
  const PlatformEndpoints noClient(placeholderClient);
  EXPECT_EQ(noClient.oauthClientId("acme"), "REPLACE_ME_CLIENT_ID");
  EXPECT_FALSE(noClient.isBackendConfigured("acme"));

  // The test is case-sensitive, and only the start of the host counts.
  BackendConfiguration lowerCase = kConfigured;
  lowerCase.platformBaseURL = "https://replace_me.example.test";
  EXPECT_TRUE(PlatformEndpoints(lowerCase).isBackendConfigured("acme"));
  BackendConfiguration inside = kConfigured;
  inside.platformBaseURL = "https://api.REPLACE_ME.test";
  EXPECT_TRUE(PlatformEndpoints(inside).isBackendConfigured("acme"));
}

TEST(Endpoints, ThisBuildRunsWithoutABackendByDefault) {
  // The placeholders are the cache variables' defaults; a configured build skips this.
  if (BackendConfiguration::build().oauthClientIdPrefix != kPlaceholderClientId) {
    GTEST_SKIP() << "built with a real backend";
  }
  platform::MemoryPreferences preferences;
  EXPECT_FALSE(isBackendConfigured(preferences));
  EXPECT_EQ(oauthClientId(preferences), "REPLACE_ME_CLIENT_ID");
  EXPECT_EQ(webviewSessionURL("/admin/commerce/purchases").path(), "/auth/webview-session");
}

TEST(Endpoints, ClientIdentifierFollowsTheTenantSlug) {
  const PlatformEndpoints endpoints(kConfigured);
  EXPECT_EQ(endpoints.oauthClientId("test-organization"),
            "dazoru-commerce-ios-test-organization");
  EXPECT_EQ(endpoints.oauthClientId("acme-2"), "dazoru-commerce-ios-acme-2");
}

TEST(EndpointsDeathTest, AnUnparsableURLStopsTheProgram) {
  BackendConfiguration broken = kConfigured;
  broken.platformBaseURL = "not a url";
  EXPECT_DEATH(PlatformEndpoints{broken}, "does not parse");
  broken = kConfigured;
  broken.syncServiceURL = "https://bad host";
  EXPECT_DEATH(PlatformEndpoints{broken}, "does not parse");
}

}  // namespace
}  // namespace dz::model
