/*
 * Exercises the form encoding, the field lists and the mapping of replies as plain function calls,
 * with no transport involved. The reply tests run tables of replies through outcome, which turns a
 * result or an AuthError into a short text to compare. A log capture runs beside each table, so
 * the tests also pin which replies leave a log line.
 */
#include "services/auth/token_requests.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log_capture.h"
#include "services/auth/auth_error.h"

namespace dz::services::auth {
namespace {

// The result of running `call`, or the AuthError it threw.
template <typename Call>
std::string outcome(Call call) {
  // Only AuthError is caught, so an exception of another type escapes and fails the test instead
  // of passing as an outcome. The texts compared in the tables are those of what(), such as
  // "server(400)".
  try {
    call();
    return "ok";
  } catch (const AuthError& error) {
    return error.what();
  }
}

TEST(TokenEndpointForm, EncodesEverythingButLettersMarksDigitsAndFourSymbols) {
  // The dash and the emoji together take 3 + 4 UTF-8 bytes, hence seven escapes in their row. The
  // Arabic row shows that only the space between two words is escaped.
  const std::pair<const char*, const char*> cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a+b/c=d", "a%2Bb%2Fc%3Dd"},
      {"iPad of Sami", "iPad%20of%20Sami"},
      {"جهاز سامي", "جهاز%20سامي"},
      {"e\u0301\u00b2", "e\u0301\u00b2"},  // a combining mark and a superscript digit stay
      {"&?#%:@!*'()", "%26%3F%23%25%3A%40%21%2A%27%28%29"},
      {"\u2014\U0001F600", "%E2%80%94%F0%9F%98%80"},
      {"a\nb", "a%0Ab"},
      {"\xff", "%FF"},  // a byte that is not UTF-8 is escaped, never sent raw
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(formEncodeComponent(text), encoded) << text;
  }
  // Names are encoded like values, and an empty value still keeps its "=".
  EXPECT_EQ(formEncode({{"a b", "c&d"}, {"e", ""}}), "a%20b=c%26d&e=");
}

TEST(TokenEndpointForm, GrantsCarryTheirFieldsEachOnce) {
  using Fields = FormFields;
  // Sorting leaves the order of the fields open while keeping duplicates, so a field sent twice
  // would still fail the comparison.
  auto sorted = [](Fields fields) {
    std::sort(fields.begin(), fields.end());
    return fields;
  };
  EXPECT_EQ(sorted(exchangeFields("c+/=", "v", "client", "DEV-1", "جهاز سامي")),
            sorted(Fields{{"grant_type", "authorization_code"},
                          {"code", "c+/="},
                          {"code_verifier", "v"},
                          {"client_id", "client"},
                          {"redirect_uri", "dazoruacommerce://oauth/callback"},
                          {"device_id", "DEV-1"},
                          {"device_name", "جهاز سامي"}}));
  // Without a device name, six of the seven fields remain; the name is dropped rather than sent
  // empty.
  EXPECT_EQ(exchangeFields("c", "v", "client", "DEV-1", "").size(), 6u);
  EXPECT_EQ(sorted(refreshFields("r", "client")),
            sorted(Fields{{"grant_type", "refresh_token"}, {"refresh_token", "r"},
                          {"client_id", "client"}}));
  EXPECT_EQ(sorted(revokeFields("r", "client")),
            sorted(Fields{{"token", "r"}, {"token_type_hint", "refresh_token"},
                          {"client_id", "client"}}));

  const auto post = formRequest(boost::urls::url("https://api.test/oauth/token"),
                                refreshFields("a+b", "client"));
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.url.buffer(), "https://api.test/oauth/token");
  // Comes from the default in TokenHttpRequest, which formRequest leaves alone.
  EXPECT_EQ(post.timeout, std::chrono::seconds(60));
  // Here the order does matter, since the body is compared as text. The plus sign must leave as
  // %2B, because form decoders read a bare "+" as a space.
  EXPECT_EQ(post.body, "grant_type=refresh_token&refresh_token=a%2Bb&client_id=client");
  EXPECT_EQ(post.headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Content-Type", "application/x-www-form-urlencoded"},
                {"Accept", "application/json"}}));
  const auto get = userinfoRequest(boost::urls::url("https://api.test/oauth/userinfo"), "tok");
  EXPECT_EQ(get.method, "GET");
  EXPECT_TRUE(get.body.empty());
  EXPECT_EQ(get.headers, (std::vector<std::pair<std::string, std::string>>{
                             {"Authorization", "Bearer tok"}, {"Accept", "application/json"}}));
}

TEST(TokenEndpointReply, TokenRepliesMapToTokensOrErrors) {
  struct Case {
    std::optional<TokenHttpReply> reply;
    std::string expected;
  };
  // The 200 and 201 rows separate null, which counts as absent, from a wrong type, which is a
  // decoding failure. The 400 rows differ only in their body and show that nothing but the exact
  // invalid_grant code gives sessionExpired; the same body with 401 stays a server error.
  const Case cases[] = {
      {TokenHttpReply{200, R"({"access_token":"a"})"}, "ok"},
      {TokenHttpReply{201, R"({"access_token":"a","refresh_token":null,"expires_in":null})"},
       "ok"},
      {TokenHttpReply{200, R"({"refresh_token":"r"})"}, "decoding"},
      {TokenHttpReply{200, "not json"}, "decoding"},
      {TokenHttpReply{200, R"({"access_token":7})"}, "decoding"},
      {TokenHttpReply{200, R"({"access_token":"a","expires_in":"3600"})"}, "decoding"},
      {TokenHttpReply{400, R"({"error":"invalid_grant"})"}, "sessionExpired"},
      {TokenHttpReply{400, R"({"error":"Invalid_Grant"})"}, "server(400)"},
      {TokenHttpReply{400, R"({"error":"invalid_request"})"}, "server(400)"},
      {TokenHttpReply{400, "<html>bad</html>"}, "server(400)"},
      {TokenHttpReply{400, ""}, "server(400)"},
      {TokenHttpReply{401, R"({"error":"invalid_grant"})"}, "server(401)"},
      {TokenHttpReply{500, ""}, "server(500)"},
      {TokenHttpReply{302, ""}, "server(302)"},
      {std::nullopt, "network(no response)"},
  };
  // Started before the loop so that it sees the lines of every case.
  platform::LogCapture log("Auth");
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { tokenReplyResult(c.reply); }), c.expected)
        << (c.reply ? c.reply->body : "no reply");
  }
  const auto messages = log.messages();
  // All five 400 rows count, including the one that ends as sessionExpired.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "token request HTTP 400"), 5);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "token request HTTP 500"), 1);
  // Five lines for 400 and one each for 401, 500 and 302 make eight. Successful statuses add none,
  // even when their body fails to decode, and neither does the missing reply.
  EXPECT_EQ(messages.size(), 8u);

  // A fractional lifetime is kept as it is, and the unknown key "x" is ignored.
  const auto full = decodeTokenSet(
      R"({"access_token":"a","refresh_token":"r","id_token":"i","expires_in":90.5,"x":1})");
  EXPECT_EQ(full, (TokenSet{"a", "r", "i", 90.5}));
  EXPECT_EQ(decodeTokenSet(R"({"access_token":"a"})"),
            (TokenSet{"a", std::nullopt, std::nullopt, 3600}));
}

TEST(TokenEndpointReply, RevokeAndUserinfoRepliesMapToResultsOrErrors) {
  // The 204 row carries text that is not JSON and still succeeds, since the status alone decides.
  // The invalid_grant row must stay server(400), because the sessionExpired rule belongs to token
  // requests.
  const std::pair<std::optional<TokenHttpReply>, const char*> revokes[] = {
      {TokenHttpReply{200, ""}, "ok"},
      {TokenHttpReply{204, "anything at all"}, "ok"},
      {TokenHttpReply{400, R"({"error":"invalid_grant"})"}, "server(400)"},
      {TokenHttpReply{503, ""}, "server(503)"},
      {std::nullopt, "network(no response)"},
  };
  platform::LogCapture log("Auth");
  for (const auto& [reply, expected] : revokes) {
    EXPECT_EQ(outcome([&] { revokeReplyResult(reply); }), expected);
  }
  // The "[]" row is valid JSON but not an object, so it fails like a body without "sub".
  const std::pair<std::optional<TokenHttpReply>, const char*> userinfos[] = {
      {TokenHttpReply{200, R"({"sub":"u","name":"n","preferred_username":"p"})"}, "ok"},
      {TokenHttpReply{200, R"({"name":"n"})"}, "decoding"},
      {TokenHttpReply{200, "[]"}, "decoding"},
      {TokenHttpReply{401, ""}, "server(401)"},
      {std::nullopt, "network(no response)"},
  };
  for (const auto& [reply, expected] : userinfos) {
    EXPECT_EQ(outcome([&] { userinfoReplyResult(reply); }), expected);
  }
  // One capture spans both loops, so the revocation lines come first. The two undecodable 200
  // replies and the missing ones leave nothing.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"revoke request HTTP 400",
                                                      "revoke request HTTP 503",
                                                      "userinfo request HTTP 401"}));
  // Only "sub" is required; the two names stay empty when absent.
  EXPECT_EQ(userinfoReplyResult(TokenHttpReply{200, R"({"sub":"u"})"}),
            (IdentityClaims{"u", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace dz::services::auth
