/*
 * Decodes the sync core's JSON answers into Instruction values and maps the core's log severities
 * to text and to the engine's own. The array is parsed first, then each element is converted by
 * from_json, which finds its one known key and lets decodeCase build the matching variant case.
 * Bad input leaves as a JSON library exception.
 */
#include "engine/sync/instruction.h"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/status/status_json.h"

namespace dz::engine {
namespace {

using nlohmann::json;
namespace sj = status_json;

// Searched by text when decoding and by value in toString. The text match is exact, so "debug" is
// not found.
constexpr std::array<std::pair<CoreLogSeverity, std::string_view>, 3> kSeverities = {{
    {CoreLogSeverity::debug, "DEBUG"},
    {CoreLogSeverity::info, "INFO"},
    {CoreLogSeverity::warning, "WARNING"},
}};

// Keep in step with decodeCase: a key added only here would fall through to its last return and be
// decoded as CloseSyncStream.
constexpr std::array<std::string_view, 7> kInstructionKeys = {
    "LogLine",          "UpdateSyncStatus", "EstablishSyncStream", "FetchCredentials",
    "CloseSyncStream",  "FlushFileSystem",  "DidCompleteSync"};

// Checks the type itself so that the error names the key: a number gives "'line' must be a string,
// but is number".
std::string readText(const json& value, std::string_view key) {
  if (!value.is_string()) {
    throw json::type_error::create(
        302, "'" + std::string(key) + "' must be a string, but is " + value.type_name(), &value);
  }
  return value.get<std::string>();
}

CoreLogSeverity readSeverity(const json& value) {
  const std::string text = readText(value, "severity");
  for (const auto& [severity, name] : kSeverities) {
    if (name == text) return severity;
  }
  throw json::other_error::create(
      501, "Cannot initialize CoreLogSeverity from invalid String value " + text, &value);
}

Instruction::Case decodeCase(std::string_view key, const json& value) {
  // These two return before the object check, which is why their value may be anything, null
  // included.
  if (key == "FlushFileSystem") return Instruction::FlushFileSystem{};
  if (key == "DidCompleteSync") return Instruction::DidCompleteSync{};
  sj::requireObject(value, key);
  if (key == "LogLine") {
    // Braced initialisers are evaluated left to right, so with both fields bad the severity error
    // is the one reported.
    return Instruction::LogLine{readSeverity(sj::required(value, "severity")),
                                readText(sj::required(value, "line"), "line")};
  }
  if (key == "UpdateSyncStatus") {
    return Instruction::UpdateSyncStatus{sj::required(value, "status").get<CoreDownloadSyncStatus>()};
  }
  if (key == "EstablishSyncStream") {
    const json& request = sj::required(value, "request");
    sj::requireObject(request, "request");
    return Instruction::EstablishSyncStream{request.get<JsonValue::Object>()};
  }
  if (key == "FetchCredentials") {
    return Instruction::FetchCredentials{sj::readBool(sj::required(value, "did_expire"), "did_expire")};
  }
  return Instruction::CloseSyncStream{
      sj::readBool(sj::required(value, "hide_disconnect"), "hide_disconnect")};
}

}  // namespace

std::string_view toString(CoreLogSeverity severity) {
  for (const auto& [candidate, name] : kSeverities) {
    if (candidate == severity) return name;
  }
  // Reached only for a value outside the three enumerators.
  return "DEBUG";
}

LogSeverity logSeverity(CoreLogSeverity severity) {
  switch (severity) {
    case CoreLogSeverity::debug:
      return LogSeverity::debug;
    case CoreLogSeverity::info:
      return LogSeverity::info;
    case CoreLogSeverity::warning:
      return LogSeverity::warning;
  }
  return LogSeverity::debug;
}

void from_json(const json& element, Instruction& instruction) {
  sj::requireObject(element, "Instruction");
  const json::const_iterator none = element.end();
  json::const_iterator found = none;
  int count = 0;
  // Only known keys are counted: {"DidCompleteSync": {}, "other": 1} gives 1, {"extra": 1} gives
  // 0.
  for (auto entry = element.begin(); entry != element.end(); ++entry) {
    for (std::string_view key : kInstructionKeys) {
      if (entry.key() == key) {
        found = entry;
        ++count;
      }
    }
  }
  // Also protects the use of found below, which is still the end iterator when the count is 0.
  if (count != 1) {
    throw json::type_error::create(302, std::string(kInvalidInstructionKeysMessage), &element);
  }
  // Assigned only after decodeCase returns, so a throw leaves the instruction as it was.
  instruction.value = decodeCase(found.key(), found.value());
}

std::vector<Instruction> decodeInstructions(std::string_view answer) {
  const json array = json::parse(answer);
  if (!array.is_array()) {
    throw json::type_error::create(
        302, std::string("the answer must be an array, but is ") + array.type_name(), &array);
  }
  std::vector<Instruction> instructions;
  instructions.reserve(array.size());
  for (const json& element : array) instructions.push_back(element.get<Instruction>());
  return instructions;
}

}  // namespace dz::engine
