/*
 * Turns an ID token into identity claims and those claims into a roster entry, then moves such
 * entries to and from JSON. The token's payload yields a subject and optional names; the subject
 * becomes the rep's id and also fixes its hue. Unusable tokens give an empty result, while
 * malformed roster JSON throws. No state is kept between calls.
 */
#include "services/auth/enrolled_rep.h"

#include <cstdint>

#include "model/base64.h"
#include "model/unicode_text.h"

namespace dz::services::auth {
namespace {

// Both defaults are stored in new entries and compared again in detailLine, so after a change
// here, entries stored earlier would start showing the old text.
constexpr std::string_view kRole = "مندوب";
constexpr std::string_view kNoRoute = "—";

// A claim of the wrong type counts as absent, so a numeric name does not reject the token.
std::optional<std::string> stringClaim(const nlohmann::json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The number under `key`; the coder would also turn true and false into numbers.
double numberField(const nlohmann::json& json, const char* key) {
  const auto& value = json.at(key);
  if (!value.is_number()) {
    throw nlohmann::json::type_error::create(
        302, std::string("type must be number, but is ") + value.type_name(), &value);
  }
  return value.get<double>();
}

}  // namespace

std::optional<IdentityClaims> idTokenClaims(std::string_view idToken) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= idToken.size()) {
    const std::size_t dot = idToken.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? idToken.size() : dot;
    // Empty pieces are dropped: "a..b" gives "a" and "b", and a trailing dot adds nothing.
    if (end > start) pieces.push_back(idToken.substr(start, end - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (pieces.size() < 2) return std::nullopt;
  const auto bytes = model::base64UrlDecode(pieces[1]);
  if (!bytes) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
  // catches.
  const auto payload = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return std::nullopt;
  auto sub = stringClaim(payload, "sub");
  if (!sub || sub->empty()) return std::nullopt;
  return IdentityClaims{std::move(*sub), stringClaim(payload, "name"),
                        stringClaim(payload, "preferred_username")};
}

std::optional<std::string> EnrolledRep::detailLine() const {
  std::string line;
  for (const std::string* part : {&role, &route}) {
    // Defaults carry no information: role "Lead" with the default route gives "Lead", with route
    // "R4" "Lead · R4", and a freshly made rep gives nullopt.
    if (part->empty() || *part == kRole || *part == kNoRoute) continue;
    if (!line.empty()) line += " · ";
    line += *part;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

double repHue(std::string_view subject) {
  if (subject.empty()) return 43;
  std::uint64_t hash = 1469598103934665603ULL;
  for (const unsigned char byte : subject) {
    // Unsigned overflow wraps, so a subject gets the same hue each time, from 0 to 359.
    hash = (hash ^ byte) * 1099511628211ULL;
  }
  return static_cast<double>(hash % 360);
}

EnrolledRep makeEnrolledRep(std::string_view subject, const std::optional<std::string>& name,
                            const std::optional<std::string>& preferredUsername) {
  std::string displayName = model::trimWhitespaceAndNewlines(name.value_or(""));
  if (displayName.empty()) displayName = model::trimWhitespaceAndNewlines(preferredUsername.value_or(""));
  if (displayName.empty()) {
    std::string compact;
    for (const char ch : subject) {
      if (ch != '-') compact.push_back(ch);
    }
    // Subject "ab-cd-1234-56" contributes "abcd1234" after the role.
    displayName = std::string(kRole) + " " + model::leadingGraphemes(compact, 8);
  }
  EnrolledRep rep;
  rep.id = std::string(subject);
  // Must be taken before displayName is moved from on the next line.
  rep.initial = displayName.empty() ? "?" : model::leadingGraphemes(displayName, 1);
  rep.name = std::move(displayName);
  rep.role = std::string(kRole);
  rep.route = std::string(kNoRoute);
  rep.l = 0.54;
  rep.c = 0.1;
  rep.h = repHue(subject);
  return rep;
}

void to_json(nlohmann::ordered_json& json, const EnrolledRep& rep) {
  json = nlohmann::ordered_json{{"id", rep.id},           {"name", rep.name},
                                {"role", rep.role},       {"route", rep.route},
                                {"initial", rep.initial}, {"l", rep.l},
                                {"c", rep.c},             {"h", rep.h}};
}

// A throw midway leaves earlier fields already overwritten, so use rep only after a normal return.
void from_json(const nlohmann::json& json, EnrolledRep& rep) {
  // at() throws for a missing key, get<std::string>() for a value that is not a string.
  rep.id = json.at("id").get<std::string>();
  rep.name = json.at("name").get<std::string>();
  rep.role = json.at("role").get<std::string>();
  rep.route = json.at("route").get<std::string>();
  rep.initial = json.at("initial").get<std::string>();
  rep.l = numberField(json, "l");
  rep.c = numberField(json, "c");
  rep.h = numberField(json, "h");
}

}  // namespace dz::services::auth
