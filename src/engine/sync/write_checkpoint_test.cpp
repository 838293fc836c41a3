#include "engine/sync/write_checkpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/db/crud_completion.h"
#include "engine/sync/sync_connect.h"
#include "engine/sync/testing/upload_test_support.h"
#include "testing/wait_limit.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// The platform client, with something done just before each plain request goes out: a local
// write while the checkpoint request is in flight, as far as the database can tell.
class BeforeRequestClient : public HttpClient {
 public:
  explicit BeforeRequestClient(std::function<awaitable<void>()> before)
      : before_(std::move(before)) {}
  awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) override {
    return inner_.sendStreamingRequest(std::move(request));
  }
  awaitable<HttpResult> sendRequest(HttpRequest request) override {
    co_await before_();
    co_return co_await inner_.sendRequest(std::move(request));
  }

 private:
  std::function<awaitable<void>()> before_;
  PlatformHttpClient inner_;
};

class WriteCheckpoint : public testing_support::UploadTest {
 protected:
  // One local change, uploaded and completed as the connector does: the marker is set.
  void uploadOneChange(const std::shared_ptr<DarireruDatabaseImpl>& db, const std::string& id) {
    writeCategory(db, id);
    run(completeHead(db));
  }
  static awaitable<void> completeHead(std::shared_ptr<DarireruDatabaseImpl> db) {
    auto transaction = co_await getNextCrudTransaction(db);
    co_await transaction->complete();
  }

  std::string clientId(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    return run(db->get("SELECT darireru_client_id()",
                       [](const SqlCursor& cursor) { return cursor.getString(0); }));
  }

  // The '$local' position the core reached: the write checkpoint of the last applied checkpoint.
  std::int64_t localLastOp(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    return run(db->get("SELECT last_op FROM ks_buckets WHERE name = '$local'",
                       [](const SqlCursor& cursor) { return cursor.getInt64(0); }));
  }
};

TEST_F(WriteCheckpoint, ReplacesTheMarkerWithTheServicesCheckpoint) {
  auto db = openSynced("stored.db");
  uploadOneChange(db, "c1");
  ASSERT_EQ(target(db), kNoWriteCheckpointTarget);
  auto client = makeClient(db);
  run(applyWriteCheckpoint(*client));

  const auto id = clientId(db);
  EXPECT_EQ(target(db), server.data().writeCheckpoint(id));
  const auto requests = server.recorder().matching("/write-checkpoint2.json");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/write-checkpoint2.json?client_id=" + id);
  EXPECT_EQ(requests[0].header("Authorization"), "Token token");
  EXPECT_EQ(requests[0].header("User-Agent"), userAgent());

  run(applyWriteCheckpoint(*client));
  EXPECT_EQ(checkpointRequests(), 1u) << "the marker is gone, so there is nothing to confirm";
}

TEST_F(WriteCheckpoint, AsksNothingUnlessUploadedChangesLeftTheMarker) {
  struct Case {
    const char* name;
    const char* setup;  // SQL run on a fresh database first
    std::int64_t target;
  };
  const Case cases[] = {
      {"nothing uploaded", "SELECT 1", 0},
      {"the marker, but nothing was ever queued",
       "UPDATE ks_buckets SET target_op = 9223372036854775807 WHERE name = '$local'",
       kNoWriteCheckpointTarget},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    auto db = openSynced(std::string(each.name) + ".db");
    run(db->execute(each.setup));
    run(applyWriteCheckpoint(*makeClient(db)));
    EXPECT_EQ(target(db), each.target);
  }
  EXPECT_EQ(checkpointRequests(), 0u);
  EXPECT_EQ(connector->fetches, 0);
}

// A change queued while the request is in flight keeps the marker, whether it is still queued
// or already uploaded and completed again; in the second case the next attempt stores a
// checkpoint.
TEST_F(WriteCheckpoint, AChangeQueuedDuringTheRequestKeepsTheMarker) {
  for (const bool completedAgain : {false, true}) {
    SCOPED_TRACE(completedAgain ? "completed again" : "still queued");
    auto db = openSynced(completedAgain ? "again.db" : "queued.db");
    uploadOneChange(db, "before");
    bool once = true;
    auto http = std::make_shared<BeforeRequestClient>([&, db]() -> awaitable<void> {
      if (!std::exchange(once, false)) co_return;
      co_await insertCategory(db, "during");
      if (completedAgain) co_await completeHead(db);
    });
    auto client = makeClient(db, {}, http);
    run(applyWriteCheckpoint(*client));
    EXPECT_EQ(target(db), kNoWriteCheckpointTarget);

    if (completedAgain) {
      run(applyWriteCheckpoint(*client));
      EXPECT_EQ(target(db), server.data().writeCheckpoint(clientId(db)));
    }
  }
}

TEST_F(WriteCheckpoint, ACheckpointThatIsNoTextIsRefused) {
  server.faults().set("write_checkpoint", devserver::Fault::malformedLine, 1);
  auto db = openSynced("numeric.db");
  uploadOneChange(db, "c1");
  EXPECT_THROW(run(applyWriteCheckpoint(*makeClient(db))), nlohmann::json::type_error);
  EXPECT_EQ(target(db), kNoWriteCheckpointTarget);

  EXPECT_THROW(decodeWriteCheckpointResponse(R"({"write_checkpoint":"1"})"),
               nlohmann::json::out_of_range);
  EXPECT_EQ(decodeWriteCheckpointResponse(R"({"data":{"write_checkpoint":"1234","x":1},"y":2})"),
            "1234");
}

// Any status but 200 fails the attempt with its code; only a 401 drops the cached credentials,
// so that the next attempt fetches new ones.
TEST_F(WriteCheckpoint, AFailedRequestReportsItsStatusAndA401DropsTheCredentials) {
  struct Case {
    devserver::Fault fault;
    const char* error;
    int fetchesAfterRetry;
  };
  const Case cases[] = {
      {devserver::Fault::unauthorizedJson, "Error getting write checkpoint: 401", 2},
      {devserver::Fault::serverError, "Error getting write checkpoint: 500", 1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.error);
    connector = std::make_shared<testing_support::ServerConnector>(server);
    server.faults().set("write_checkpoint", each.fault, 1);
    auto db = openSynced(std::string(each.error).substr(32) + ".db");
    uploadOneChange(db, "c1");
    auto client = makeClient(db);

    EXPECT_EQ(errorOf(applyWriteCheckpoint(*client)), each.error);
    EXPECT_EQ(target(db), kNoWriteCheckpointTarget);
    run(applyWriteCheckpoint(*client));
    EXPECT_EQ(connector->fetches, each.fetchesAfterRetry);
    EXPECT_EQ(target(db), server.data().writeCheckpoint(clientId(db)));
  }
}

// The whole way round: a local change goes up through the upload loop of a connected client,
// the write checkpoint is stored, and the stream then carries a checkpoint with it, which the
// core applies.
TEST_F(WriteCheckpoint, TheStreamCarriesTheCheckpointOfTheUploadedChange) {
  auto db = openSynced("round-trip.db");
  run(connect(db, connector, ConnectOptions(0.05s, 0.05s)));
  waitUntil([&] { return db->syncStatus()->hasSynced(); }, "the first complete sync");
  const auto serverRows = server.data().rowCount("commerce_categories");

  writeCategory(db, "round-trip");
  const auto id = clientId(db);
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
  for (;;) {
    const auto issued = server.data().writeCheckpoint(id);
    if (issued && target(db) == *issued && localLastOp(db) >= *issued) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "timed out waiting for the checkpoint that reflects the upload";
    runFor(5ms);
  }
  EXPECT_EQ(server.data().rowCount("commerce_categories"), serverRows + 1);
  EXPECT_EQ(connector->recordedCalls().size(), 1u);
  EXPECT_TRUE(clientLog("Error uploading crud").empty());
  run(db->disconnect());
}

}  // namespace
}  // namespace dz::engine
