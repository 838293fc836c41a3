/*
 * Exercises sealing and opening with freshly generated keys: round trips, a key reloaded from its
 * bytes, and refusal of wrong keys, altered boxes and malformed input.
 */
#include "platform/device_key.h"

#include <gtest/gtest.h>

#include <string>

namespace dz::platform {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DeviceKey, SealedBoxOpensWithTheKeyAndSurvivesKeepingTheKeyAsBytes) {
  const auto key = DeviceKey::generate();
  ASSERT_TRUE(key);
  ASSERT_EQ(key->publicKeyBytes().size(), 65u);
  const auto plaintext = bytesOf("رمز التحديث ✓ refresh");
  const auto box = sealFor(key->publicKeyBytes(), plaintext);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->size(), 65u + plaintext.size() + 16u);
  EXPECT_EQ(key->open(*box), plaintext);

  const auto reloaded = DeviceKey::fromPrivateKeyBytes(key->privateKeyBytes());
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->publicKeyBytes(), key->publicKeyBytes());
  EXPECT_EQ(reloaded->open(*box), plaintext);

  // Each seal uses a fresh ephemeral key, so the same text never seals to the same box.
  EXPECT_NE(sealFor(key->publicKeyBytes(), plaintext), box);
  // An empty text seals and opens too.
  EXPECT_EQ(key->open(*sealFor(key->publicKeyBytes(), {})), std::vector<std::uint8_t>{});
}

TEST(DeviceKey, RefusesOtherKeysAlteredBoxesAndBadInput) {
  const auto key = DeviceKey::generate();
  const auto other = DeviceKey::generate();
  ASSERT_TRUE(key && other);
  const auto box = *sealFor(key->publicKeyBytes(), bytesOf("token"));
  // The other key derives a different secret, so the refusal comes from the tag check.
  EXPECT_FALSE(other->open(box));
  // The box is 65 + 5 + 16 = 86 bytes: index 1 lies in the ephemeral point's X, 70 is the first
  // tag byte and 85 the last.
  for (std::size_t index : {std::size_t{1}, std::size_t{70}, box.size() - 1}) {
    auto altered = box;
    altered[index] ^= 0x01;
    EXPECT_FALSE(key->open(altered)) << index;
  }
  // One byte under the 81-byte minimum.
  EXPECT_FALSE(key->open(std::span(box).first(80)));
  auto notOnCurve = key->publicKeyBytes();
  // Byte 64 ends the Y coordinate; changing it while X stays the same takes the point off the
  // curve.
  notOnCurve[64] ^= 0x01;
  EXPECT_FALSE(sealFor(notOnCurve, bytesOf("token")));
  EXPECT_FALSE(DeviceKey::fromPrivateKeyBytes(bytesOf("not a key")));
}

}  // namespace
}  // namespace dz::platform
