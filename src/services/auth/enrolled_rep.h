#pragma once
// EnrolledRep: the roster entry of a rep enrolled on this device, kept as JSON in the keychain
// and shown on the login screens; and the identity claims enrolment builds it from. Pure
// functions; safe from any thread.
//
// JSON of an entry: {"id","name","role","route","initial"} as strings and {"l","c","h"} as
// numbers, written in this order. Reading needs all eight keys with these types and ignores
// other keys.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dz::services::auth {

// Who a rep is, as an id token or the user-info reply says.
struct IdentityClaims {
  std::string sub;  // the subject: the rep's id at the platform
  std::optional<std::string> name;
  std::optional<std::string> preferred_username;

  friend bool operator==(const IdentityClaims&, const IdentityClaims&) = default;
};

// The claims "sub" (a non-empty string), "name" and "preferred_username" (strings, else absent)
// of the payload of a JSON web token; nullopt when the token has fewer than two non-empty
// dot-separated parts, the payload is not Base64url of a JSON object, or "sub" is missing or
// empty. The signature and expiry are not checked: the token came straight from the token
// endpoint over TLS, and only names are taken from it.
std::optional<IdentityClaims> idTokenClaims(std::string_view idToken);

struct EnrolledRep {
  std::string id;       // the subject; also the account of all the rep's keychain items
  std::string name;     // display name
  std::string role;     // "مندوب" for every entry this system builds
  std::string route;    // "—" for every entry this system builds
  std::string initial;  // one user-perceived character for the badge
  double l = 0;         // OKLCH lightness
  double c = 0;         // OKLCH chroma
  double h = 0;         // OKLCH hue, degrees

  // The line under the name on the login screens: role and route, each kept when it is not
  // empty, "مندوب" or "—", joined by " · "; nullopt when neither is kept.
  std::optional<std::string> detailLine() const;

  friend bool operator==(const EnrolledRep&, const EnrolledRep&) = default;
};

// The entry of a newly enrolled rep. The name is the trimmed name, else the trimmed preferred
// user name, else "مندوب " and the first 8 characters of the subject without its hyphens; the
// initial is the name's first character ("?" when it is empty); the colour is lightness 0.54,
// chroma 0.1 and the subject's hue (repHue).
EnrolledRep makeEnrolledRep(std::string_view subject, const std::optional<std::string>& name,
                            const std::optional<std::string>& preferredUsername);

// The badge hue of a subject, 0 to 359: 43 for the empty subject; otherwise an FNV-1a-style
// 64-bit hash of its UTF-8 bytes (offset basis 1469598103934665603, FNV prime), modulo 360. The
// same hue is computed wherever the rep is shown, so the formula must not change.
double repHue(std::string_view subject);

void to_json(nlohmann::ordered_json& json, const EnrolledRep& rep);
// Throws nlohmann::json::exception when a key is missing or has the wrong type.
void from_json(const nlohmann::json& json, EnrolledRep& rep);

}  // namespace dz::services::auth
