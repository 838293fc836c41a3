/*
 * Keeps each rep's items in the platform keychain and turns keychain status failures into
 * KeychainError. The item calls map an Item to its service name and pass through to the keychain.
 * The refresh token goes through two layers: the rep's device key is fetched or made, the token is
 * sealed to its public half, and the sealed bytes are stored as an ordinary item. Loading walks
 * the same path backwards and never makes a key. The two noexcept calls, wipeAll and
 * deleteSecureEnclaveKey, swallow failures instead of reporting them.
 */
#include "services/auth/keychain_store.h"

#include <set>

#include "model/unicode_text.h"
#include "services/auth/auth_log.h"

namespace dz::services::auth {
namespace {

// The kinds wipeAll searches for accounts. A new Item also needs a case in service() and a place
// in wipeAll's own deletion list.
constexpr KeychainStore::Item kAllItems[] = {
    KeychainStore::Item::roster, KeychainStore::Item::refreshToken, KeychainStore::Item::pin,
    KeychainStore::Item::lockout};

const char* kindName(KeychainError::Kind kind) {
  switch (kind) {
    case KeychainError::Kind::unexpectedStatus: return "unexpectedStatus";
    case KeychainError::Kind::wrapFailed: return "wrapFailed";
    case KeychainError::Kind::unwrapFailed: return "unwrapFailed";
  }
  return "unknown";
}

}  // namespace

KeychainError::KeychainError(Kind kind, std::int32_t status)
    : kind_(kind), status_(status), description_(kindName(kind)) {
  // The text is built here because what() is noexcept and hands out a pointer into description_.
  // Status -25308 gives "unexpectedStatus(-25308)"; the other kinds carry status 0 and show their
  // name alone.
  if (kind_ == Kind::unexpectedStatus) description_ += "(" + std::to_string(status_) + ")";
}

std::string_view KeychainStore::service(Item item) {
  switch (item) {
    case Item::refreshToken: return "dazoru.commerce.refreshToken";
    case Item::pin: return "dazoru.commerce.pin";
    case Item::lockout: return "dazoru.commerce.lockout";
    case Item::roster: return "dazoru.commerce.roster";
  }
  return {};
}

KeychainStore::KeychainStore(std::shared_ptr<platform::Keychain> keychain)
    : keychain_(std::move(keychain)) {}

std::vector<std::string> KeychainStore::list(Item item) const {
  try {
    return keychain_->accounts(service(item));
  } catch (const platform::KeychainStatusError& error) {
    throw KeychainError::unexpectedStatus(error.status());
  }
}

std::optional<KeychainStore::Bytes> KeychainStore::get(Item item,
                                                       std::string_view account) const {
  try {
    return keychain_->get(service(item), account);
  } catch (const platform::KeychainStatusError& error) {
    keychainLog().error("get " + std::string(service(item)) +
                        " failed: " + std::to_string(error.status()));
    throw KeychainError::unexpectedStatus(error.status());
  }
}

void KeychainStore::set(const Bytes& data, Item item, std::string_view account) const {
  // One replacing write, never a delete followed by an add: a store that fails between the two
  // would lose the rep's earlier record (a lockout record above all).
  try {
    keychain_->set(service(item), account, data);
  } catch (const platform::KeychainStatusError& error) {
    keychainLog().error("set " + std::string(service(item)) +
                        " failed: " + std::to_string(error.status()));
    throw KeychainError::unexpectedStatus(error.status());
  }
}

void KeychainStore::deleteItem(Item item, std::string_view account) const {
  try {
    keychain_->remove(service(item), account);
  } catch (const platform::KeychainStatusError& error) {
    throw KeychainError::unexpectedStatus(error.status());
  }
}

std::optional<platform::DeviceKey> KeychainStore::secureEnclaveKey(std::string_view repId,
                                                                   bool create) const {
  std::optional<Bytes> stored;
  try {
    stored = keychain_->get(kDeviceKeyService, repId);
  } catch (const platform::KeychainStatusError& error) {
    throw KeychainError::unexpectedStatus(error.status());
  }
  // Only a missing key leads to creation. Stored bytes that do not parse give nullopt below even
  // when `create` is true, so a key that may still seal an existing token is not overwritten.
  if (!stored) {
    if (!create) return std::nullopt;
    return createSecureEnclaveKey(repId);
  }
  return platform::DeviceKey::fromPrivateKeyBytes(*stored);
}

// Returns a key only once its private bytes are in the keychain. A failed generation and a failed
// write end alike, in one log line and wrapFailed; the keychain's status is dropped.
platform::DeviceKey KeychainStore::createSecureEnclaveKey(std::string_view repId) const {
  auto key = platform::DeviceKey::generate();
  if (key) {
    try {
      keychain_->set(kDeviceKeyService, repId, key->privateKeyBytes());
      return std::move(*key);
    } catch (const platform::KeychainStatusError&) {
      // A key that cannot be kept is no key: the token sealed under it could never be opened.
    }
  }
  keychainLog().error("SE key create failed");
  throw KeychainError::wrapFailed();
}

void KeychainStore::storeRefreshToken(std::string_view token, std::string_view repId) const {
  const auto key = secureEnclaveKey(repId, true);
  // Reached when the stored key bytes cannot be read, since a missing key would have been created
  // or have thrown.
  if (!key) throw KeychainError::wrapFailed();
  const Bytes plaintext(token.begin(), token.end());
  // Sealing needs the public key only. The new item replaces the old one last, so a failure up to
  // here leaves the earlier token in place, still under the same key.
  const auto sealed = platform::sealFor(key->publicKeyBytes(), plaintext);
  if (!sealed) throw KeychainError::wrapFailed();
  set(*sealed, Item::refreshToken, repId);
}

std::optional<std::string> KeychainStore::loadRefreshToken(std::string_view repId) const {
  const auto sealed = get(Item::refreshToken, repId);
  if (!sealed) return std::nullopt;
  // No key is made here: a fresh one could not open a token sealed under another.
  const auto key = secureEnclaveKey(repId, false);
  if (!key) throw KeychainError::unwrapFailed();
  const auto plaintext = key->open(*sealed);
  if (!plaintext) throw KeychainError::unwrapFailed();
  return model::repairUtf8(
      std::string_view(reinterpret_cast<const char*>(plaintext->data()), plaintext->size()));
}

void KeychainStore::deleteSecureEnclaveKey(std::string_view repId) const noexcept {
  try {
    keychain_->remove(kDeviceKeyService, repId);
  } catch (const std::exception&) {
    // Best effort by contract: a key that cannot be removed stays.
  }
}

void KeychainStore::wipeAll() const noexcept {
  // Accounts are gathered from all kinds before anything is deleted, so a rep with nothing but a
  // lockout record is found too. The set folds a rep listed under several kinds into one entry.
  std::set<std::string> accounts;
  for (const Item item : kAllItems) {
    try {
      for (auto& account : list(item)) accounts.insert(std::move(account));
    } catch (const std::exception&) {
      // A kind that cannot be listed contributes no accounts.
    }
  }
  for (const auto& account : accounts) {
    for (const Item item :
         {Item::refreshToken, Item::pin, Item::lockout, Item::roster}) {
      try {
        deleteItem(item, account);
      } catch (const std::exception&) {
        // Best effort by contract: the other items and the key are still removed.
      }
    }
    // Runs even when deleting an item failed. A refreshToken item left behind can then no longer
    // be opened once its key is gone.
    deleteSecureEnclaveKey(account);
  }
}

}  // namespace dz::services::auth
