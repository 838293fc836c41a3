#include "engine/sync/streaming_sync_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/mutex.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/sync/core_control.h"
#include "engine/sync/http_platform_client.h"
#include "engine/sync/sync_connect.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using Args = DarireruControlArguments;
using boost::asio::awaitable;

// The operation name of an event, as the core knows it ("start", "line_text", ...), with the
// connection events told apart by their payload.
std::string nameOf(const Args& arguments) {
  auto call = encodeControlCall(arguments);
  if (call.operation == "connection") {
    return "connection " + std::get<std::string>(call.payload->value);
  }
  return call.operation;
}

// Hands out credentials for the devserver and counts how often it was asked.
class TestConnector : public DarireruBackendConnector {
 public:
  explicit TestConnector(std::optional<std::string> endpoint) : endpoint_(std::move(endpoint)) {}
  // Each fetch hands out a new token: "token-1", "token-2", ...
  awaitable<std::optional<DarireruCredentials>> fetchCredentials() override {
    const int fetch = ++fetches;
    if (failFrom > 0 && fetch >= failFrom) throw std::runtime_error("the identity service is down");
    if (!endpoint_) co_return std::nullopt;
    co_return DarireruCredentials(*endpoint_, "token-" + std::to_string(fetch));
  }
  std::atomic<int> fetches{0};
  // The first fetch that fails, when positive.
  std::atomic<int> failFrom{0};

 private:
  std::optional<std::string> endpoint_;
};

// Every control call the client made, in order, with the number of upload signals sent before it.
struct ControlRecord {
  struct Call {
    std::string name;
    int uploadSignalsBefore;
  };
  Mutex<std::vector<Call>> calls;
  std::atomic<int> uploadSignals{0};
  // When set and true for a call, the call first waits until its task is cancelled, as a call
  // waiting for the busy write connection does; the core never sees it.
  std::function<bool(const Args&)> holdCall;

  std::vector<std::string> names() {
    return calls.withLock([](auto& all) {
      std::vector<std::string> result;
      for (auto& call : all) result.push_back(call.name);
      return result;
    });
  }
  // The calls made for the stream and the iteration, without the upload loop's completions,
  // which arrive whenever its cycles end.
  std::vector<std::string> streamNames() {
    auto result = names();
    std::erase(result, "completed_upload");
    return result;
  }
  int count(const std::string& name) {
    int n = 0;
    for (auto& each : names()) n += each == name;
    return n;
  }
};

devserver::DevServerOptions quietServer() {
  devserver::DevServerOptions options;
  options.keepaliveInterval = 2 * dz::testing::waitLimit();
  return options;
}

class SyncClientTest : public testing_support::DatabaseTest {
 protected:
  // A client of `db` against the devserver; `script` answers the core's part when given, the
  // real core answers otherwise. Every call is recorded.
  std::shared_ptr<StreamingSyncClient> makeClient(
      std::shared_ptr<DarireruDatabaseImpl> db, ConnectOptions options,
      std::function<std::vector<Instruction>(const Args&)> script = nullptr) {
    auto record = records;
    auto database = db.get();
    auto control = [record, database, script](Args arguments) -> awaitable<std::vector<Instruction>> {
      record->calls.withLock([&](auto& calls) {
        calls.push_back({nameOf(arguments), record->uploadSignals.load()});
      });
      if (record->holdCall && record->holdCall(arguments)) co_await sleep(3600s);
      if (script) co_return script(arguments);
      co_return co_await engine::control(*database, std::move(arguments));
    };
    auto client = std::make_shared<StreamingSyncClient>(
        db, std::move(options), std::make_shared<CachingCredentialsConnector>(connector),
        std::make_shared<PlatformHttpClient>(), control);
    return client;
  }

  // Starts the client's run task as the file's active sync, with a task counting its upload
  // signals.
  void start(const std::shared_ptr<StreamingSyncClient>& client) {
    auto signals = client->signals().signalCrudUpload.subscribe();
    counter = spawnTask(main.executor(),
                        [record = records, s = std::make_shared<AsyncStream<bool>>(
                                               std::move(signals))]() -> awaitable<void> {
                          while (co_await s->next()) ++record->uploadSignals;
                        });
    client->db->syncCoordinator().replaceActiveSync(
        spawnTask(main.executor(), [client]() { return client->run(); }));
  }

  void TearDown() override {
    if (counter) {
      counter->cancel();
      run(counter->join());
    }
  }

  static Instruction establish() {
    return {Instruction::EstablishSyncStream{{{"client_id", JsonValue("test-client")}}}};
  }
  static Instruction close(bool hide) { return {Instruction::CloseSyncStream{hide}}; }
  static Instruction logLine(std::string line) {
    return {Instruction::LogLine{CoreLogSeverity::info, std::move(line)}};
  }

  std::size_t streamRequests() { return server.recorder().matching("/sync/stream").size(); }

  std::vector<std::string> clientLog(const std::string& prefix) {
    std::vector<std::string> result;
    for (auto& entry : testing_support::tagged(*log, "StreamingSyncClient")) {
      if (entry.message.rfind(prefix, 0) == 0) result.push_back(entry.message);
    }
    return result;
  }

  // Its streams say nothing unasked while a test waits (no keepalive within twice the tests' wait
  // limit): a stream that should have stopped is not woken by one.
  devserver::DevServer server{quietServer()};
  std::shared_ptr<TestConnector> connector = std::make_shared<TestConnector>(server.baseUrl());
  std::shared_ptr<ControlRecord> records = std::make_shared<ControlRecord>();
  std::optional<TaskHandle<void>> counter;
};

class SyncRun : public SyncClientTest {};
class SyncCoordinatorTest : public SyncClientTest {};
class SyncConnect : public SyncClientTest {};

ConnectOptions retryingAfter(std::chrono::duration<double> delay) {
  return ConnectOptions(ConnectOptions::Seconds(0.01), delay);
}

TEST_F(SyncRun, AStartWithoutAStreamMakesNoRequestAndRetriesAfterTheDelay) {
  auto db = open("run.db");
  std::vector<std::chrono::steady_clock::time_point> starts;
  auto client = makeClient(db, retryingAfter(0.1s), [&](const Args& arguments) {
    if (nameOf(arguments) == "start") starts.push_back(std::chrono::steady_clock::now());
    return std::vector<Instruction>{};
  });
  start(client);
  waitUntil([&] { return starts.size() >= 2; }, "a second iteration");
  run(db->disconnect());

  EXPECT_GE(starts[1] - starts[0], 100ms);
  EXPECT_EQ(streamRequests(), 0u);
  EXPECT_EQ(connector->fetches, 0);
  EXPECT_EQ(records->count("stop"), 0) << "no stream was open to stop";
}

// The core closes the stream as soon as it opens: with hide_disconnect the next iteration starts
// at once (the retry delay is an hour), without it only after the delay. The rest of the answer
// that closed the stream is not carried out.
TEST_F(SyncRun, CloseStartsTheNextIterationAtOnceOnlyWhenTheDisconnectIsHidden) {
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "not hidden");
    records = std::make_shared<ControlRecord>();
    auto db = open(hide ? "hidden.db" : "shown.db");
    std::vector<std::chrono::steady_clock::time_point> starts;
    auto client = makeClient(db, retryingAfter(hide ? 3600s : 0.1s), [&](const Args& arguments) {
      const auto name = nameOf(arguments);
      if (name == "start") {
        starts.push_back(std::chrono::steady_clock::now());
        return std::vector<Instruction>{establish()};
      }
      if (name == "connection established") {
        return std::vector<Instruction>{close(hide), logLine("after the close")};
      }
      return std::vector<Instruction>{};
    });
    start(client);
    waitUntil([&] { return starts.size() >= 2; }, "a second iteration");
    run(db->disconnect());

    if (!hide) {
      EXPECT_GE(starts[1] - starts[0], 100ms);
    }
    EXPECT_TRUE(clientLog("after the close").empty());
    // The disconnect may cancel an iteration midway, which is logged like any failure.
    for (auto& error : clientLog("Error in streamingSync")) {
      EXPECT_EQ(error, "Error in streamingSync: The task was cancelled");
    }
  }
}

// A stream of three lines that ends without the core closing it: the calls come in order, one
// upload signal follows the first line's answer, and the iteration ends with one stop instead of
// waiting for ever; the next one follows after the retry delay.
TEST_F(SyncRun, ThreeLinesThenTheEndOfTheStream) {
  server.router().add("POST", "/sync/stream", [](devserver::RouteContext& context) -> awaitable<void> {
    co_await context.beginChunks(200, "application/x-ndjson");
    co_await context.writeChunk("{\"a\":1}\n{\"b\":2}\n");
    co_await context.writeChunk("{\"c\":3}\n");
    co_await context.endChunks();
  });
  auto db = open("lines.db");
  auto client = makeClient(db, retryingAfter(3600s), [](const Args& arguments) {
    return nameOf(arguments) == "start" ? std::vector<Instruction>{establish()}
                                        : std::vector<Instruction>{};
  });
  start(client);
  waitUntil([&] { return records->count("stop") == 1; }, "the stop after the end of the stream");
  waitUntil([&] { return records->uploadSignals.load() == 1; }, "the upload signal");
  run(db->disconnect());

  const std::vector<std::string> expected = {"start", "connection established", "line_text",
                                             "line_text", "line_text", "connection end", "stop"};
  EXPECT_EQ(records->streamNames(), expected);
  EXPECT_EQ(records->uploadSignals.load(), 1);
}

TEST_F(SyncRun, AnUnauthorizedStreamFetchesTheCredentialsAgain) {
  server.faults().set("sync_stream", devserver::Fault::unauthorizedNdjson, 1);
  auto db = open("unauthorized.db", store::buildSyncSchema());
  auto client = makeClient(db, retryingAfter(0.01s));
  start(client);
  // The client has the second stream once the core hears of it; the server counting it open is
  // not enough, as the client may still be waiting for the response's head.
  waitUntil([&] { return records->count("connection established") == 1; }, "the second stream");
  run(db->disconnect());

  EXPECT_EQ(connector->fetches, 2);
  auto errors = clientLog("Error in streamingSync: ");
  // A disconnect that cancels the second iteration midway is no failure: only the 401 is logged.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Error in streamingSync: POST " + server.baseUrl() +
                           "/sync/stream failed with status code 401");
}

TEST_F(SyncRun, NoCredentialsFailEveryIterationWithoutARequest) {
  connector = std::make_shared<TestConnector>(std::nullopt);
  auto db = open("nil.db", store::buildSyncSchema());
  auto client = makeClient(db, retryingAfter(0.01s));
  start(client);
  waitUntil([&] { return clientLog("Error in streamingSync: ").size() >= 2; }, "two failures");
  run(db->disconnect());

  for (auto& line : clientLog("Error in streamingSync: ")) {
    EXPECT_EQ(line, "Error in streamingSync: fetchCredentials() returned nil");
  }
  EXPECT_GE(connector->fetches, 2) << "nothing is cached, so every iteration asks again";
  EXPECT_EQ(streamRequests(), 0u);
  ASSERT_TRUE(db->syncStatus()->downloadError());
}

TEST_F(SyncCoordinatorTest, DisconnectStopsTheOpenStreamOnceAndReturnsPromptly) {
  auto db = open("disconnect.db", store::buildSyncSchema());
  auto client = makeClient(db, retryingAfter(3600s));
  start(client);
  waitUntil([&] { return records->count("line_text") > 0; }, "the stream's first line");

  const auto before = std::chrono::steady_clock::now();
  run(db->disconnect());
  // A disconnect that left the stream to end by itself would wait for its next line, which comes
  // only with a change or a keepalive (twice the limit), or for the request's time-out, which
  // fails the stream (checked below).
  EXPECT_LT(std::chrono::steady_clock::now() - before, dz::testing::waitLimit());
  EXPECT_EQ(records->count("stop"), 1);
  EXPECT_FALSE(db->syncCoordinator().activeSync());
  EXPECT_TRUE(server.waitForOpenStreams(0, dz::testing::waitLimit()));
  EXPECT_EQ(clientLog("Error in streamingSync"), std::vector<std::string>{});
  EXPECT_FALSE(db->syncStatus()->downloadError());
}

// A disconnect can land while a control call waits; that call never reaches the core. Each
// point of the iteration it may interrupt ends the sync in order: the stop once the core has
// taken the start, no error logged and no download error.
TEST_F(SyncCoordinatorTest, ADisconnectThatInterruptsAControlCallIsNoError) {
  struct Case {
    const char* held;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"start", {"start"}},
      {"connection established", {"start", "connection established", "stop"}},
      {"line_text", {"start", "connection established", "line_text", "stop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    records = std::make_shared<ControlRecord>();
    records->holdCall = [held = std::string(c.held)](const Args& arguments) {
      return nameOf(arguments) == held;
    };
    auto db = open(std::string("held ") + c.held + ".db", store::buildSyncSchema());
    auto client = makeClient(db, retryingAfter(3600s));
    start(client);
    waitUntil([&] { return records->count(c.held) > 0; }, c.held);

    run(db->disconnect());
    EXPECT_EQ(records->streamNames(), c.calls);
    EXPECT_EQ(clientLog("Error in streamingSync"), std::vector<std::string>{});
    EXPECT_FALSE(db->syncStatus()->downloadError());
    EXPECT_FALSE(db->syncStatus()->connected());
    EXPECT_FALSE(db->syncStatus()->connecting());
    EXPECT_TRUE(server.waitForOpenStreams(0, dz::testing::waitLimit()));
    TearDown();
    counter.reset();
  }
}

// A stream that cannot open ends the attempt the core started: the core is told (stop), so
// that a disconnect during the retry delay (a lock) leaves the status neither connected nor
// connecting, whatever failed.
class LockStatus : public SyncClientTest {};

TEST_F(LockStatus, AStreamThatCannotOpenIsNoLongerConnectingAfterTheDisconnect) {
  for (const auto fault : {devserver::Fault::serverError, devserver::Fault::unauthorizedJson,
                           devserver::Fault::wrongContentType}) {
    SCOPED_TRACE(devserver::toString(fault));
    records = std::make_shared<ControlRecord>();
    server.faults().set("sync_stream", fault, -1);
    auto db = open("refused " + devserver::toString(fault) + ".db", store::buildSyncSchema());
    const auto errorsBefore = clientLog("Error in streamingSync: ").size();
    auto client = makeClient(db, retryingAfter(3600s));
    start(client);
    waitUntil([&] { return clientLog("Error in streamingSync: ").size() > errorsBefore; },
              "the refusal");
    EXPECT_EQ(records->streamNames(), (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(db->syncStatus()->connecting());

    run(db->disconnect());
    EXPECT_FALSE(db->syncStatus()->connected());
    EXPECT_FALSE(db->syncStatus()->connecting());
    server.faults().clear("sync_stream");
    TearDown();
    counter.reset();
  }
}

TEST_F(SyncConnect, ReceivesTheSeededCatalogueAndHasSynced) {
  auto db = open("connected.db", store::buildSyncSchema());
  run(connect(db, connector, retryingAfter(0.05s)));
  waitUntil([&] { return db->syncStatus()->hasSynced(); }, "the first complete sync");

  for (const auto& [table, columns] : server.data().tables()) {
    EXPECT_EQ(run(countRows(db, table)), server.data().rowCount(table)) << table;
  }
  EXPECT_EQ(streamRequests(), 1u);
  run(db->disconnect());
}

// The first streams fail as if the service were unreachable; once it answers, the database syncs
// and the failure is cleared. A reconnect starts with an empty credentials cache.
TEST_F(SyncConnect, OfflineThenOnlineThenReconnect) {
  server.faults().set("sync_stream", devserver::Fault::serverError, 2);
  auto db = open("offline.db", store::buildSyncSchema());
  run(connect(db, connector, ConnectOptions::Seconds(0.01), ConnectOptions::Seconds(0.02)));
  waitUntil([&] { return db->syncStatus()->hasSynced(); }, "the sync after the failures");
  EXPECT_EQ(clientLog("Error in streamingSync: ").size(), 2u);
  EXPECT_FALSE(db->syncStatus()->downloadError());
  EXPECT_EQ(connector->fetches, 1);

  run(connect(db, connector, ConnectOptions::Seconds(0.01), ConnectOptions::Seconds(0.02)));
  waitUntil([&] { return server.recorder().matching("/sync/stream").size() == 4; },
            "the stream of the new connect");
  EXPECT_EQ(connector->fetches, 2);
  run(db->disconnect());
  EXPECT_TRUE(server.waitForOpenStreams(0, dz::testing::waitLimit()));
}

// The core asks for fresh credentials while the stream is open: the prefetch fetches them once,
// past the cache, and on success replaces the cache and tells the core; a failed prefetch is a
// warning and the stream goes on.
TEST_F(SyncRun, ACredentialsPrefetchReplacesTheCacheOrWarns) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "succeeding");
    records = std::make_shared<ControlRecord>();
    connector = std::make_shared<TestConnector>(server.baseUrl());
    connector->failFrom = fails ? 2 : 0;
    auto db = open(fails ? "prefetch-fails.db" : "prefetch.db", store::buildSyncSchema());
    auto client = makeClient(db, retryingAfter(3600s), [](const Args& arguments) {
      const auto name = nameOf(arguments);
      if (name == "start") return std::vector<Instruction>{establish()};
      if (name == "connection established") {
        return std::vector<Instruction>{{Instruction::FetchCredentials{false}}};
      }
      return std::vector<Instruction>{};
    });
    start(client);
    const std::string outcome = fails ? "Pre-fetching credentials that are about to expire has "
                                        "failed: the identity service is down"
                                      : "Stopping because new credentials are available";
    waitUntil([&] { return !clientLog(outcome).empty(); }, "the prefetch's log line");
    if (!fails) waitUntil([&] { return records->count("refreshed_token") == 1; }, "the refresh");
    const auto cached = run(client->connector->credentials());

    run(db->disconnect());
    EXPECT_EQ(connector->fetches, 2);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->token, fails ? "token-1" : "token-2");
    const auto entries = testing_support::tagged(*log, "StreamingSyncClient");
    const auto logged = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& entry) { return entry.message == outcome; });
    ASSERT_NE(logged, entries.end());
    EXPECT_EQ(logged->severity, fails ? LogSeverity::warning : LogSeverity::debug);
    EXPECT_EQ(records->count("refreshed_token"), fails ? 0 : 1);
    EXPECT_EQ(records->count("stop"), 1) << "the stream stayed open until the disconnect";
    EXPECT_EQ(clientLog("Error in streamingSync"), std::vector<std::string>{});
    TearDown();
    counter.reset();
  }
}

// A connector whose first fetch answers at once and whose later ones hang, as a token request
// does on a dead network, until they are cancelled (or half a minute has passed).
class HangingConnector : public DarireruBackendConnector {
 public:
  explicit HangingConnector(std::string endpoint) : endpoint_(std::move(endpoint)) {}
  awaitable<std::optional<DarireruCredentials>> fetchCredentials() override {
    if (++fetches > 1) {
      try {
        co_await sleep(30s);
      } catch (const CancellationError&) {
        cancelled = true;
        throw;
      }
    }
    co_return DarireruCredentials(endpoint_, "token");
  }
  std::atomic<int> fetches{0};
  std::atomic<bool> cancelled{false};

 private:
  std::string endpoint_;
};

class PrefetchCancel : public SyncClientTest {};

// A disconnect while the prefetch waits for its answer cancels it with the iteration instead of
// waiting for it: the prefetch is one of the iteration's tasks.
TEST_F(PrefetchCancel, ADisconnectCancelsTheCredentialsPrefetchOfTheIteration) {
  auto hanging = std::make_shared<HangingConnector>(server.baseUrl());
  connector = nullptr;
  auto db = open("prefetch-hangs.db", store::buildSyncSchema());
  auto record = records;
  auto client = std::make_shared<StreamingSyncClient>(
      db, retryingAfter(3600s), std::make_shared<CachingCredentialsConnector>(hanging),
      std::make_shared<PlatformHttpClient>(),
      [record](Args arguments) -> awaitable<std::vector<Instruction>> {
        const auto name = nameOf(arguments);
        record->calls.withLock([&](auto& calls) { calls.push_back({name, 0}); });
        if (name == "start") co_return std::vector<Instruction>{establish()};
        if (name == "connection established") {
          co_return std::vector<Instruction>{{Instruction::FetchCredentials{false}}};
        }
        co_return std::vector<Instruction>{};
      });
  start(client);
  waitUntil([&] { return hanging->fetches.load() == 2; }, "the prefetch");

  run(db->disconnect());
  EXPECT_TRUE(hanging->cancelled) << "the disconnect waited for the prefetch to answer";
  EXPECT_EQ(records->count("stop"), 1);
  EXPECT_EQ(clientLog("Stopping because new credentials are available"),
            std::vector<std::string>{});
  EXPECT_FALSE(db->syncCoordinator().activeSync());
}

// FetchCredentials with did_expire empties the cache and fetches nothing: the next stream
// request asks the connector again.
TEST_F(SyncRun, ExpiredCredentialsEmptyTheCacheAndAreFetchedForTheNextStream) {
  auto db = open("expired.db", store::buildSyncSchema());
  auto client = makeClient(db, retryingAfter(0.01s), [](const Args& arguments) {
    const auto name = nameOf(arguments);
    if (name == "start") return std::vector<Instruction>{establish()};
    if (name == "connection established") {
      return std::vector<Instruction>{{Instruction::FetchCredentials{true}}, close(false)};
    }
    return std::vector<Instruction>{};
  });
  start(client);
  waitUntil([&] { return streamRequests() >= 2; }, "the second stream");
  run(db->disconnect());

  EXPECT_GE(connector->fetches, 2);
  EXPECT_EQ(connector->fetches, static_cast<int>(streamRequests()));
  const auto requests = server.recorder().matching("/sync/stream");
  EXPECT_EQ(requests[0].header("Authorization"), "Token token-1");
  EXPECT_EQ(requests[1].header("Authorization"), "Token token-2");
}

// The core's log lines go to the database's logger, tagged, at the severity the core gives.
TEST_F(SyncRun, CoreLogLinesKeepTheirSeverity) {
  auto db = open("log.db");
  auto client = makeClient(db, retryingAfter(3600s), [](const Args& arguments) {
    if (nameOf(arguments) != "start") return std::vector<Instruction>{};
    return std::vector<Instruction>{
        {Instruction::LogLine{CoreLogSeverity::debug, "core says debug"}},
        {Instruction::LogLine{CoreLogSeverity::info, "core says info"}},
        {Instruction::LogLine{CoreLogSeverity::warning, "core says warning"}},
    };
  });
  start(client);
  waitUntil([&] { return !clientLog("core says warning").empty(); }, "the core's lines");
  run(db->disconnect());

  std::vector<std::pair<std::string, LogSeverity>> logged;
  for (const auto& entry : testing_support::tagged(*log, "StreamingSyncClient")) {
    if (entry.message.rfind("core says", 0) == 0) {
      logged.emplace_back(entry.message, entry.severity);
    }
  }
  const std::vector<std::pair<std::string, LogSeverity>> expected = {
      {"core says debug", LogSeverity::debug},
      {"core says info", LogSeverity::info},
      {"core says warning", LogSeverity::warning},
  };
  EXPECT_EQ(logged, expected);
}

// An HTTP client that counts the stream requests it forwards.
class CountingHttpClient : public HttpClient {
 public:
  awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) override {
    ++streamingRequests;
    co_return co_await inner->sendStreamingRequest(std::move(request));
  }
  awaitable<HttpResult> sendRequest(HttpRequest request) override {
    co_return co_await inner->sendRequest(std::move(request));
  }
  std::shared_ptr<HttpClient> inner = std::make_shared<PlatformHttpClient>();
  std::atomic<int> streamingRequests{0};
};

// With a request logger in the options, connect puts a logging client around the HTTP client
// it was given: the stream request is logged at the logger's level and still goes through that
// client. Without one, nothing is logged.
TEST_F(SyncConnect, ARequestLoggerWrapsTheGivenHttpClient) {
  for (const bool withLogger : {true, false}) {
    SCOPED_TRACE(withLogger ? "with a request logger" : "without");
    auto lines = std::make_shared<Mutex<std::vector<std::string>>>();
    std::optional<SyncClientConfiguration> configuration;
    if (withLogger) {
      auto keep = [lines](const std::string& line) {
        lines->withLock([&](auto& all) { all.push_back(line); });
      };
      configuration = SyncClientConfiguration{
          SyncRequestLoggerConfiguration(SyncRequestLogLevel::info, keep)};
    }
    auto http = std::make_shared<CountingHttpClient>();
    auto db = open(withLogger ? "logged.db" : "unlogged.db", store::buildSyncSchema());
    run(connect(db, connector,
                ConnectOptions(ConnectOptions::Seconds(1), ConnectOptions::Seconds(3600), {},
                               configuration),
                http));
    run(db->waitForFirstSync());
    run(db->disconnect());

    EXPECT_EQ(http->streamingRequests, 1);
    const auto logged = lines->withLock([](auto& all) { return all; });
    if (!withLogger) {
      EXPECT_EQ(logged, std::vector<std::string>{});
      continue;
    }
    const std::string url = server.baseUrl() + "/sync/stream";
    const std::vector<std::string> expected = {"Starting request to POST " + url,
                                               "sending request",
                                               "Got response code 200 on " + url};
    EXPECT_EQ(logged, expected);
  }
}

// Two development servers over one data file, as `make run` on a second port starts beside the
// first: a device syncing through either receives every row written through the other, on its
// open stream and without a restart, also once its own server has logged writes of its own in
// between; both devices end with the rows the file holds.
class TwoServersOneFile : public testing_support::DatabaseTest {};

TEST_F(TwoServersOneFile, ADeviceSyncingThroughOneReceivesWhatTheOtherTookIn) {
  dz::testing::TempDir folder;
  auto options = quietServer();
  options.databasePath = folder.file("devserver.sqlite").string();
  options.followInterval = 20ms;
  devserver::DevServer first(options);
  devserver::DevServer second(options);
  ASSERT_EQ(second.data().lastOpId(), first.data().lastOpId());

  auto throughFirst = open("first.db", store::buildSyncSchema());
  auto throughSecond = open("second.db", store::buildSyncSchema());
  run(connect(throughFirst, std::make_shared<TestConnector>(first.baseUrl()),
              retryingAfter(0.05s)));
  run(connect(throughSecond, std::make_shared<TestConnector>(second.baseUrl()),
              retryingAfter(0.05s)));
  waitUntil([&] { return throughFirst->syncStatus()->hasSynced(); }, "the first device's sync");
  waitUntil([&] { return throughSecond->syncStatus()->hasSynced(); }, "the second device's sync");

  // Each write wakes only its own server's streams, as a write in another process would.
  const std::vector<std::pair<devserver::DevServer*, std::string>> writes{
      {&first, "cus-first-1"}, {&second, "cus-second"}, {&first, "cus-first-2"}};
  for (const auto& [server, id] : writes) {
    server->data().putRow("commerce_customers", {{"id", id}, {"name", id}});
    server->notifyChanged();
  }
  const auto written = [this](const std::shared_ptr<DarireruDatabaseImpl>& db) {
    return run(db->get(
        "SELECT count(*) FROM commerce_customers WHERE id IN "
        "('cus-first-1', 'cus-second', 'cus-first-2')",
        [](const SqlCursor& cursor) { return cursor.getInt64(0); }));
  };
  const auto step = [this] { runFor(5ms); };
  ASSERT_TRUE(dz::testing::pollUntil([&] { return written(throughSecond) == 3; }, step,
                                     "the rows written through both servers on the second's device"));
  ASSERT_TRUE(dz::testing::pollUntil([&] { return written(throughFirst) == 3; }, step,
                                     "the rows written through both servers on the first's device"));
  for (const auto& [table, columns] : first.data().tables()) {
    EXPECT_EQ(run(countRows(throughFirst, table)), first.data().rowCount(table)) << table;
    EXPECT_EQ(run(countRows(throughSecond, table)), first.data().rowCount(table)) << table;
  }
  run(throughFirst->disconnect());
  run(throughSecond->disconnect());
}

}  // namespace
}  // namespace dz::engine
