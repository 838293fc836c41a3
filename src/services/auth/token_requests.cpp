/*
 * Builds the token endpoint's requests and turns replies into values or AuthError exceptions. On
 * the way out, a field list goes through formRequest, which encodes it into the body. On the way
 * back, each reply function checks first that there is a reply, then its status, and only then
 * reads the body. The JSON helpers are shared, so absent, null and wrongly typed keys are treated
 * alike in token and user-info replies.
 */
#include "services/auth/token_requests.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "services/auth/auth_error.h"
#include "services/auth/auth_log.h"

namespace dz::services::auth {
namespace {

// Letters, marks and digits of any script stay unescaped, as the platform's form encoder does.
bool isAlphanumeric(UChar32 c) {
  // The macro gives a mask with the single bit of the character's general category, so one AND
  // tests all three groups. The number group is wider than decimal digits: a superscript two
  // counts too and stays unescaped.
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The JSON object of a body, or nullopt when the body is not one.
std::optional<nlohmann::json> jsonObject(std::string_view body) {
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value,
  // which the next line tells apart from valid JSON that is not an object, such as [].
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// A key that may be absent or null; any other type than string makes the body undecodable.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw AuthError::decoding();
  return found->get<std::string>();
}

std::string requiredString(const nlohmann::json& object, const char* key) {
  auto value = optionalString(object, key);
  if (!value) throw AuthError::decoding();
  // The text is moved out of the local optional, which is not used again.
  return std::move(*value);
}

// A reply that never arrived as HTTP.
void requireHttpReply(const std::optional<TokenHttpReply>& reply) {
  // Only an empty optional ends here. Exceptions thrown by the transport never reach these
  // functions as a reply.
  if (!reply) throw AuthError::network("no response");
}

}  // namespace

std::string formEncodeComponent(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::string encoded;
  encoded.reserve(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    // Moves i past one whole character and sets c to its code point, or to a negative value for
    // ill-formed bytes. The piece from start to i is thus copied or escaped as a unit: an em dash
    // is three bytes and becomes %E2%80%94.
    U8_NEXT(bytes, i, length, c);
    const std::string_view piece = text.substr(static_cast<std::size_t>(start),
                                               static_cast<std::size_t>(i - start));
    // The sign test must come first, since a negative c is no code point to look up.
    if (c >= 0 && (isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~')) {
      encoded += piece;
    } else {
      // Escapes every byte of the piece: no byte of a non-ASCII character, nor any ASCII
      // character outside the set above, is unreserved.
      encoded += boost::urls::encode(piece, boost::urls::unreserved_chars);
    }
  }
  return encoded;
}

std::string formEncode(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // The body is empty only before the first pair, because every pair adds at least its "=", even
    // with an empty name and value.
    if (!body.empty()) body += '&';
    body += formEncodeComponent(name);
    body += '=';
    body += formEncodeComponent(value);
  }
  return body;
}

FormFields exchangeFields(std::string_view code, std::string_view verifier,
                          std::string_view clientId, std::string_view deviceId,
                          std::string_view deviceName) {
  FormFields fields = {
      {"grant_type", "authorization_code"}, {"code", std::string(code)},
      {"code_verifier", std::string(verifier)}, {"client_id", std::string(clientId)},
      {"redirect_uri", std::string(kRedirectURI)}, {"device_id", std::string(deviceId)},
  };
  if (!deviceName.empty()) fields.emplace_back("device_name", std::string(deviceName));
  return fields;
}

FormFields refreshFields(std::string_view refreshToken, std::string_view clientId) {
  return {{"grant_type", "refresh_token"},
          {"refresh_token", std::string(refreshToken)},
          {"client_id", std::string(clientId)}};
}

FormFields revokeFields(std::string_view refreshToken, std::string_view clientId) {
  return {{"token", std::string(refreshToken)},
          {"token_type_hint", "refresh_token"},
          {"client_id", std::string(clientId)}};
}

TokenHttpRequest formRequest(const boost::urls::url& url, const FormFields& fields) {
  TokenHttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {"Accept", "application/json"}};
  // The timeout is not set here; it keeps the default of TokenHttpRequest.
  request.body = formEncode(fields);
  return request;
}

TokenHttpRequest userinfoRequest(const boost::urls::url& url, std::string_view accessToken) {
  TokenHttpRequest request;
  request.method = "GET";
  request.url = url;
  request.headers = {{"Authorization", "Bearer " + std::string(accessToken)},
                     {"Accept", "application/json"}};
  return request;
}

TokenSet decodeTokenSet(std::string_view body) {
  const auto object = jsonObject(body);
  if (!object) throw AuthError::decoding();
  TokenSet tokens;
  tokens.accessToken = requiredString(*object, "access_token");
  tokens.refreshToken = optionalString(*object, "refresh_token");
  tokens.idToken = optionalString(*object, "id_token");
  // An absent or null lifetime leaves the default of 3600 seconds in place. A number may be
  // fractional, but a quoted one such as "3600" is rejected as undecodable.
  if (const auto found = object->find("expires_in");
      found != object->end() && !found->is_null()) {
    if (!found->is_number()) throw AuthError::decoding();
    tokens.expiresIn = found->get<double>();
  }
  return tokens;
}

TokenSet tokenReplyResult(const std::optional<TokenHttpReply>& reply) {
  requireHttpReply(reply);
  if (isSuccess(reply->status)) return decodeTokenSet(reply->body);
  // Logged before the 400 case is examined, so an expired session leaves a line as well.
  tokenEndpointLog().error("token request HTTP " + std::to_string(reply->status));
  if (reply->status == 400) {
    // A body that is not a JSON object must not turn into a decoding error here: it falls through
    // to server(400). The match on the error code is exact, so "Invalid_Grant" falls through too.
    const auto object = jsonObject(reply->body);
    if (object) {
      const auto error = object->find("error");
      if (error != object->end() && error->is_string() &&
          error->get<std::string>() == "invalid_grant") {
        throw AuthError::sessionExpired();
      }
    }
  }
  throw AuthError::server(reply->status);
}

void revokeReplyResult(const std::optional<TokenHttpReply>& reply) {
  requireHttpReply(reply);
  if (isSuccess(reply->status)) return;
  tokenEndpointLog().error("revoke request HTTP " + std::to_string(reply->status));
  // Unlike a token request, a revocation answered 400 with invalid_grant stays server(400).
  throw AuthError::server(reply->status);
}

IdentityClaims userinfoReplyResult(const std::optional<TokenHttpReply>& reply) {
  requireHttpReply(reply);
  if (!isSuccess(reply->status)) {
    tokenEndpointLog().error("userinfo request HTTP " + std::to_string(reply->status));
    throw AuthError::server(reply->status);
  }
  const auto object = jsonObject(reply->body);
  if (!object) throw AuthError::decoding();
  IdentityClaims identity;
  identity.sub = requiredString(*object, "sub");
  identity.name = optionalString(*object, "name");
  identity.preferred_username = optionalString(*object, "preferred_username");
  return identity;
}

}  // namespace dz::services::auth
