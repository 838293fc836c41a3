/*
 * Turns the JSON answer to an upload into one line per readable result, from which the edit-window
 * rejections can then be picked.
 */
#include "services/connector/op_results.h"

#include <nlohmann/json.hpp>

namespace dz::services::connector {

namespace {

std::optional<std::string> stringAt(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::vector<OpResultLine>> parseOpResults(std::string_view body) {
  // Without exceptions, malformed text gives a discarded value, which is not an object, so the
  // next check turns it into nullopt.
  const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return std::nullopt;
  const auto results = answer.find("results");
  if (results == answer.end() || !results->is_array()) return std::nullopt;

  std::vector<OpResultLine> lines;
  for (const auto& element : *results) {
    if (!element.is_object()) continue;
    auto opId = stringAt(element, "op_id");
    auto status = stringAt(element, "status");
    if (!opId || !status) continue;
    auto reason = stringAt(element, "reason");
    // A fallback is tried only when no string was found: a reason of 7 gives way to "error", but
    // an empty string is kept.
    if (!reason) reason = stringAt(element, "error");
    if (!reason) reason = stringAt(element, "message");
    lines.push_back({std::move(*opId), std::move(*status), reason.value_or("")});
  }
  return lines;
}

std::vector<std::string> editWindowClosedOps(const std::vector<OpResultLine>& results) {
  std::vector<std::string> opIds;
  for (const auto& result : results) {
    if (result.editWindowClosed()) opIds.push_back(result.opId);
  }
  return opIds;
}

}  // namespace dz::services::connector
