/*
 * Picks the effective slug by putting each source through the same validity check when it is read,
 * so a bad pending or stored value falls through to the next source.
 */
#include "model/tenant_slug.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "model/text_units.h"
#include "model/unicode_text.h"
#include "platform/preferences.h"

namespace dz::model {

namespace {

struct PendingSlug {
  std::mutex mutex;
  std::optional<std::string> slug;
};

// The function-local static is built on first use, thread-safely, so even code run during static
// initialisation finds the mutex ready.
PendingSlug& pending() {
  static PendingSlug state;
  return state;
}

}  // namespace

bool isValidTenantSlug(std::string_view text) {
  // Every allowed character is ASCII, so checking bytes checks the Unicode scalars too.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::optional<std::string> pendingEnrollmentSlug() {
  std::lock_guard lock(pending().mutex);
  return pending().slug;
}

void setPendingEnrollmentSlug(std::optional<std::string> slug) {
  std::lock_guard lock(pending().mutex);
  pending().slug = std::move(slug);
}

std::string tenantSlug(const platform::Preferences& preferences) {
  // Checks and returns one copy taken under the lock, so another thread clearing the pending slug
  // in between cannot affect the result.
  if (std::optional<std::string> slug = pendingEnrollmentSlug(); slug && isValidTenantSlug(*slug)) {
    return *slug;
  }
  if (std::optional<std::string> stored = preferences.getString(kTenantSlugKey);
      stored && isValidTenantSlug(*stored)) {
    return *stored;
  }
  return std::string(kDefaultTenantSlug);
}

void setTenantSlug(platform::Preferences& preferences, std::string_view text) {
  const std::string slug = lowercased(trimWhitespaceAndNewlines(text));
  if (isValidTenantSlug(slug)) preferences.set(kTenantSlugKey, slug);
}

}  // namespace dz::model
