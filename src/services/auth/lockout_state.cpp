/*
 * Converts a lockout record to and from JSON, refusing values of the wrong type.
 */
#include "services/auth/lockout_state.h"

namespace dz::services::auth {

void to_json(nlohmann::ordered_json& json, const LockoutState& state) {
  json = nlohmann::ordered_json::object();
  json["failures"] = state.failures;
  if (state.lockedUntil) json["lockedUntil"] = *state.lockedUntil;
}

void from_json(const nlohmann::json& json, LockoutState& state) {
  const auto& failures = json.at("failures");
  // Checked by hand because get<std::int64_t>() would quietly turn 1.5 into 1.
  if (!failures.is_number_integer()) {
    throw nlohmann::json::type_error::create(302, "\"failures\" is not an integer", &json);
  }
  state.failures = failures.get<std::int64_t>();
  // Cleared first, so decoding into a used record cannot keep its old lock.
  state.lockedUntil.reset();
  if (const auto found = json.find("lockedUntil"); found != json.end() && !found->is_null()) {
    if (!found->is_number()) {
      throw nlohmann::json::type_error::create(302, "\"lockedUntil\" is not a number", &json);
    }
    state.lockedUntil = found->get<double>();
  }
}

}  // namespace dz::services::auth
