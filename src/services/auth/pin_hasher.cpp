/*
 * Makes and checks salted PIN records and converts them to and from JSON. hashPin and verifyPin
 * share deriveKey, so a check repeats the derivation with the salt and count stored in the record
 * and compares the result with the stored hash. A failed derivation is an exception when making a
 * record but a plain false when checking one.
 */
#include "services/auth/pin_hasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>
#include <optional>
#include <stdexcept>

#include "model/base64.h"
#include "model/identifiers.h"

namespace dz::services::auth {
namespace {

// Used for new records only; a check takes whatever salt length the record holds.
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;

// PBKDF2-HMAC-SHA256, 32 bytes; nullopt when the derivation fails (OpenSSL refuses a count
// of 0, and a count past INT_MAX cannot be passed to it).
std::optional<std::vector<std::uint8_t>> deriveKey(std::string_view pin,
                                                   const std::vector<std::uint8_t>& salt,
                                                   std::uint32_t iterations) {
  // OpenSSL takes the count as an int, so anything above 2147483647 would not survive the cast
  // below.
  if (iterations == 0 ||
      iterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> key(kKeySize);
  if (PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations),
                        EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1) {
    return std::nullopt;
  }
  return key;
}

std::vector<std::uint8_t> decodeBase64Field(const nlohmann::json& json, const char* key) {
  const auto bytes = model::base64Decode(json.at(key).get<std::string>());
  if (!bytes) {
    throw nlohmann::json::other_error::create(
        501, std::string("\"") + key + "\" is not Base64", &json);
  }
  return *bytes;
}

}  // namespace

PinHasher::Stored PinHasher::hashPin(std::string_view pin, std::uint32_t iterations) {
  Stored record;
  record.salt.resize(kSaltSize);
  model::fillRandomBytes(record.salt);
  record.iterations = iterations;
  auto key = deriveKey(pin, record.salt, iterations);
  if (!key) throw std::invalid_argument("PIN key derivation needs at least one iteration");
  record.hash = std::move(*key);
  return record;
}

bool PinHasher::verifyPin(std::string_view pin, const Stored& record) {
  const auto key = deriveKey(pin, record.salt, record.iterations);
  if (!key) return false;
  return constantTimeEquals(*key, record.hash);
}

bool PinHasher::constantTimeEquals(const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  // data() of an empty vector may be null, so the comparison is skipped. verifyPin cannot get here
  // with an empty hash: its derived key has 32 bytes, and the length test has already failed.
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void to_json(nlohmann::ordered_json& json, const PinHasher::Stored& record) {
  json = nlohmann::ordered_json::object();
  json["salt"] = model::base64Encode(record.salt);
  json["iterations"] = record.iterations;
  json["hash"] = model::base64Encode(record.hash);
}

void from_json(const nlohmann::json& json, PinHasher::Stored& record) {
  const auto& iterations = json.at("iterations");
  // A whole number from 0 to 2^32 - 1 (written as 120000 or 120000.0); a negative, fractional
  // or larger value is refused.
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  std::optional<std::uint32_t> count;
  // The parser stores -1 as a signed integer, so it matches neither branch and count stays empty.
  // kMax is exact as a double, so 4294967295 passes and 4294967296 does not.
  if (iterations.is_number_unsigned() && iterations.get<std::uint64_t>() <= kMax) {
    count = static_cast<std::uint32_t>(iterations.get<std::uint64_t>());
  } else if (iterations.is_number_float()) {
    const double value = iterations.get<double>();
    // The range is tested before the cast, since converting a double that does not fit the integer
    // type is undefined. The round trip then finds fractions: 1.5 becomes 1 and no longer equals
    // itself, while 120000.0 does.
    if (value >= 0 && value <= kMax && value == static_cast<double>(static_cast<std::uint64_t>(value))) {
      count = static_cast<std::uint32_t>(value);
    }
  }
  if (!count) {
    throw nlohmann::json::type_error::create(
        302, "\"iterations\" is not an unsigned 32-bit integer", &json);
  }
  record.salt = decodeBase64Field(json, "salt");
  record.iterations = *count;
  record.hash = decodeBase64Field(json, "hash");
}

}  // namespace dz::services::auth
