/*
 * Makes, stores and reloads P-256 key pairs and seals or opens boxes for them through OpenSSL's
 * EVP interface. sealFor and DeviceKey::open run the same chain, sharedSecret, then keyAndIv, then
 * aesGcm, each starting from the private key it has and the other side's public point. Both ends
 * therefore reach the same AES key and IV without either being stored in the box. A failing step
 * ends the chain with nullopt, and the owning pointers release what was made so far.
 */
#include "platform/device_key.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/x509.h>

#include <array>
#include <string>

namespace dz::platform {
namespace {

// One format byte, 0x04, followed by the 32-byte X and Y coordinates: 1 + 32 + 32.
constexpr std::size_t kPointSize = 65;
constexpr std::size_t kAesKeySize = 16;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kTagSize = 16;
constexpr char kCurve[] = "prime256v1";

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct KdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

using Bytes = std::vector<std::uint8_t>;

// The key type alone is not enough, because EC keys on other curves share it; the group name
// settles which curve this is.
bool isP256(EVP_PKEY* key) {
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return false;
  char group[64] = {};
  std::size_t length = 0;
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                     &length) != 1) {
    return false;
  }
  return std::string(group, length) == kCurve;
}

std::optional<Bytes> publicPoint(EVP_PKEY* key) {
  Bytes point(kPointSize);
  std::size_t length = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(),
                                      &length) != 1 ||
      length != kPointSize) {
    return std::nullopt;
  }
  return point;
}

// The P-256 public key of an uncompressed point; null when the point is not on the curve.
Pkey publicKeyFromPoint(std::span<const std::uint8_t> point) {
  // A compressed point (33 bytes, starting 0x02 or 0x03) is refused here, before OpenSSL is asked.
  if (point.size() != kPointSize || point[0] != 0x04) return nullptr;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  // The parameter constructors take non-const pointers and keep them without copying, so these two
  // locals must live until EVP_PKEY_fromdata has run. The length 0 given for the curve name makes
  // OpenSSL measure the string itself.
  Bytes copy(point.begin(), point.end());
  std::string curve = kCurve;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, curve.data(), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, copy.data(), copy.size()),
      OSSL_PARAM_construct_end(),
  };
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY,
                        const_cast<OSSL_PARAM*>(params)) != 1) {
    return nullptr;
  }
  return Pkey(key);
}

// Cofactor ECDH between our private key and the peer's public key.
std::optional<Bytes> sharedSecret(EVP_PKEY* own, EVP_PKEY* peer) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
  // The derivation must be initialised before the mode and the peer can be set. P-256 has cofactor
  // 1, so cofactor mode yields the same secret as plain ECDH on this curve.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_ecdh_cofactor_mode(ctx.get(), 1) != 1 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer) != 1) {
    return std::nullopt;
  }
  std::size_t length = 0;
  // With a null buffer this call only reports the size needed; the second call writes the secret
  // and sets the length actually used.
  if (EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1) return std::nullopt;
  Bytes secret(length);
  if (EVP_PKEY_derive(ctx.get(), secret.data(), &length) != 1) return std::nullopt;
  secret.resize(length);
  return secret;
}

// The AES key and IV: X9.63 KDF with SHA-256 over the secret, the ephemeral point as info.
std::optional<Bytes> keyAndIv(Bytes secret, std::span<const std::uint8_t> ephemeralPoint) {
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_X963KDF, nullptr));
  if (!kdf) return std::nullopt;
  std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) return std::nullopt;
  std::string digest = "SHA256";
  Bytes info(ephemeralPoint.begin(), ephemeralPoint.end());
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest.data(), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), secret.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
      OSSL_PARAM_construct_end(),
  };
  // One 32-byte output holds both values: bytes 0 to 15 are the key and bytes 16 to 31 the IV,
  // which aesGcm splits at kAesKeySize. Changing the order or sizes makes existing boxes
  // impossible to open.
  Bytes out(kAesKeySize + kIvSize);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) return std::nullopt;
  OPENSSL_cleanse(secret.data(), secret.size());
  return out;
}

// AES-128-GCM with a 16-byte IV; `tag` is written when encrypting and checked when decrypting.
std::optional<Bytes> aesGcm(bool encrypt, const Bytes& keyIv, std::span<const std::uint8_t> input,
                            std::uint8_t* tag) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  // The setup takes two steps because GCM assumes a 12-byte IV: the cipher is chosen, the length
  // is set to 16, and only then are the key and IV loaded.
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize),
                          nullptr) != 1 ||
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, keyIv.data(), keyIv.data() + kAesKeySize,
                        encrypt) != 1) {
    return std::nullopt;
  }
  Bytes output(input.size() + kTagSize);
  int length = 0;
  // Empty input skips the update and leaves length at 0; the final step still makes or checks a
  // tag, so an empty text is authenticated too.
  if (!input.empty() && EVP_CipherUpdate(ctx.get(), output.data(), &length, input.data(),
                                         static_cast<int>(input.size())) != 1) {
    return std::nullopt;
  }
  std::size_t total = static_cast<std::size_t>(length);
  // The expected tag must be in place before the final call, which does the comparison.
  if (!encrypt &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) != 1) {
    return std::nullopt;
  }
  // When decrypting, this fails on a tag mismatch, and the bytes already decrypted are dropped
  // instead of returned.
  if (EVP_CipherFinal_ex(ctx.get(), output.data() + total, &length) != 1) return std::nullopt;
  total += static_cast<std::size_t>(length);
  // The tag can be read only after the final call has completed it.
  if (encrypt &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
    return std::nullopt;
  }
  output.resize(total);
  return output;
}

}  // namespace

void DeviceKey::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<DeviceKey> DeviceKey::generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kCurve);
  if (key == nullptr) return std::nullopt;
  // The DeviceKey takes ownership of the raw pointer; copies of it share the one key through the
  // shared_ptr.
  return DeviceKey(key);
}

std::optional<DeviceKey> DeviceKey::fromPrivateKeyBytes(std::span<const std::uint8_t> bytes) {
  // d2i_PrivateKey advances the pointer it is given, so it gets a separate cursor.
  const unsigned char* cursor = bytes.data();
  Pkey key(d2i_PrivateKey(EVP_PKEY_EC, nullptr, &cursor, static_cast<long>(bytes.size())));
  if (!key || !isP256(key.get())) return std::nullopt;
  return DeviceKey(key.release());
}

std::vector<std::uint8_t> DeviceKey::privateKeyBytes() const {
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_PrivateKey allocates the buffer itself, so it must be freed here;
  // the clearing variant wipes the private key first.
  const int length = i2d_PrivateKey(key_.get(), &der);
  if (length <= 0) return {};
  Bytes bytes(der, der + length);
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  return bytes;
}

std::vector<std::uint8_t> DeviceKey::publicKeyBytes() const {
  // A failure becomes an empty vector, which sealFor refuses because of its length.
  return publicPoint(key_.get()).value_or(Bytes{});
}

std::optional<std::vector<std::uint8_t>> DeviceKey::open(
    std::span<const std::uint8_t> box) const {
  // The smallest box is 81 bytes, an empty ciphertext between point and tag. This check also keeps
  // the size subtraction below from wrapping around.
  if (box.size() < kPointSize + kTagSize) return std::nullopt;
  const auto ephemeralPoint = box.first(kPointSize);
  Pkey ephemeral = publicKeyFromPoint(ephemeralPoint);
  if (!ephemeral) return std::nullopt;
  auto secret = sharedSecret(key_.get(), ephemeral.get());
  if (!secret) return std::nullopt;
  const auto keyIv = keyAndIv(std::move(*secret), ephemeralPoint);
  if (!keyIv) return std::nullopt;
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(box.end() - kTagSize, box.end(), tag.begin());
  // A 5-byte plaintext makes an 86-byte box: point at 0 to 64, ciphertext at 65 to 69, tag at 70
  // to 85.
  return aesGcm(false, *keyIv, box.subspan(kPointSize, box.size() - kPointSize - kTagSize),
                tag.data());
}

std::optional<std::vector<std::uint8_t>> sealFor(std::span<const std::uint8_t> publicKey,
                                                 std::span<const std::uint8_t> plaintext) {
  Pkey recipient = publicKeyFromPoint(publicKey);
  if (!recipient) return std::nullopt;
  Pkey ephemeral(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kCurve));
  if (!ephemeral) return std::nullopt;
  const auto ephemeralPoint = publicPoint(ephemeral.get());
  if (!ephemeralPoint) return std::nullopt;
  auto secret = sharedSecret(ephemeral.get(), recipient.get());
  if (!secret) return std::nullopt;
  // The point is fed in exactly as it is written to the box, since open derives from those bytes.
  const auto keyIv = keyAndIv(std::move(*secret), *ephemeralPoint);
  if (!keyIv) return std::nullopt;
  std::array<std::uint8_t, kTagSize> tag{};
  const auto ciphertext = aesGcm(true, *keyIv, plaintext, tag.data());
  if (!ciphertext) return std::nullopt;
  Bytes box = *ephemeralPoint;
  box.insert(box.end(), ciphertext->begin(), ciphertext->end());
  box.insert(box.end(), tag.begin(), tag.end());
  return box;
}

}  // namespace dz::platform
