#pragma once
// Helpers for the session and sync tests of the app state: a rep enrolled straight into the
// keychain (no login page), unlocked on a harness, and the engine's sync status driven by hand.
// Test-only.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/db/darireru_database_impl.h"
#include "engine/status/shared_sync_status.h"
#include "services/auth/enrolled_rep.h"
#include "services/auth/keychain_store.h"
#include "services/auth/pin_hasher.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {

inline constexpr const char* kRepId = "rep-1";
inline constexpr const char* kPin = "1234";

// Stores a PIN record (one iteration keeps the tests fast), `refreshToken` and a roster entry.
inline void enrolDirectly(platform::Keychain& keychain, const std::string& repId,
                          const std::string& refreshToken, const std::string& pin = kPin) {
  using Item = services::auth::KeychainStore::Item;
  const services::auth::KeychainStore store(
      std::shared_ptr<platform::Keychain>(&keychain, [](platform::Keychain*) {}));
  auto bytes = [](const nlohmann::ordered_json& json) {
    const std::string text = json.dump();
    return services::auth::KeychainStore::Bytes(text.begin(), text.end());
  };
  store.set(bytes(services::auth::PinHasher::hashPin(pin, 1)), Item::pin, repId);
  store.storeRefreshToken(refreshToken, repId);
  store.set(bytes(services::auth::makeEnrolledRep(repId, "Rep " + repId, std::nullopt)),
            Item::roster, repId);
}

// Enrols kRepId with `refreshToken` and unlocks it (the state is made here when it is not yet),
// then waits for the automatic sync it starts.
inline void unlockRep(AppHarness& harness, const std::string& refreshToken = "refresh-1") {
  enrolDirectly(harness.keychain(), kRepId, refreshToken);
  harness.state().auth->reloadRoster();
  const auto outcome = harness.state().unlockRep(kRepId, kPin);
  ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(outcome.value));
  // Lets the automatic sync that a ready session starts run to its end.
  harness.waitUntil([&] { return !harness.state().autoSyncTask.has_value(); });
}

// The preference keys with the app's prefixes ("dazoruCommerce.", "derera."), in order.
inline std::vector<std::string> appPreferenceKeys(const platform::Preferences& preferences) {
  std::vector<std::string> keys;
  for (const auto& key : preferences.keys()) {
    if (key.starts_with("dazoruCommerce.") || key.starts_with("derera.")) keys.push_back(key);
  }
  return keys;
}

// The keys a wipe leaves: those resetSessionState writes back.
inline const std::vector<std::string> kKeysKeptByTheWipe = {
    "dazoruCommerce.active", "dazoruCommerce.lastSync", "dazoruCommerce.openTabs",
    "dazoruCommerce.tenant"};

// The engine's own status object of the harness's database, to play what the sync client
// would report.
inline engine::SharedSyncStatus& engineStatus(AppHarness& harness) {
  auto impl = std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(harness.store().db());
  if (!impl) throw std::logic_error("the harness database has no engine status");
  return *impl->syncStatus();
}

}  // namespace dz::state::testing
