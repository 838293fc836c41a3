#pragma once
// The keychain: a store of small secret items on this device, each filed under a service and an
// account, standing in for the phone's keychain of generic-password items. It holds at most one
// item per service and account, and it can enumerate the accounts of a service.
//
// Failures carry a keychain status code (KeychainStatusError) so that callers can tell an
// unavailable or locked store from other failures. An absent item is never a failure.
//
// Implementations are safe for concurrent use from several threads. Calls block the calling
// thread for as long as the store takes.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dz::platform {

// Status codes, with the values the phone's keychain uses for the same conditions.
namespace keychain_status {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t itemNotFound = -25300;
// The store cannot be reached (no Secret Service on the session bus, for instance).
inline constexpr std::int32_t notAvailable = -25291;
// The store is locked and would have to ask the user.
inline constexpr std::int32_t interactionNotAllowed = -25308;
// Any other failure of the store.
inline constexpr std::int32_t ioError = -36;
}  // namespace keychain_status

// A failed keychain call, with its status code.
class KeychainStatusError : public std::runtime_error {
 public:
  KeychainStatusError(std::int32_t status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  std::int32_t status() const { return status_; }

 private:
  std::int32_t status_;
};

class Keychain {
 public:
  virtual ~Keychain() = default;

  // The accounts of every item of `service`, each once; empty when there are none.
  // Throws KeychainStatusError.
  virtual std::vector<std::string> accounts(std::string_view service) const = 0;

  // The item's bytes, or nullopt when there is no such item. Throws KeychainStatusError.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view service,
                                                       std::string_view account) const = 0;

  // Stores `data` as the item, replacing any earlier item in one step: when it fails, the
  // earlier item is still there unchanged. Throws KeychainStatusError.
  virtual void set(std::string_view service, std::string_view account,
                   const std::vector<std::uint8_t>& data) = 0;

  // Removes the item; removing an absent item succeeds. Throws KeychainStatusError.
  virtual void remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace dz::platform
