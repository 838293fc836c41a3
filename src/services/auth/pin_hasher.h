#pragma once
// PinHasher: the PIN record that stands for a rep's PIN (the device never keeps the PIN
// itself), and the check of a typed PIN against it. The key is PBKDF2-HMAC-SHA256 over the PIN's
// UTF-8 bytes with a random 16-byte salt; records that enrolment writes use 120000 iterations,
// and a check uses the record's own count. Pure functions; safe from any thread.
//
// JSON of the record, keys in this order: {"salt":<Base64>,"iterations":<number>,"hash":<Base64>}
// (standard Base64 with fill). Decoding needs all three keys, Base64 that decodes and an
// "iterations" from 0 to 4294967295; other keys are ignored.
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::services::auth {

struct PinHasher {
  PinHasher() = delete;

  // The iteration count of every record that enrolment writes.
  static constexpr std::uint32_t kIterations = 120000;

  struct Stored {
    std::vector<std::uint8_t> salt;
    std::uint32_t iterations = 0;
    std::vector<std::uint8_t> hash;  // the derived key, 32 bytes

    friend bool operator==(const Stored&, const Stored&) = default;
  };

  // A new record of `pin` with a fresh salt. `iterations` must be at least 1 (the key
  // derivation is undefined for 0): 0 throws std::invalid_argument.
  static Stored hashPin(std::string_view pin, std::uint32_t iterations);

  // True when `pin` is the PIN the record was made from. False, never an error, when the
  // record cannot match: an iteration count of 0, a failing key derivation, or a hash that is
  // not 32 bytes long. The comparison takes the same time whichever byte differs.
  static bool verifyPin(std::string_view pin, const Stored& record);

  // Equal lengths and equal bytes, compared without an early exit.
  static bool constantTimeEquals(const std::vector<std::uint8_t>& a,
                                 const std::vector<std::uint8_t>& b);
};

// Record <-> JSON. from_json throws nlohmann::json::exception for a record that does not decode.
void to_json(nlohmann::ordered_json& json, const PinHasher::Stored& record);
void from_json(const nlohmann::json& json, PinHasher::Stored& record);

}  // namespace dz::services::auth
