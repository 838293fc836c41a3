#include "model/tenant_slug.h"

#include <gtest/gtest.h>

#include "model/endpoints.h"
#include "platform/preferences.h"

namespace dz::model {
namespace {

class TenantSlug : public ::testing::Test {
 protected:
  void SetUp() override { setPendingEnrollmentSlug(std::nullopt); }
  void TearDown() override { setPendingEnrollmentSlug(std::nullopt); }

  platform::MemoryPreferences preferences_;
};

TEST_F(TenantSlug, Validity) {
  for (const char* slug : {"acme", "acme-2", "0", "-", "a-b-c-123"}) {
    EXPECT_TRUE(isValidTenantSlug(slug)) << slug;
  }
  for (const char* slug : {"", "Acme", "acme_2", "ac me", "acme\n", "متجر", "acm\u00E9",
                           "\u212Acme"}) {
    EXPECT_FALSE(isValidTenantSlug(slug)) << slug;
  }
}

TEST_F(TenantSlug, SetStoresTheTrimmedLowerCasedSlugOrNothing) {
  setTenantSlug(preferences_, " \tAcMe-Foods\n");
  EXPECT_EQ(preferences_.getString(kTenantSlugKey), "acme-foods");

  setTenantSlug(preferences_, "acme foods");  // a blank inside: dropped, the old slug stays
  setTenantSlug(preferences_, "");
  setTenantSlug(preferences_, "acme_foods");
  EXPECT_EQ(preferences_.getString(kTenantSlugKey), "acme-foods");

  // The Kelvin sign lower-cases to a Latin "k" and so makes a valid slug.
  setTenantSlug(preferences_, "\u212Aey");
  EXPECT_EQ(preferences_.getString(kTenantSlugKey), "key");
}

TEST_F(TenantSlug, DefaultsToTheTestOrganisation) {
  EXPECT_EQ(tenantSlug(preferences_), "test-organization");
  EXPECT_EQ(PlatformEndpoints::oauthClientId(tenantSlug(preferences_)),
            "dazoru-commerce-ios-test-organization");

  preferences_.set(kTenantSlugKey, "Not Valid");  // an invalid stored slug is skipped
  EXPECT_EQ(tenantSlug(preferences_), "test-organization");
  preferences_.set(kTenantSlugKey, 42);
  EXPECT_EQ(tenantSlug(preferences_), "test-organization");
}

TEST_F(TenantSlug, AnEnrolmentUnderWayTakesPriority) {
  setTenantSlug(preferences_, "stored-org");
  setPendingEnrollmentSlug("new-org");
  EXPECT_EQ(tenantSlug(preferences_), "new-org");
  EXPECT_EQ(preferences_.getString(kTenantSlugKey), "stored-org");

  // The enrolment failed: the pending slug is cleared and the stored one is back.
  setPendingEnrollmentSlug(std::nullopt);
  EXPECT_EQ(tenantSlug(preferences_), "stored-org");

  // An empty or invalid pending slug never wins.
  setPendingEnrollmentSlug("");
  EXPECT_EQ(tenantSlug(preferences_), "stored-org");
  setPendingEnrollmentSlug("Bad Slug");
  EXPECT_EQ(tenantSlug(preferences_), "stored-org");

  // The enrolment succeeded: the slug is stored, then the pending one cleared.
  setPendingEnrollmentSlug("new-org");
  setTenantSlug(preferences_, *pendingEnrollmentSlug());
  setPendingEnrollmentSlug(std::nullopt);
  EXPECT_EQ(tenantSlug(preferences_), "new-org");
}

}  // namespace
}  // namespace dz::model
