#pragma once
// The one-time move of preference keys from the legacy prefix "derera." to "dazoruCommerce.".
// The application runs it on its preference store when it starts, before anything else reads
// preferences. As thread-safe as the Preferences given; run it once, before other users start.
namespace dz::platform {
class Preferences;
}

namespace dz::model {

// Set to true once the migration has run.
inline constexpr const char* kKeyMigrationFlagKey = "dazoruCommerce.keyMigrationV1";

// Unless the flag is already true: every key "derera.<name>" is copied to
// "dazoruCommerce.<name>" when that key holds no value yet (an existing value always wins), the
// legacy key is removed either way, and the flag is set. A second run does nothing.
void migrateLegacyDefaultsKeys(platform::Preferences& preferences);

}  // namespace dz::model
