/*
 * Runs the platform HTTP client, and the logging client wrapped around it, against a scripted
 * server. The request path chooses the status and content type of the answer, while the body is
 * the same three lines cut into small chunks, so the client has to join them again. The tests
 * check which media types are accepted, what a plain request returns and which texts are logged at
 * each level.
 */
#include "engine/sync/http_platform_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/async/test_main_executor.h"
#include "engine/sync/http_logging_client.h"
#include "testing/scripted_http_server.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using dz::testing::ScriptedHttpServer;

// Frames the data as one HTTP chunk: length in hex, CR LF, the bytes, CR LF. "abcdefg" becomes
// "7\r\nabcdefg\r\n". Empty data would produce the mark that ends the body, so pieces must not be
// empty.
std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// Answers by path: "/<status>/<content type or 'none'>" with a chunked body of three lines,
// each split across chunks in the middle of a line and of an Arabic letter.
const std::string kArabic = "\xD9\x85\xD8\xA7\xD8\xA1";  // ماء
// The expected lines without terminators; answerByPath puts the line breaks between them.
const std::vector<std::string> kLines = {
    "{\"token_expires_in\":60}", "{\"name\":\"" + kArabic + "\"}", "{\"checkpoint_complete\":{}}"};

void answerByPath(tcp::socket& socket) {
  const std::string head = ScriptedHttpServer::readRequestHead(socket);
  // Skips the space and the leading slash. In "POST /200/none HTTP/1.1" the space is at 4, so the
  // path starts at 6 and runs to the space at 14: "200/none".
  const auto pathStart = head.find(' ') + 2;
  const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  // Only the first slash separates status from type, so the slash inside "application/json" stays
  // in the type.
  const auto slash = path.find('/');
  const std::string status = path.substr(0, slash);
  std::string type = path.substr(slash + 1);
  // Spaces travel as %20 because a raw one would end the path in the parse above.
  for (std::size_t at; (at = type.find("%20")) != std::string::npos;) type.replace(at, 3, " ");
  std::string response = "HTTP/1.1 " + status + " X\r\nTransfer-Encoding: chunked\r\n";
  if (type != "none") response += "Content-Type: " + type + "\r\n";
  response += "Connection: close\r\n\r\n";
  // Mixes LF and CR LF and leaves the last line unterminated, so the reader must handle both
  // endings and a tail that only the end of the body completes.
  const std::string body = kLines[0] + "\n" + kLines[1] + "\r\n" + kLines[2];
  // Pieces of 7 bytes: lines, CR LF pairs and the two-byte letters all fall across them.
  for (std::size_t at = 0; at < body.size(); at += 7) response += chunk(body.substr(at, 7));
  // The zero-length chunk marks the end of a chunked body.
  response += "0\r\n\r\n";
  ScriptedHttpServer::writeAll(socket, response);
}

// Reads as the sync client does: a line already received without a read, else nextLine().
asio::awaitable<std::vector<std::string>> readLines(SyncLineResponse& lines) {
  std::vector<std::string> read;
  auto iterator = lines.makeIterator();
  for (;;) {
    auto line = iterator->nextReceived();
    if (!line) line = co_await iterator->nextLine();
    // Only here does an empty result mean the end; an empty one from nextReceived() just leads to
    // a read.
    if (!line) break;
    read.push_back(line->contents);
  }
  co_return read;
}

// The logging tests expect exactly these headers, in this order, and this body text, so a change
// here must be matched there.
HttpRequest post(const std::string& url) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Authorization", "Token t"}, {"Accept", "application/x-ndjson"}};
  request.body = "{\"client_id\":\"c\"}";
  return request;
}

// The media type alone decides: the 401 with the line type is accepted and the 200 with JSON is
// refused. Parameters are dropped, so "text/html; charset=utf-8" shows up in the message as
// "text/html".
TEST(SyncHttpClient, AcceptsOnlyTheLineMediaTypeWithTheExactMessage) {
  ScriptedHttpServer server(answerByPath);
  const std::string prefix = "Invalid sync lines response, (expected application/x-ndjson, got ";
  struct Case {
    std::string path;
    std::optional<std::string> message;  // nullopt: returned as a line stream
    int status;
  };
  const std::vector<Case> cases = {
      {"/200/application/x-ndjson", std::nullopt, 200},
      {"/200/application/x-ndjson;%20charset=utf-8", std::nullopt, 200},
      {"/401/application/x-ndjson", std::nullopt, 401},
      {"/200/application/json", prefix + "application/json", 200},
      {"/200/none", prefix, 200},
      {"/500/text/html;%20charset=utf-8", prefix + "text/html", 500},
  };
  TestMainExecutor main;
  PlatformHttpClient client(std::make_shared<http::HttpSession>());
  for (const auto& c : cases) {
    // Both outcomes are checked in one pass: a returned stream must belong to a case without a
    // message, a throw to a case with one.
    try {
      auto response = main.run(client.sendStreamingRequest(post(server.url(c.path))));
      EXPECT_FALSE(c.message) << c.path << " should have been refused";
      EXPECT_EQ(response.response.status, c.status) << c.path;
      EXPECT_THAT(main.run(readLines(*response.lines)), ElementsAreArray(kLines)) << c.path;
    } catch (const UnexpectedResponseError& error) {
      // An ASSERT, because the next check dereferences the optional and needs it to hold a value.
      ASSERT_TRUE(c.message) << c.path << " should have been accepted";
      EXPECT_EQ(std::string(error.what()), *c.message);
      EXPECT_EQ(error.response.status, c.status);
    }
  }
}

// Neither status nor media type is checked on this path: a 503 with text/plain comes back as a
// value, not an exception. The body is compared byte for byte, so its CR LF must survive while the
// chunk framing must be gone.
TEST(SyncHttpClient, PlainRequestReturnsAnyStatusWithTheWholeBody) {
  ScriptedHttpServer server(answerByPath);
  TestMainExecutor main;
  PlatformHttpClient client(std::make_shared<http::HttpSession>());
  const HttpResult result = main.run(client.sendRequest(post(server.url("/503/text/plain"))));
  EXPECT_EQ(result.response.status, 503);
  EXPECT_EQ(result.body, kLines[0] + "\n" + kLines[1] + "\r\n" + kLines[2]);
}

// Collects the texts a LoggingClient hands to its handler.
struct LogCapture {
  // Held while the handler appends. The tests read the texts without it, once run() has returned.
  std::mutex mutex;
  std::vector<std::string> texts;
  // The handler keeps a pointer to this object, so the capture must stay in place and outlive the
  // client that logs into it.
  SyncRequestLoggerConfiguration at(SyncRequestLogLevel level) {
    return {level, [this](const std::string& text) {
              std::lock_guard lock(mutex);
              texts.push_back(text);
            }};
  }
};

// Builds the expected log for each level from three switches. At the headers level, for example,
// that is the start, two request headers, "sending request" and the response code, with three
// response headers counted separately.
TEST(SyncHttpLoggingClient, LogsWhatEachLevelAsksFor) {
  ScriptedHttpServer server(answerByPath);
  const std::string url = server.url("/200/application/x-ndjson");
  const std::string start = "Starting request to POST " + url;
  const std::string response = "Got response code 200 on " + url;
  const std::vector<std::string> requestHeaders = {"with header Authorization: Token t",
                                                   "with header Accept: application/x-ndjson"};
  const std::string body = "with body: {\"client_id\":\"c\"}";
  const std::vector<std::string> lines = {"Response line: " + kLines[0],
                                          "Response line: " + kLines[1],
                                          "Response line: " + kLines[2], "End of response"};
  // Response headers are counted, not compared in sequence, so their order does not matter. rfind
  // from position 0 can match only at the start of the text.
  auto responseHeaders = [](const std::vector<std::string>& texts) {
    return std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.rfind("with header Transfer-Encoding", 0) == 0 ||
             text.rfind("with header Content-Type", 0) == 0 ||
             text.rfind("with header Connection", 0) == 0;
    });
  };

  TestMainExecutor main;
  auto inner = std::make_shared<PlatformHttpClient>(std::make_shared<http::HttpSession>());
  for (auto level :
       {SyncRequestLogLevel::all, SyncRequestLogLevel::headers, SyncRequestLogLevel::body,
        SyncRequestLogLevel::info, SyncRequestLogLevel::none}) {
    // Declared before the client, and therefore destroyed after it.
    LogCapture capture;
    auto client = std::make_shared<LoggingClient>(inner, capture.at(level));
    auto streamed = main.run(client->sendStreamingRequest(post(url)));
    // Read to the end before comparing, since the expected texts with bodies on finish with "End
    // of response".
    main.run(readLines(*streamed.lines));
    const auto& t = capture.texts;
    std::vector<std::string> expected;
    const bool info = level != SyncRequestLogLevel::none;
    const bool headers = level == SyncRequestLogLevel::all || level == SyncRequestLogLevel::headers;
    const bool bodies = level == SyncRequestLogLevel::all || level == SyncRequestLogLevel::body;
    if (info) expected.push_back(start);
    if (headers) expected.insert(expected.end(), requestHeaders.begin(), requestHeaders.end());
    if (bodies) expected.push_back(body);
    // The order of these pushes matters, because the final comparison goes position by position.
    if (info) expected.push_back("sending request");
    if (info) expected.push_back(response);
    std::vector<std::string> withoutResponseHeaders;
    for (const auto& text : t) {
      if (text.rfind("with header Transfer-Encoding", 0) != 0 &&
          text.rfind("with header Content-Type", 0) != 0 &&
          text.rfind("with header Connection", 0) != 0) {
        withoutResponseHeaders.push_back(text);
      }
    }
    if (bodies) expected.insert(expected.end(), lines.begin(), lines.end());
    EXPECT_THAT(withoutResponseHeaders, ElementsAreArray(expected)) << static_cast<int>(level);
    // For this path answerByPath sends exactly three headers: Transfer-Encoding, Content-Type and
    // Connection.
    EXPECT_EQ(responseHeaders(t), headers ? 3 : 0) << static_cast<int>(level);
  }
}

TEST(SyncHttpLoggingClient, LogsThePlainResponseBodyAndErrorsAndRethrows) {
  ScriptedHttpServer server(answerByPath);
  TestMainExecutor main;
  auto inner = std::make_shared<PlatformHttpClient>(std::make_shared<http::HttpSession>());

  LogCapture plain;
  // The method is left at its default, which the expected text shows as GET.
  HttpRequest get;
  get.url = server.url("/200/text/plain");
  // The logging client is a temporary that lives until this whole statement ends, so it is still
  // there while run() drives the request.
  main.run(std::make_shared<LoggingClient>(inner, plain.at(SyncRequestLogLevel::body))
               ->sendRequest(get));
  // The plain body is logged as one text with its line breaks inside, not line by line.
  EXPECT_THAT(plain.texts,
              ElementsAre("Starting request to GET " + get.url, "sending request",
                          "Got response code 200 on " + get.url,
                          "  Response: " + kLines[0] + "\n" + kLines[1] + "\r\n" + kLines[2]));

  LogCapture failed;
  auto client = std::make_shared<LoggingClient>(inner, failed.at(SyncRequestLogLevel::info));
  const std::string url = server.url("/200/application/json");
  EXPECT_THROW(main.run(client->sendStreamingRequest(post(url))), UnexpectedResponseError);
  // No response code is expected, because the inner client throws before it returns a response.
  EXPECT_THAT(failed.texts,
              ElementsAre("Starting request to POST " + url, "sending request",
                          "Error: Invalid sync lines response, (expected application/x-ndjson, "
                          "got application/json"));
}

}  // namespace
}  // namespace dz::engine
