/*
 * Walks one in-memory keychain through storing, replacing, listing and removing items.
 */
#include "platform/memory_keychain.h"

#include <gtest/gtest.h>

namespace dz::platform {
namespace {

TEST(MemoryKeychain, KeepsOneItemPerServiceAndAccount) {
  MemoryKeychain keychain;
  EXPECT_TRUE(keychain.accounts("s").empty());
  EXPECT_FALSE(keychain.get("s", "a"));
  // Removing before anything is stored must not throw.
  keychain.remove("s", "a");
  keychain.set("s", "a", {1});
  keychain.set("s", "a", {2});
  keychain.set("s", "b", {3});
  keychain.set("t", "a", {4});
  EXPECT_EQ(keychain.get("s", "a"), std::vector<std::uint8_t>{2});
  EXPECT_EQ(keychain.accounts("s"), (std::vector<std::string>{"a", "b"}));
  keychain.remove("s", "a");
  EXPECT_FALSE(keychain.get("s", "a"));
  // Left are "b" under "s" and "a" under "t".
  EXPECT_EQ(keychain.size(), 2u);
}

}  // namespace
}  // namespace dz::platform
