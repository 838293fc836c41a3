/*
 * Renames stored preference keys from one prefix to another in a single pass, guarded by a flag
 * kept in the same store.
 */
#include "model/key_migration.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/preferences.h"

namespace dz::model {

namespace {
constexpr std::string_view kLegacyPrefix = "derera.";
constexpr std::string_view kPrefix = "dazoruCommerce.";
}  // namespace

void migrateLegacyDefaultsKeys(platform::Preferences& preferences) {
  // A missing flag counts as false.
  if (preferences.getBool(kKeyMigrationFlagKey).value_or(false)) return;
  for (const std::string& key : preferences.keys()) {
    if (!key.starts_with(kLegacyPrefix)) continue;
    const std::string newKey = std::string(kPrefix) + key.substr(kLegacyPrefix.size());
    if (!preferences.contains(newKey)) {
      if (std::optional<nlohmann::json> value = preferences.get(key)) {
        preferences.set(newKey, *value);
      }
    }
    // Removal follows the copy, and the flag comes last, so a run cut short can simply be
    // repeated.
    preferences.remove(key);
  }
  preferences.set(kKeyMigrationFlagKey, true);
}

}  // namespace dz::model
