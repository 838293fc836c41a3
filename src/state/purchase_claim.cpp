/*
 * Reads one permission out of a token's payload by splitting, decoding and parsing it, and answers
 * false at the first step that fails.
 */
#include "state/purchase_claim.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "model/base64.h"

namespace dz::state {

bool canPurchaseClaim(std::string_view accessToken) {
  std::vector<std::string_view> pieces;
  while (!accessToken.empty()) {
    const auto dot = accessToken.find('.');
    const auto piece = accessToken.substr(0, dot);
    // Empty pieces are dropped, so "a..b" still gives b as the second piece.
    if (!piece.empty()) pieces.push_back(piece);
    if (dot == std::string_view::npos) break;
    accessToken.remove_prefix(dot + 1);
  }
  if (pieces.size() < 2) return false;

  const auto payload = model::base64UrlDecode(pieces[1]);
  if (!payload) return false;
  const auto json = nlohmann::json::parse(payload->begin(), payload->end(), nullptr,
                                          /*allow_exceptions=*/false);
  if (!json.is_object()) return false;
  const auto claim = json.find("can_purchase");
  // The is_string() test must come first, because get_ref throws on a value of another type.
  return claim != json.end() && claim->is_string() && claim->get_ref<const std::string&>() == "1";
}

}  // namespace dz::state
