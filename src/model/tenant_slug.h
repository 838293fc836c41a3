#pragma once
// The tenant (organisation) slug: the organisation's identifier on the platform, which
// completes the OAuth client identifier. The effective slug is, in this order, the one of an
// enrolment under way, the one stored under kTenantSlugKey, or "test-organization"; a source
// holding an invalid slug is skipped.
//
// All functions are safe from any thread (the pending slug is kept under a lock; the stored
// one is as safe as the Preferences given).
#include <optional>
#include <string>
#include <string_view>

namespace dz::platform {
class Preferences;
}

namespace dz::model {

inline constexpr const char* kTenantSlugKey = "dazoruCommerce.tenantSlug";
inline constexpr std::string_view kDefaultTenantSlug = "test-organization";

// True when `text` is non-empty and made only of "a"–"z", "0"–"9" and "-".
bool isValidTenantSlug(std::string_view text);

// The slug of the enrolment under way, if any. The enrolment flow sets it (already trimmed,
// lower-cased and valid) before it starts and clears it when the enrolment ends, either way.
std::optional<std::string> pendingEnrollmentSlug();
void setPendingEnrollmentSlug(std::optional<std::string> slug);

// The effective slug: the pending one when present and valid, else the stored one when valid,
// else kDefaultTenantSlug.
std::string tenantSlug(const platform::Preferences& preferences);

// Stores `text`, trimmed of white space and line breaks and lower-cased, when the result is a
// valid slug; otherwise changes nothing.
void setTenantSlug(platform::Preferences& preferences, std::string_view text);

}  // namespace dz::model
