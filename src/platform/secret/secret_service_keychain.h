#pragma once
// The keychain kept by the desktop's Secret Service (GNOME Keyring, KeePassXC and the like),
// reached through libsecret on the session bus. Items are stored in the default collection with
// the attributes "service" and "account" under the schema "dazoru.commerce.GenericPassword", so
// they can be enumerated per service. An item can be read only while its collection is unlocked;
// the store never asks the user to unlock it (a locked collection answers
// keychain_status::interactionNotAllowed).
//
// set hands the new item to the Secret Service as one replace-or-create request, so a failing
// write leaves the earlier item in place. A missing session bus or Secret Service makes every
// call fail with keychain_status::notAvailable.
//
// Safe for concurrent use: libsecret's blocking calls run on their own main context.
#include "platform/keychain.h"

namespace dz::platform {

class SecretServiceKeychain : public Keychain {
 public:
  std::vector<std::string> accounts(std::string_view service) const override;
  std::optional<std::vector<std::uint8_t>> get(std::string_view service,
                                               std::string_view account) const override;
  void set(std::string_view service, std::string_view account,
           const std::vector<std::uint8_t>& data) override;
  void remove(std::string_view service, std::string_view account) override;
};

}  // namespace dz::platform
