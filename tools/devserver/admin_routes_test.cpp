// The web session and the admin pages of the development server, as a browser meets them.
#include "devserver/admin_pages.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/sync/http_platform_client.h"

namespace dz::devserver {
namespace {

// A client without a cookie jar: a session reaches the server only when a test passes the Cookie
// header itself. `get` drives the executor until the answer is there, so tests read as plain
// sequential code.
struct Browser {
  DevServer& server;
  engine::TestMainExecutor main;
  engine::PlatformHttpClient http{std::make_shared<engine::http::HttpSession>()};

  engine::HttpResult get(const std::string& target, engine::http::HttpHeaders headers = {}) {
    engine::HttpRequest request;
    request.url = server.baseUrl() + target;
    request.headers = std::move(headers);
    return main.run(http.sendRequest(request));
  }
};

// The hand-over page writes `next` into a script: no text of it can end the script element or
// start markup, and the script still goes to the same path.
TEST(WebviewSessionEscape, NextCannotCloseTheScriptThatCarriesIt) {
  DevServer server;
  Browser browser{server};
  // Decoded, `next` is /admin/</script><script>alert(1)</script><!--&. It begins with the admin
  // prefix and has no "//", so it passes the path check and reaches the page's script.
  const auto answer = browser.get(
      "/auth/webview-session?next=%2Fadmin%2F%3C%2Fscript%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E"
      "%3C!--%26",
      {{"Authorization", "Bearer tok"}});
  ASSERT_EQ(answer.response.status, 200);
  const std::string& body = answer.body;
  // One script element, and nothing of `next` outside the string literal.
  EXPECT_EQ(body.find("<script>"), body.rfind("<script>")) << body;
  // find and rfind agree when there is one match, but also when there is none; the last
  // expectation, which includes the closing tag, rules the second case out.
  EXPECT_EQ(body.find("</script>"), body.rfind("</script>")) << body;
  EXPECT_EQ(body.find("<!--"), std::string::npos) << body;
  EXPECT_NE(body.find(R"(location.replace("/admin/\u003c/script\u003e\u003cscript\u003ealert(1))"
                      R"(\u003c/script\u003e\u003c!--\u0026");</script>)"),
            std::string::npos)
      << body;
}

TEST(DevServerAdminPages, TheWebSessionTurnsABearerTokenIntoACookieForThePages) {
  DevServer server;
  Browser browser{server};
  // Without a token: a page that says so, and no session.
  auto answer = browser.get("/auth/webview-session?next=%2Fadmin%2Fcommerce%2Freports");
  EXPECT_EQ(answer.response.status, 401);
  // The refusal must not hand out a session along with the 401.
  EXPECT_FALSE(answer.response.header("Set-Cookie"));
  // Only admin paths are followed.
  answer = browser.get("/auth/webview-session?next=https%3A%2F%2Felsewhere.test%2F",
                       {{"Authorization", "Bearer tok"}});
  EXPECT_EQ(answer.response.status, 400);

  answer = browser.get("/auth/webview-session?next=%2Fadmin%2Fcommerce%2Fpurchases",
                       {{"Authorization", "Bearer tok"}});
  EXPECT_EQ(answer.response.status, 200);
  EXPECT_NE(answer.body.find(R"(location.replace("/admin/commerce/purchases"))"), std::string::npos);
  const auto cookie = answer.response.header("Set-Cookie").value_or("");
  ASSERT_TRUE(cookie.starts_with("dz_web_session=")) << cookie;
  // Cut at the first ";", because a browser sends back only the name and value, not Path, HttpOnly
  // or SameSite.
  const std::string session = cookie.substr(0, cookie.find(';'));

  // The session was just granted, yet this request does not carry it, so the page stays closed.
  EXPECT_EQ(browser.get("/admin/commerce/purchases").response.status, 401);
  for (const char* page : {"/admin/commerce/purchases", "/admin/commerce/reports",
                           "/admin/commerce/settings"}) {
    // The session stands behind another cookie, so the server has to find it in the middle of the
    // header.
    answer = browser.get(page, {{"Cookie", "theme=light; " + session}});
    EXPECT_EQ(answer.response.status, 200) << page;
    EXPECT_NE(answer.body.find("dir=\"rtl\""), std::string::npos) << page;
    EXPECT_NE(answer.body.find("lang=\"ar\""), std::string::npos) << page;
  }
  // The pages that take uploads have a file input; the reports page has none.
  EXPECT_NE(browser.get("/admin/commerce/purchases", {{"Cookie", session}}).body.find("type=\"file\""),
            std::string::npos);
  // The script on every page mentions input[type=file], without quotes. Searching for the quoted
  // form finds only real inputs, so the reports page can be told from the others.
  EXPECT_EQ(browser.get("/admin/commerce/reports", {{"Cookie", session}}).body.find("type=\"file\""),
            std::string::npos);
  // A cookie that only ends with the name is not the session.
  EXPECT_EQ(browser.get("/admin/commerce/reports", {{"Cookie", "xdz_web_session=1"}}).response.status,
            401);
}

TEST(DevServerAdminPages, AnUploadIsAnsweredWithWhatArrivedAndAMalformedOneIsRefused) {
  DevServer server;
  Browser browser{server};
  const std::string boundary = "----form7MA4YWxkTrZu0gW";
  const std::string pdf = "%PDF-1.4\r\n\x00\x01 binary \r\n--not-the-boundary\r\n%%EOF";
  // Two parts in the order the page's script sends them: "page" as a plain field, then "file" with
  // a name and a type. The boundary itself starts with four dashes, so its delimiter lines start
  // with six.
  const std::string body = "--" + boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"page\"\r\n\r\n"
                           "purchases\r\n--" + boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"file\"; filename=\"scan.pdf\"\r\n"
                           "Content-Type: application/pdf\r\n\r\n" + pdf + "\r\n--" + boundary +
                           "--\r\n";
  engine::HttpRequest upload;
  upload.method = "POST";
  upload.url = server.baseUrl() + kAdminUploadPath;
  // The session endpoint is not visited first: the server accepts a session cookie with any value
  // that is not empty.
  upload.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                    {"Cookie", "dz_web_session=web-session"}};
  upload.body = body;
  auto answer = browser.main.run(browser.http.sendRequest(upload));
  ASSERT_EQ(answer.response.status, 200) << answer.body;
  const auto received = nlohmann::json::parse(answer.body);
  EXPECT_EQ(received["page"], "purchases");
  EXPECT_EQ(received["name"], "scan.pdf");
  EXPECT_EQ(received["type"], "application/pdf");
  EXPECT_EQ(received["size"], pdf.size());

  // What the recorder kept reads back into the same file.
  const auto recorded = server.recorder().matching(kAdminUploadPath);
  // Must come before the refused uploads below, which go to the same path and would add to the
  // count.
  ASSERT_EQ(recorded.size(), 1u);
  // Parses the recorded header and body with the server's own parser, so a recorder that altered
  // either would show here.
  const auto part = formPart(recorded[0].header("Content-Type").value_or(""), recorded[0].body, "file");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->bytes, pdf);

  struct Case {
    const char* what;
    std::string contentType;
    std::string body;
    engine::http::HttpHeaders extra;
    int status;
  };
  const std::string type = "multipart/form-data; boundary=" + boundary;
  // For the second case, the body ends in a line break, "--", the 23-character boundary, "--" and
  // a line break, 31 bytes. Cutting 30 leaves a lone "\r", so the file part has no delimiter
  // behind it and formPart gives up.
  const Case cases[] = {
      {"not multipart", "application/json", "{}", {}, 400},
      {"no closing delimiter", type, body.substr(0, body.size() - 30), {}, 400},
      {"no file part", type, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"page\"\r\n\r\nx\r\n--" + boundary + "--\r\n", {}, 400},
  };
  for (const Case& test : cases) {
    // Each case is signed in, so the 400 can only come from the form and not from the session
    // check. Method and URL stay those of the first upload.
    upload.headers = {{"Content-Type", test.contentType}, {"Cookie", "dz_web_session=s"}};
    upload.body = test.body;
    EXPECT_EQ(browser.main.run(browser.http.sendRequest(upload)).response.status, test.status)
        << test.what;
  }
  // Without a session or a token.
  upload.headers = {{"Content-Type", type}};
  // The well-formed body is put back, which leaves the missing session as the one reason for a
  // refusal.
  upload.body = body;
  EXPECT_EQ(browser.main.run(browser.http.sendRequest(upload)).response.status, 401);
}

}  // namespace
}  // namespace dz::devserver
