// The platform's OAuth 2 server, for running the app on one machine and for end-to-end tests:
//   GET  /oauth/authorize  a small login form for the seeded reps (PKCE with S256 required)
//   POST /oauth/authorize  the form's answer: redirects to the callback with code and state
//   POST /oauth/token      authorization_code (the S256 check) and refresh_token (rotation);
//                          an unknown, used or revoked code or refresh token is invalid_grant
//   POST /oauth/revoke     revokes a refresh token with its family (200 whether or not it was
//                          known)
//   GET  /oauth/userinfo   who a bearer access token belongs to
// A sign-in starts a token family: its refresh tokens, each replaced by the next at a refresh,
// and the access tokens issued with them (valid for the server's accessTokenLifetime). A spent
// refresh token presented again means it was stolen or replayed: the whole family is revoked,
// as is the family of a revoked refresh token; the server then refuses its access tokens too.
// Codes and tokens are kept in the server's grant store, in its database file, so that a server
// started again on the same file still knows them.
#include <boost/url/params_view.hpp>
#include <boost/url/url.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"
#include "model/base64.h"
#include "services/auth/pkce.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

struct SeededRep {
  std::string sub;
  std::optional<std::string> name;
  std::string preferredUsername;
};

// The reps who can sign in.
const std::vector<SeededRep>& seededReps() {
  static const std::vector<SeededRep> reps = {
      {"5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d", "سامي الحداد", "sami"},
      {"8b7e6d5c-4a3b-4c2d-8e1f-0a9b8c7d6e5f", "ليلى منصور", "layla"},
      {"2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f", std::nullopt, "omar"},
  };
  return reps;
}

const SeededRep* findRep(const std::string& sub) {
  for (const auto& rep : seededReps()) {
    if (rep.sub == sub) return &rep;
  }
  return nullptr;
}

using PendingCode = GrantStore::PendingCode;
using Grant = GrantStore::Grant;

struct OAuthState {
  DevServer* server = nullptr;
  GrantStore& grants() const { return server->grants(); }
};

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
const std::string kText = "text/plain; charset=utf-8";
const std::string kInvalidGrant = R"({"error":"invalid_grant"})";
const std::string kInvalidRequest = R"({"error":"invalid_request"})";
const std::string kUnsupportedGrant = R"({"error":"unsupported_grant_type"})";
const std::string kInvalidToken = R"({"error":"invalid_token"})";
const std::string kEmpty;

std::string newSecret() { return services::auth::makePKCEVerifier(24); }

// The fields of an application/x-www-form-urlencoded body; empty when it does not parse. Clients
// may send letters outside ASCII unescaped (the app does), so such bytes are escaped first.
std::map<std::string, std::string> formFields(const std::string& body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string query;
  for (const char ch : body) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      query += ch;
    } else {
      query += '%';
      query += kHex[byte >> 4];
      query += kHex[byte & 0x0F];
    }
  }
  std::map<std::string, std::string> fields;
  try {
    boost::urls::encoding_opts options;
    options.space_as_plus = true;
    for (const auto& param : boost::urls::params_view(query, options)) {
      fields.emplace(param.key, param.value);
    }
  } catch (const std::exception&) {
    fields.clear();
  }
  return fields;
}

std::string field(const std::map<std::string, std::string>& fields, const char* name) {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

std::string escapeHtml(const std::string& text) {
  std::string escaped;
  for (const char ch : text) {
    switch (ch) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += ch;
    }
  }
  return escaped;
}

// An unsigned id token: the app reads its claims without checking a signature.
std::string idToken(const SeededRep& rep) {
  nlohmann::json claims = {{"sub", rep.sub}, {"preferred_username", rep.preferredUsername}};
  if (rep.name) claims["name"] = *rep.name;
  return base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(claims.dump()) + "." +
         base64Url("devserver");
}

std::string tokenReply(OAuthState& state, const SeededRep& rep, const std::string& clientId,
                       const std::string& family) {
  const std::string access = newSecret();
  const std::string refresh = newSecret();
  state.server->rememberAccessToken(access, rep.sub, family);
  state.grants().putRefreshToken(refresh, Grant{rep.sub, clientId, family});
  return nlohmann::json{{"access_token", access},
                        {"token_type", "Bearer"},
                        {"expires_in", state.server->options().accessTokenLifetime.count()},
                        {"refresh_token", refresh},
                        {"id_token", idToken(rep)}}
      .dump();
}

asio::awaitable<void> authorizePage(RouteContext& context) {
  const auto query = [&](const char* name) {
    const auto found = context.query.find(name);
    return found == context.query.end() ? std::string() : found->second;
  };
  if (query("response_type") != "code" || query("code_challenge_method") != "S256" ||
      query("client_id").empty() || query("redirect_uri").empty() ||
      query("code_challenge").empty()) {
    const std::string message =
        "response_type=code, client_id, redirect_uri, code_challenge and "
        "code_challenge_method=S256 are required";
    co_return co_await context.respond(400, kText, message);
  }
  std::string page =
      "<!doctype html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<title>تسجيل الدخول</title></head><body><form method=\"post\" action=\"/oauth/authorize\">";
  for (const char* name : {"client_id", "redirect_uri", "code_challenge", "state"}) {
    page += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
            escapeHtml(query(name)) + "\">";
  }
  page += "<select name=\"rep\">";
  for (const auto& rep : seededReps()) {
    page += "<option value=\"" + escapeHtml(rep.sub) + "\">" +
            escapeHtml(rep.name.value_or(rep.preferredUsername)) + "</option>";
  }
  page += "</select> <button type=\"submit\">دخول</button></form></body></html>";
  co_await context.respond(200, kHtml, std::move(page));
}

asio::awaitable<void> authorizeAnswer(OAuthState& state, RouteContext& context) {
  const auto fields = formFields(context.request.body());
  const SeededRep* rep = findRep(field(fields, "rep"));
  const std::string redirectUri = field(fields, "redirect_uri");
  if (rep == nullptr || redirectUri.empty() || field(fields, "client_id").empty() ||
      field(fields, "code_challenge").empty()) {
    co_return co_await context.respond(400, kText, "unknown rep or missing fields");
  }
  const std::string code = newSecret();
  state.grants().putCode(code, PendingCode{rep->sub, field(fields, "client_id"), redirectUri,
                                           field(fields, "code_challenge")});
  boost::urls::url callback(redirectUri);
  callback.params().set("code", code);
  callback.params().set("state", field(fields, "state"));
  co_await context.redirect(std::string(callback.buffer()));
}

asio::awaitable<void> token(OAuthState& state, RouteContext& context) {
  const auto fields = formFields(context.request.body());
  const std::string grantType = field(fields, "grant_type");
  const std::string clientId = field(fields, "client_id");
  if (grantType == "authorization_code") {
    // A code is good for one attempt, right or wrong.
    const auto taken = state.grants().takeCode(field(fields, "code"));
    if (!taken) co_return co_await context.respondJson(400, kInvalidGrant);
    const PendingCode pending = *taken;
    if (pending.clientId != clientId || pending.redirectUri != field(fields, "redirect_uri") ||
        services::auth::makePKCEChallenge(field(fields, "code_verifier")) != pending.challenge) {
      co_return co_await context.respondJson(400, kInvalidGrant);
    }
    co_return co_await context.respondJson(
        200, tokenReply(state, *findRep(pending.sub), clientId, newSecret()));
  }
  if (grantType == "refresh_token") {
    const std::string presented = field(fields, "refresh_token");
    if (const auto spent = state.grants().spentRefreshFamily(presented)) {
      // A replay: whoever holds the family's tokens now may not be the rep.
      state.server->revokeTokenFamily(*spent);
      co_return co_await context.respondJson(400, kInvalidGrant);
    }
    const auto live = state.grants().liveRefreshToken(presented);
    if (!live || live->clientId != clientId) {
      co_return co_await context.respondJson(400, kInvalidGrant);
    }
    const Grant grant = *live;
    // Rotation: the old refresh token is spent.
    state.grants().spendRefreshToken(presented);
    co_return co_await context.respondJson(
        200, tokenReply(state, *findRep(grant.sub), clientId, grant.family));
  }
  if (grantType.empty()) co_return co_await context.respondJson(400, kInvalidRequest);
  co_await context.respondJson(400, kUnsupportedGrant);
}

asio::awaitable<void> revoke(OAuthState& state, RouteContext& context) {
  const std::string token = field(formFields(context.request.body()), "token");
  if (const auto live = state.grants().liveRefreshToken(token)) {
    state.server->revokeTokenFamily(live->family);
  } else if (const auto spent = state.grants().spentRefreshFamily(token)) {
    state.server->revokeTokenFamily(*spent);
  }
  co_await context.respond(200, kText, kEmpty);
}

asio::awaitable<void> userinfo(OAuthState& state, RouteContext& context) {
  const auto authorization = context.header("Authorization").value_or("");
  const std::string prefix = "Bearer ";
  const auto subject = authorization.rfind(prefix, 0) == 0
                           ? state.server->accessTokenSubject(authorization.substr(prefix.size()))
                           : std::nullopt;
  if (!subject) co_return co_await context.respondJson(401, kInvalidToken);
  const SeededRep& rep = *findRep(*subject);
  nlohmann::json body = {{"sub", rep.sub}, {"preferred_username", rep.preferredUsername}};
  if (rep.name) body["name"] = *rep.name;
  co_await context.respondJson(200, body.dump());
}

}  // namespace

void addOAuthRoutes(DevServer& server) {
  auto state = std::make_shared<OAuthState>();
  state->server = &server;
  auto& router = server.router();
  router.add("GET", "/oauth/authorize", [](RouteContext& context) { return authorizePage(context); });
  router.add("POST", "/oauth/authorize",
             [state](RouteContext& context) { return authorizeAnswer(*state, context); });
  router.add("POST", "/oauth/token", [state](RouteContext& context) { return token(*state, context); });
  router.add("POST", "/oauth/revoke", [state](RouteContext& context) { return revoke(*state, context); });
  router.add("GET", "/oauth/userinfo",
             [state](RouteContext& context) { return userinfo(*state, context); });
}

}  // namespace dz::devserver
