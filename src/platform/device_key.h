#pragma once
// A device key: an elliptic-curve key pair on P-256 that stands in for the phone's hardware
// key. On this system the key is made in software and its private half is kept as bytes in
// the keychain, so it is only as safe as the keychain; it is not hardware-backed.
//
// Sealing uses ECIES as the phone's keychain does for its hardware keys: cofactor Diffie–Hellman
// between a fresh ephemeral key and the recipient key, the ANSI X9.63 key derivation with
// SHA-256 over the shared secret (the ephemeral public key as shared information) giving a
// 16-byte AES key followed by a 16-byte initialisation vector, then AES-128-GCM. A sealed box is
// the ephemeral public key (65 bytes, uncompressed), the ciphertext and the 16-byte tag.
//
// DeviceKey objects are immutable once made and may be used from several threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <openssl/types.h>

namespace dz::platform {

class DeviceKey {
 public:
  // A new random key pair; nullopt when the crypto library cannot make one.
  static std::optional<DeviceKey> generate();
  // The key pair whose private key privateKeyBytes() gave; nullopt for bytes that are not a
  // P-256 private key.
  static std::optional<DeviceKey> fromPrivateKeyBytes(std::span<const std::uint8_t> bytes);

  // The private key as DER bytes (SEC 1), for keeping in the keychain.
  std::vector<std::uint8_t> privateKeyBytes() const;
  // The public key as an uncompressed X9.63 point (65 bytes).
  std::vector<std::uint8_t> publicKeyBytes() const;

  // Opens a box that sealFor made for this key's public half; nullopt when the box is too
  // short, was made for another key or was altered.
  std::optional<std::vector<std::uint8_t>> open(std::span<const std::uint8_t> box) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit DeviceKey(EVP_PKEY* key) : key_(key, Free{}) {}
  std::shared_ptr<EVP_PKEY> key_;
};

// Seals `plaintext` for the holder of the private key of `publicKey` (an uncompressed X9.63
// P-256 point); nullopt when the point is not valid or the crypto library fails.
std::optional<std::vector<std::uint8_t>> sealFor(std::span<const std::uint8_t> publicKey,
                                                 std::span<const std::uint8_t> plaintext);

}  // namespace dz::platform
