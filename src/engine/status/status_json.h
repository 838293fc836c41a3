#pragma once
// Helpers shared by the decoders of the sync core's JSON: its status (this folder) and its
// instructions (engine/sync).
//
// The status JSON is strict: a required key must be present and not null, every value must have
// its JSON type, and integers must be JSON integers that fit their field. Every failure is a
// nlohmann::json::exception whose message names the key, like the errors nlohmann's own
// accessors throw, so a caller decoding a larger document sees one family of decoding errors.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dz::engine::status_json {

// Fails unless `value` is a JSON object; `what` names the value in the message.
void requireObject(const nlohmann::json& value, std::string_view what);

// The value under `key`; fails when the key is missing. A null value is returned as is (the
// typed readers below reject it).
const nlohmann::json& required(const nlohmann::json& object, std::string_view key);

// The value under `key`, or nullptr when the key is missing or its value is null.
const nlohmann::json* optional(const nlohmann::json& object, std::string_view key);

bool readBool(const nlohmann::json& value, std::string_view key);
// A JSON integer in the signed 64-bit range.
int64_t readInt64(const nlohmann::json& value, std::string_view key);
// A JSON integer in the signed 32-bit range.
int32_t readInt32(const nlohmann::json& value, std::string_view key);

}  // namespace dz::engine::status_json
