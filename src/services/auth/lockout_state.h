#pragma once
// LockoutState: the record of a rep's wrong PINs in a row and of the time before which no PIN of
// the rep is checked. The policy that fills it belongs to unlock; this is the record and its
// JSON: {"failures":<integer>} plus "lockedUntil":<seconds since 1970, with fraction> only when
// a lock is set. Decoding needs "failures"; a "lockedUntil" that is absent or null means none.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace dz::services::auth {

struct LockoutState {
  std::int64_t failures = 0;
  std::optional<double> lockedUntil;  // Unix time in seconds

  friend bool operator==(const LockoutState&, const LockoutState&) = default;
};

void to_json(nlohmann::ordered_json& json, const LockoutState& state);
// Throws nlohmann::json::exception for a record that does not decode.
void from_json(const nlohmann::json& json, LockoutState& state);

}  // namespace dz::services::auth
