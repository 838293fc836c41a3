/*
 * Checks the request builders and the opening of the stream without a network. The builder tests
 * compare URLs, headers and error texts with literal values. The stream test runs openSyncStream
 * on a TestMainExecutor against FixedClient, whose two fields choose the status and whether it
 * throws, and a flag records whether the unauthorized callback ran.
 */
#include "engine/sync/sync_stream_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;
using ::testing::ElementsAre;
using ::testing::Pair;

// ElementsAre fixes the number and order of the headers, so an added or reordered one fails here.
TEST(SyncHttpRequest, StreamRequestCarriesExactlyTheHeadersAndBody) {
  const auto request = makeSyncStreamRequest(DarireruCredentials("https://sync.example.com", "tok"),
                                             "darireru/1.14.4 Linux/6.1", "{}");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://sync.example.com/sync/stream");
  EXPECT_EQ(request.timeout, std::chrono::seconds(60));
  EXPECT_THAT(request.headers, ElementsAre(Pair("Authorization", "Token tok"),
                                           Pair("User-Agent", "darireru/1.14.4 Linux/6.1"),
                                           Pair("Content-Type", "application/json"),
                                           Pair("Accept", "application/x-ndjson")));
  EXPECT_EQ(request.body, "{}");
}

TEST(SyncHttpRequest, UrlsKeepTheEndpointPathAndReplaceItsQuery) {
  struct Case {
    std::string endpoint, stream, checkpoint;
  };
  // The second row keeps the doubled slash that comes from the endpoint's own trailing one. In the
  // third, the port and /base stay, while x=1 survives in the stream URL and gives way to
  // client_id in the checkpoint URL.
  const std::vector<Case> cases = {
      {"https://s.example", "https://s.example/sync/stream",
       "https://s.example/write-checkpoint2.json?client_id=c-1"},
      {"https://s.example/", "https://s.example//sync/stream",
       "https://s.example//write-checkpoint2.json?client_id=c-1"},
      {"http://127.0.0.1:8765/base?x=1", "http://127.0.0.1:8765/base/sync/stream?x=1",
       "http://127.0.0.1:8765/base/write-checkpoint2.json?client_id=c-1"},
  };
  for (const auto& c : cases) {
    const DarireruCredentials credentials(c.endpoint, "t");
    EXPECT_EQ(makeSyncStreamRequest(credentials, "ua", "{}").url, c.stream) << c.endpoint;
    const auto checkpoint = makeWriteCheckpointRequest(credentials, "c-1", "ua");
    EXPECT_EQ(checkpoint.url, c.checkpoint) << c.endpoint;
    EXPECT_EQ(checkpoint.method, "GET");
    EXPECT_FALSE(checkpoint.body);
    EXPECT_THAT(checkpoint.headers,
                ElementsAre(Pair("Authorization", "Token t"), Pair("User-Agent", "ua")));
  }
}

TEST(SyncHttpRequest, EndpointsThatGiveNoUrlFailWithTheirText) {
  // The first endpoint has an unclosed bracket and does not parse; the second parses as a relative
  // path, so its message carries the joined text instead.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://[bad", "Invalid backend connector URL: http://[bad"},
      {"sync.example.com", "Invalid resolved backend connector URL: sync.example.com/sync/stream"},
  };
  for (const auto& [endpoint, message] : cases) {
    try {
      makeSyncStreamRequest(DarireruCredentials(endpoint, "t"), "ua", "{}");
      // Reached when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << endpoint;
    } catch (const DarireruError& error) {
      EXPECT_EQ(error.description(), message);
    }
  }
}

// A client that answers every streaming request with a fixed status, or throws.
class FixedClient : public HttpClient {
 public:
  int status = 200;
  bool wrongType = false;
  asio::awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) override {
    HttpResponse response{status, request.url, {}};
    // Thrown inside a coroutine, so it reaches the caller at the co_await.
    if (wrongType) throw UnexpectedResponseError(response, "wrong type");
    // The lines may be null because the test does not read the stream.
    co_return StreamingResponse{response, nullptr};
  }
  asio::awaitable<HttpResult> sendRequest(HttpRequest) override { co_return HttpResult{}; }
};

TEST(SyncHttpRequest, OnlyStatus200OpensTheStreamAnd401DropsCredentials) {
  struct Case {
    int status;
    bool wrongType;
    std::optional<std::string> message;  // nullopt: opened
    bool unauthorized;
  };
  // For 401 with the wrong type the client's own text comes through after the callback; for 500
  // with the wrong type it comes through without it. The 204 row shows that a success status other
  // than 200 is refused.
  const std::vector<Case> cases = {
      {200, false, std::nullopt, false},
      {401, false, "POST http://h/sync/stream failed with status code 401", true},
      {401, true, "wrong type", true},
      {500, false, "POST http://h/sync/stream failed with status code 500", false},
      {500, true, "wrong type", false},
      {204, false, "POST http://h/sync/stream failed with status code 204", false},
  };
  TestMainExecutor main;
  for (const auto& c : cases) {
    FixedClient client;
    client.status = c.status;
    client.wrongType = c.wrongType;
    bool dropped = false;
    // Nothing runs yet: the awaitable starts when main.run drives it, while client and dropped are
    // still in scope.
    auto open = openSyncStream(client, makeSyncStreamRequest({"http://h", "t"}, "ua", "{}"),
                               [&]() -> asio::awaitable<void> {
                                 dropped = true;
                                 co_return;
                               });
    try {
      main.run(std::move(open));
      EXPECT_FALSE(c.message) << c.status;
    } catch (const std::exception& error) {
      // An assert and not an expect, because the next check dereferences message.
      ASSERT_TRUE(c.message) << c.status << ": " << error.what();
      EXPECT_EQ(std::string(error.what()), *c.message);
    }
    EXPECT_EQ(dropped, c.unauthorized) << c.status << (c.wrongType ? " wrong type" : "");
  }
}

}  // namespace
}  // namespace dz::engine
