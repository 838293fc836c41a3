/*
 * Reads one claim from a token's payload by splitting, decoding, parsing and comparing, where a
 * step that fails gives false.
 */
#include "services/connector/purchase_claim.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "model/base64.h"

namespace dz::services::connector {

bool canPurchaseClaim(std::string_view token) {
  // The payload is the second piece between full stops, empty pieces left out.
  std::vector<std::string_view> pieces;
  while (!token.empty()) {
    const auto dot = token.find('.');
    if (const auto piece = token.substr(0, dot); !piece.empty()) pieces.push_back(piece);
    if (dot == std::string_view::npos) break;
    token.remove_prefix(dot + 1);
  }
  if (pieces.size() < 2) return false;

  const auto bytes = model::base64UrlDecode(pieces[1]);
  if (!bytes) return false;
  // With exceptions off, malformed JSON yields a discarded value, which the object test below
  // rejects.
  const auto claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!claims.is_object()) return false;
  const auto found = claims.find("can_purchase");
  // The type is tested first because get<std::string>() throws on a number or a boolean.
  return found != claims.end() && found->is_string() && found->get<std::string>() == "1";
}

}  // namespace dz::services::connector
