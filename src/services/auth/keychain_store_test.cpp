/*
 * Exercises KeychainStore over in-memory keychains, one of which can be told to fail, and once
 * over the desktop's Secret Service. Tests act through the store, then often look at or damage the
 * keychain beneath it, which shows what was really written and not just what the store reports.
 * Failures are checked twice where it matters: by the KeychainError that comes out and by the
 * lines captured from the "Keychain" log category.
 */
#include "services/auth/keychain_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log_capture.h"
#include "platform/memory_keychain.h"
#include "platform/secret/secret_service_keychain.h"
#include "testing/failing_keychain.h"
#include "testing/keyring_session.h"

namespace dz::services::auth {
namespace {

using Item = KeychainStore::Item;
using Bytes = KeychainStore::Bytes;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

using dz::testing::FailingKeychain;

// GoogleTest builds a new fixture for each test, so no items or failure settings carry over.
// keychain_ must be declared before store_, because members are initialised in that order and
// store_ is built from it.
class KeychainStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<FailingKeychain> keychain_ = std::make_shared<FailingKeychain>();
  KeychainStore store_{keychain_};
};

TEST_F(KeychainStoreTest, KeepsOneItemPerKindAndRepUnderItsService) {
  EXPECT_TRUE(store_.list(Item::pin).empty());
  EXPECT_FALSE(store_.get(Item::pin, "rep-1"));
  EXPECT_NO_THROW(store_.deleteItem(Item::pin, "rep-1"));

  // The second write to the same kind and rep must replace the first: get gives "new", and list
  // names rep-1 once.
  store_.set(bytesOf("old"), Item::pin, "rep-1");
  store_.set(bytesOf("new"), Item::pin, "rep-1");
  store_.set(bytesOf("{\"failures\":0}"), Item::lockout, "rep-1");
  store_.set(bytesOf("pin-2"), Item::pin, "rep-2");
  EXPECT_EQ(store_.get(Item::pin, "rep-1"), bytesOf("new"));
  EXPECT_EQ(store_.list(Item::pin), (std::vector<std::string>{"rep-1", "rep-2"}));
  // Reads beneath the store with the service name spelled out, so a wrong mapping in service()
  // cannot hide by being used for both writing and reading.
  EXPECT_EQ(keychain_->inner.get("dazoru.commerce.lockout", "rep-1"), bytesOf("{\"failures\":0}"));

  store_.deleteItem(Item::pin, "rep-1");
  // The repeated delete finds nothing and must still not throw, nor touch rep-2's item.
  store_.deleteItem(Item::pin, "rep-1");
  EXPECT_FALSE(store_.get(Item::pin, "rep-1"));
  EXPECT_EQ(store_.list(Item::pin), std::vector<std::string>{"rep-2"});

  EXPECT_EQ(KeychainStore::service(Item::refreshToken), "dazoru.commerce.refreshToken");
  EXPECT_EQ(KeychainStore::service(Item::pin), "dazoru.commerce.pin");
  EXPECT_EQ(KeychainStore::service(Item::lockout), "dazoru.commerce.lockout");
  EXPECT_EQ(KeychainStore::service(Item::roster), "dazoru.commerce.roster");
}

TEST_F(KeychainStoreTest, AFailedReplaceKeepsTheEarlierRecord) {
  const Bytes locked = bytesOf("{\"failures\":5,\"lockedUntil\":1700000300.5}");
  store_.set(locked, Item::lockout, "rep-1");
  // Set only after the locked record is in place. Writes to this one service now fail while reads
  // keep working, which the get below depends on.
  keychain_->failWritesTo = "dazoru.commerce.lockout";
  keychain_->status = -25299;
  platform::LogCapture log("Keychain");

  try {
    store_.set(bytesOf("{\"failures\":0}"), Item::lockout, "rep-1");
    FAIL() << "the write should fail";
  } catch (const KeychainError& error) {
    EXPECT_EQ(error, KeychainError::unexpectedStatus(-25299));
  }
  // Deleting first and then adding would have left the rep without a lock here.
  EXPECT_EQ(store_.get(Item::lockout, "rep-1"), locked);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"set dazoru.commerce.lockout failed: -25299"});
}

TEST_F(KeychainStoreTest, FailingStatusesBecomeUnexpectedStatusAndOnlyReadsAndWritesAreLogged) {
  keychain_->failAll = true;
  keychain_->status = -25308;
  platform::LogCapture log("Keychain");
  // Checks that the call throws and that kind and status both match. ADD_FAILURE records a call
  // that returns normally, and the remaining calls still run.
  const auto expectStatus = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "expected a KeychainError";
    } catch (const KeychainError& error) {
      EXPECT_EQ(error, KeychainError::unexpectedStatus(-25308));
    }
  };
  expectStatus([&] { store_.list(Item::roster); });
  expectStatus([&] { store_.get(Item::roster, "rep-1"); });
  expectStatus([&] { store_.deleteItem(Item::roster, "rep-1"); });
  // Stops at its first step, reading the sealed item, so the error is the keychain's status and
  // not unwrapFailed, and the device key is never asked for.
  expectStatus([&] { store_.loadRefreshToken("rep-1"); });
  // Four failing calls leave two lines: list and deleteItem throw without logging, while
  // loadRefreshToken logs through get.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"get dazoru.commerce.roster failed: -25308",
                                      "get dazoru.commerce.refreshToken failed: -25308"}));
  // With every list call failing, wipeAll collects no accounts and has nothing to delete; it must
  // still return quietly.
  EXPECT_NO_THROW(store_.wipeAll());
  EXPECT_NO_THROW(store_.deleteSecureEnclaveKey("rep-1"));
}

TEST_F(KeychainStoreTest, WipeAllRemovesEveryRepsItemsAndKeys) {
  store_.storeRefreshToken("token-1", "rep-1");
  for (const Item item : {Item::pin, Item::roster, Item::lockout}) {
    store_.set(bytesOf("x"), item, "rep-1");
  }
  // A rep whose only item is a lockout record, with a key left from an earlier enrolment.
  store_.storeRefreshToken("token-2", "rep-2");
  // Removes the token item but not the key, so wipeAll can find rep-2 only through the lockout
  // record written next.
  store_.deleteItem(Item::refreshToken, "rep-2");
  store_.set(bytesOf("{\"failures\":1}"), Item::lockout, "rep-2");
  keychain_->inner.set("unrelated.service", "rep-1", bytesOf("kept"));

  store_.wipeAll();
  // The second run finds no accounts and must change nothing.
  store_.wipeAll();
  // Eight entries existed before: four items and a key for rep-1, a lockout record and a key for
  // rep-2, and the unrelated one. Counting what is left also catches a forgotten device key, which
  // list cannot show.
  EXPECT_EQ(keychain_->inner.size(), 1u);
  EXPECT_TRUE(keychain_->inner.get("unrelated.service", "rep-1"));
}

TEST_F(KeychainStoreTest, RefreshTokenWrapRoundTripsAndReusesTheRepsKey) {
  const std::string token = "رمز-التحديث ✓ r/t+=";
  store_.storeRefreshToken(token, "rep-1");
  const auto key = keychain_->inner.get(KeychainStore::kDeviceKeyService, "rep-1");
  ASSERT_TRUE(key);
  const auto sealed = keychain_->inner.get("dazoru.commerce.refreshToken", "rep-1");
  ASSERT_TRUE(sealed);
  // std::search returns the end iterator when the token's bytes occur nowhere in the sealed item.
  EXPECT_EQ(std::search(sealed->begin(), sealed->end(), token.begin(), token.end()),
            sealed->end())
      << "the token must not be stored in clear";
  EXPECT_EQ(store_.loadRefreshToken("rep-1"), token);

  store_.storeRefreshToken("rotated", "rep-1");
  // Compares the raw key bytes before and after: a second store must reuse the key, not make
  // another.
  EXPECT_EQ(keychain_->inner.get(KeychainStore::kDeviceKeyService, "rep-1"), key);
  EXPECT_EQ(store_.loadRefreshToken("rep-1"), "rotated");
  EXPECT_EQ(store_.loadRefreshToken("rep-2"), std::nullopt);
  // Bytes that are not UTF-8 come back repaired, not as an error.
  store_.storeRefreshToken("ab\xff" "cd", "rep-1");
  EXPECT_EQ(store_.loadRefreshToken("rep-1"), "ab\uFFFD" "cd");
}

// The cases of a refresh token that cannot be read back, each on a fresh store.
TEST(RefreshTokenWrap, UnreadableTokensFailAsUnwrapAndMissingOnesAnswerNone) {
  struct Case {
    const char* name;
    // Alters the raw keychain after both tokens are stored. Captureless lambdas convert to this
    // plain function pointer.
    void (*damage)(platform::MemoryKeychain&);
  };
  const Case cases[] = {
      {"key removed", [](platform::MemoryKeychain& k) {
         k.remove(KeychainStore::kDeviceKeyService, "rep-1");
       }},
      {"ciphertext altered", [](platform::MemoryKeychain& k) {
         auto sealed = *k.get("dazoru.commerce.refreshToken", "rep-1");
         // Flips a single bit in the middle. open() has to refuse the whole item, not return
         // slightly altered text.
         sealed[sealed.size() / 2] ^= 0x40;
         k.set("dazoru.commerce.refreshToken", "rep-1", sealed);
       }},
      {"ciphertext cut short", [](platform::MemoryKeychain& k) {
         k.set("dazoru.commerce.refreshToken", "rep-1", {1, 2, 3});
       }},
      {"sealed for another rep's key", [](platform::MemoryKeychain& k) {
         // This item is intact and opens under rep-2's key, so the failure comes from the key
         // alone.
         k.set("dazoru.commerce.refreshToken", "rep-1",
               *k.get("dazoru.commerce.refreshToken", "rep-2"));
       }},
      {"key bytes corrupt", [](platform::MemoryKeychain& k) {
         // Here the key item exists but does not parse, so secureEnclaveKey answers nullopt and
         // the load fails as if the key were missing.
         k.set(KeychainStore::kDeviceKeyService, "rep-1", {0x30, 0x01});
       }},
  };
  for (const auto& c : cases) {
    auto keychain = std::make_shared<platform::MemoryKeychain>();
    KeychainStore store(keychain);
    store.storeRefreshToken("token-1", "rep-1");
    // Supplies the item that the "sealed for another rep's key" case copies over rep-1's.
    store.storeRefreshToken("token-2", "rep-2");
    c.damage(*keychain);
    try {
      store.loadRefreshToken("rep-1");
      ADD_FAILURE() << c.name << ": expected unwrapFailed";
    } catch (const KeychainError& error) {
      EXPECT_EQ(error, KeychainError::unwrapFailed()) << c.name;
    }
  }

  // No token item: none, even without a key.
  auto keychain = std::make_shared<platform::MemoryKeychain>();
  EXPECT_EQ(KeychainStore(keychain).loadRefreshToken("rep-1"), std::nullopt);
}

TEST(RefreshTokenWrap, AKeyThatCannotBeKeptFailsTheStore) {
  auto keychain = std::make_shared<FailingKeychain>();
  // Only writes of device keys fail, so the store gets as far as generating a key but cannot keep
  // it.
  keychain->failWritesTo = std::string(KeychainStore::kDeviceKeyService);
  KeychainStore store(keychain);
  platform::LogCapture log("Keychain");
  try {
    store.storeRefreshToken("token", "rep-1");
    FAIL() << "expected wrapFailed";
  } catch (const KeychainError& error) {
    EXPECT_EQ(error, KeychainError::wrapFailed());
  }
  EXPECT_EQ(log.messages(), std::vector<std::string>{"SE key create failed"});
  // The key step comes before sealing and writing, so no token item may appear.
  EXPECT_FALSE(keychain->inner.get("dazoru.commerce.refreshToken", "rep-1"));
}

// The same store over the desktop's Secret Service, in a private keyring.
TEST(KeychainStoreSecretService, StoresLoadsAndWipesRepSecrets) {
  // Declared first and so destroyed last, after the store and the keychain that use it.
  dz::testing::KeyringSession session;
  const std::string failure = session.start();
  // A machine where the session cannot start skips the test with the reason, and does not fail it.
  if (!failure.empty()) GTEST_SKIP() << "no Secret Service for this test: " << failure;
  auto keychain = std::make_shared<platform::SecretServiceKeychain>();

  KeychainStore store(keychain);
  store.storeRefreshToken("رمز ✓", "rep-1");
  store.set(bytesOf("{\"failures\":0}"), Item::lockout, "rep-1");
  // Writes the same item again to show that this backend also replaces: the list below must hold
  // rep-1 once.
  store.set(bytesOf("{\"failures\":2}"), Item::lockout, "rep-1");
  EXPECT_EQ(store.loadRefreshToken("rep-1"), "رمز ✓");
  EXPECT_EQ(store.get(Item::lockout, "rep-1"), bytesOf("{\"failures\":2}"));
  EXPECT_EQ(store.list(Item::lockout), std::vector<std::string>{"rep-1"});

  store.wipeAll();
  EXPECT_TRUE(store.list(Item::lockout).empty());
  EXPECT_TRUE(store.list(Item::refreshToken).empty());
  // Asked of the keychain directly, because list takes only the four item kinds and the key's
  // service is not one of them.
  EXPECT_FALSE(keychain->get(KeychainStore::kDeviceKeyService, "rep-1"));
}

}  // namespace
}  // namespace dz::services::auth
