#include "services/connector/purchase_claim.h"

#include <nlohmann/json.hpp>

#include "model/base64.h"

namespace dz::services::connector {

bool canPurchaseClaim(std::string_view token) {
  const auto firstDot = token.find('.');
  if (firstDot == std::string_view::npos) return false;
  std::string_view payload = token.substr(firstDot + 1);
  if (const auto secondDot = payload.find('.'); secondDot != std::string_view::npos) {
    payload = payload.substr(0, secondDot);
  }
  const auto bytes = model::base64UrlDecode(payload);
  if (!bytes) return false;
  const auto claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!claims.is_object()) return false;
  const auto found = claims.find("can_purchase");
  return found != claims.end() && found->is_string() && found->get<std::string>() == "1";
}

}  // namespace dz::services::connector
