#pragma once
// The token endpoint's requests and the reading of their replies, as pure functions: the form
// bodies of the code exchange, the refresh and the revocation, the user-info request, and the
// mapping of each reply to its result or AuthError. Safe from any thread.
//
// Reply rules: no reply → network; not an HTTP reply → network("no response"); 2xx → the decoded
// body, or decoding when it does not decode; any other status → server(status), except that a
// token request (exchange, refresh) answered 400 with {"error":"invalid_grant"} is
// sessionExpired. Statuses outside 2xx are logged (category "Auth"); bodies never are.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/url/url.hpp>

#include "services/auth/enrolled_rep.h"
#include "services/auth/token_endpoint.h"
#include "services/auth/token_transport.h"

namespace dz::services::auth {

inline constexpr std::string_view kRedirectURI = "dazoruacommerce://oauth/callback";

using FormFields = std::vector<std::pair<std::string, std::string>>;

// One name or value of a form body: every character that is not a Unicode letter, mark or digit
// (so Arabic letters stay as they are) or one of "-._~" becomes "%XX" per UTF-8 byte, upper-case
// hexadecimal; a space is "%20", never "+". Bytes that are not valid UTF-8 are escaped one by one.
std::string formEncodeComponent(std::string_view text);

// The form body: name=value pairs, each part encoded by formEncodeComponent, joined by "&".
std::string formEncode(const FormFields& fields);

// The authorisation-code grant. "device_name" is left out when the name is empty.
FormFields exchangeFields(std::string_view code, std::string_view verifier,
                          std::string_view clientId, std::string_view deviceId,
                          std::string_view deviceName);
// The refresh-token grant.
FormFields refreshFields(std::string_view refreshToken, std::string_view clientId);
// The revocation of a refresh token.
FormFields revokeFields(std::string_view refreshToken, std::string_view clientId);

// A form POST to `url`: form content type, JSON accepted, 60-second time-out.
TokenHttpRequest formRequest(const boost::urls::url& url, const FormFields& fields);
// The user-info GET with the access token as bearer token.
TokenHttpRequest userinfoRequest(const boost::urls::url& url, std::string_view accessToken);

// A token reply body; throws AuthError::decoding when it is not one.
TokenSet decodeTokenSet(std::string_view body);

// The result of a token request (exchange or refresh) from its reply; throws AuthError.
TokenSet tokenReplyResult(const std::optional<TokenHttpReply>& reply);
// The result of a revocation; throws AuthError. The body is not read.
void revokeReplyResult(const std::optional<TokenHttpReply>& reply);
// The result of a user-info request; throws AuthError.
IdentityClaims userinfoReplyResult(const std::optional<TokenHttpReply>& reply);

}  // namespace dz::services::auth
