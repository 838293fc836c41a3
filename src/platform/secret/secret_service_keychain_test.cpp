/*
 * Runs the keychain against a real Secret Service in a session started for the test. One test
 * takes items through their whole life in sequence, so each check depends on the writes and
 * removals before it.
 */
#include "platform/secret/secret_service_keychain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/keyring_session.h"

namespace dz::platform {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Each test process gets its own session bus and keyring.
class SecretServiceKeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string failure = session_.start();
    // A skip in SetUp also keeps the test body from running, so a machine without the service
    // reports a skip, not a failure.
    if (!failure.empty()) GTEST_SKIP() << "no Secret Service for this test: " << failure;
  }

  dz::testing::KeyringSession session_;
  SecretServiceKeychain keychain_;
};

TEST_F(SecretServiceKeychainTest, StoresReplacesListsAndRemovesItems) {
  const std::string service = "dazoru.commerce.pin";
  EXPECT_TRUE(keychain_.accounts(service).empty());
  EXPECT_FALSE(keychain_.get(service, "rep-1"));
  EXPECT_NO_THROW(keychain_.remove(service, "rep-1"));

  // Binary data with zero bytes and non-ASCII text survive unchanged.
  const std::vector<std::uint8_t> binary = {0x00, 0xff, 0x10, 0x00, 0x80};
  keychain_.set(service, "rep-1", binary);
  keychain_.set(service, "مندوب-2", bytesOf("{\"failures\":0}"));
  // The same account under a second service must neither show in the first one's list nor go when
  // rep-1 is removed there.
  keychain_.set("dazoru.commerce.roster", "rep-1", bytesOf("roster"));
  EXPECT_EQ(keychain_.get(service, "rep-1"), binary);

  keychain_.set(service, "rep-1", bytesOf("new"));
  EXPECT_EQ(keychain_.get(service, "rep-1"), bytesOf("new"));
  auto accounts = keychain_.accounts(service);
  // Sorted because accounts promises no order.
  std::sort(accounts.begin(), accounts.end());
  EXPECT_EQ(accounts, (std::vector<std::string>{"rep-1", "مندوب-2"}));

  keychain_.remove(service, "rep-1");
  EXPECT_FALSE(keychain_.get(service, "rep-1"));
  EXPECT_EQ(keychain_.get("dazoru.commerce.roster", "rep-1"), bytesOf("roster"));
  EXPECT_EQ(keychain_.accounts(service), std::vector<std::string>{"مندوب-2"});
  // An empty secret must read back as present, unlike the removed rep-1.
  keychain_.set(service, "empty", {});
  EXPECT_EQ(keychain_.get(service, "empty"), std::vector<std::uint8_t>{});
}

}  // namespace
}  // namespace dz::platform
