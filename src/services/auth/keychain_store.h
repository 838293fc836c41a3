#pragma once
// KeychainStore: every secret the device keeps for an enrolled rep, as items of the keychain
// filed under the rep's id: the refresh token, the PIN record, the lockout record and the roster
// entry, one item of each kind per rep. The refresh token is stored sealed under the rep's
// device key, a P-256 key pair made on the first store for that rep and kept in the keychain
// under the service "dazoru.commerce.seKeyRef" with the rep id as account. On this system the
// device key is a software key, not a hardware one (see platform/device_key.h).
//
// The store only moves bytes (the records' formats belong to PinHasher, LockoutState and
// EnrolledRep) and keeps no state of its own: every call goes to the keychain. Calls block the
// calling thread; the store may be used from any thread.
//
// Logged (category "Keychain", error level): "get <service> failed: <status>",
// "set <service> failed: <status>" and "SE key create failed". Data and rep ids never are.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_key.h"
#include "platform/keychain.h"

namespace dz::services::auth {

// The error of every failing keychain store operation. Compared by case and status.
class KeychainError : public std::exception {
 public:
  enum class Kind {
    unexpectedStatus,  // the keychain answered a failure status()
    wrapFailed,        // the device key could not be made or used to seal the token
    unwrapFailed,      // a stored token has no device key or does not open
  };

  static KeychainError unexpectedStatus(std::int32_t status) {
    return {Kind::unexpectedStatus, status};
  }
  static KeychainError wrapFailed() { return {Kind::wrapFailed, 0}; }
  static KeychainError unwrapFailed() { return {Kind::unwrapFailed, 0}; }

  Kind kind() const { return kind_; }
  std::int32_t status() const { return status_; }
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const KeychainError& a, const KeychainError& b) {
    return a.kind_ == b.kind_ && a.status_ == b.status_;
  }

 private:
  KeychainError(Kind kind, std::int32_t status);

  Kind kind_;
  std::int32_t status_;
  std::string description_;
};

class KeychainStore {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The kinds of item, each kept under its own keychain service.
  enum class Item {
    refreshToken,  // "dazoru.commerce.refreshToken": the sealed refresh token
    pin,           // "dazoru.commerce.pin": the PIN record
    lockout,       // "dazoru.commerce.lockout": the lockout record
    roster,        // "dazoru.commerce.roster": the roster entry
  };
  static std::string_view service(Item item);

  // The service of the device keys; the account of each is the rep id. The key's tag, as the
  // phone names it, is this service, a full stop and the rep id.
  static constexpr std::string_view kDeviceKeyService = "dazoru.commerce.seKeyRef";

  explicit KeychainStore(std::shared_ptr<platform::Keychain> keychain);

  // The rep ids that have an item of this kind, each once. Throws KeychainError.
  std::vector<std::string> list(Item item) const;

  // The item's bytes, or nullopt when the rep has none. Throws KeychainError (logged).
  std::optional<Bytes> get(Item item, std::string_view account) const;

  // Replaces the item with `data` in one step: on failure the earlier item stays as it was.
  // Throws KeychainError (logged).
  void set(const Bytes& data, Item item, std::string_view account) const;

  // Removes the item; an absent item is no error. Throws KeychainError.
  void deleteItem(Item item, std::string_view account) const;

  // Seals `token` under the rep's device key, making the key when the rep has none, and stores
  // it as the rep's refreshToken item. Throws KeychainError (wrapFailed or unexpectedStatus).
  void storeRefreshToken(std::string_view token, std::string_view repId) const;

  // The rep's refresh token; nullopt when the rep has no refreshToken item (the key is then not
  // looked up). Invalid UTF-8 comes back with U+FFFD in its place. Throws KeychainError
  // (unwrapFailed when the key is missing or the item does not open, or unexpectedStatus).
  std::optional<std::string> loadRefreshToken(std::string_view repId) const;

  // Removes the rep's device key; never fails.
  void deleteSecureEnclaveKey(std::string_view repId) const noexcept;

  // Removes every item of the four kinds of every rep that has one, and those reps' device
  // keys. Never fails: whatever a failing call leaves behind stays.
  void wipeAll() const noexcept;

 private:
  // The rep's device key; when it has none, a new one if `create`, else nullopt. A stored key
  // that cannot be read counts as none but is never replaced. Throws KeychainError.
  std::optional<platform::DeviceKey> secureEnclaveKey(std::string_view repId, bool create) const;
  platform::DeviceKey createSecureEnclaveKey(std::string_view repId) const;

  std::shared_ptr<platform::Keychain> keychain_;
};

}  // namespace dz::services::auth
