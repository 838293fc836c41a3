/*
 * Checks the reading of an upload's answer on its own, then the connector's whole upload against a
 * server. The upload tests share one course: local writes fill the queue `ks_crud`, `uploadData`
 * posts the transaction at its head, and the test reads back what is left. They look at the
 * queue's length, the failure count kept in `_meta`, the dead letters and the bodies the server
 * received. The development server applies operations and can be told to fail, while a
 * `FixedReplyServer` stands in where every request must get the same reply. An attempt that throws
 * leaves the queue as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "services/auth/auth_error.h"
#include "services/connector/testing/connector_test_support.h"
#include "services/connector/op_results.h"

namespace dz::services::connector {
namespace {

using auth::AuthError;
using devserver::Fault;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MutationsUpload, ResultsAreReadOneByOneWithTheReasonsPrecedence) {
  // Ten elements give seven lines. Op d has a number as its reason, so the text comes from
  // "error"; the bare string, op g without a status and the element without an op id are dropped,
  // and their neighbours still count.
  const auto results = parseOpResults(R"({"results": [
      {"op_id": "a", "status": "ok"},
      {"op_id": "b", "status": "denied"},
      {"op_id": "c", "status": "error", "error": "E", "message": "M"},
      {"op_id": "d", "status": "error", "reason": 7, "error": "E"},
      {"op_id": "e", "status": "error", "message": "M"},
      {"op_id": "f", "status": "rejected", "reason": "R"},
      "not an object",
      {"op_id": "g"},
      {"status": "error"},
      {"op_id": "h", "status": "error", "reason": "x: order edit window has closed"}
    ], "other": 1})");
  ASSERT_TRUE(results);
  EXPECT_THAT(*results, ElementsAre(OpResultLine{"a", "ok", ""}, OpResultLine{"b", "denied", ""},
                                    OpResultLine{"c", "error", "E"},
                                    OpResultLine{"d", "error", "E"},
                                    OpResultLine{"e", "error", "M"},
                                    OpResultLine{"f", "rejected", "R"},
                                    OpResultLine{"h", "error", "x: order edit window has closed"}));
  // Index 5 is op f. Its status is the word "rejected", but only "error" and "denied" make a
  // rejection, so its reason is kept without making it one.
  EXPECT_FALSE((*results)[5].rejected()) << "any other status counts as accepted";
  // The window text is searched for anywhere in the reason, so the "x: " before it does no harm.
  EXPECT_THAT(editWindowClosedOps(*results), ElementsAre("h"));

  // Only a readable results array is an answer; anything else must not complete an upload.
  for (const char* body : {"", "<html>portal</html>", R"({"results": [{"op_id": ")", "[]",
                           R"({"results": {}})", R"({"ok": true})"}) {
    EXPECT_FALSE(parseOpResults(body)) << body;
  }
  // An empty array is an answer, unlike the bodies above: the optional holds an empty vector, not
  // nullopt.
  EXPECT_THAT(*parseOpResults(R"({"results": []})"), IsEmpty());
}

// The fixture gives each test a queue to fill and the bodies to compare, on top of the store,
// server and connector of `ConnectorTest`.
class MutationsUploadTest : public test::ConnectorTest {
 protected:
  // Two products in one local transaction.
  void twoProducts() {
    // The rows go up as one body of two operations, p-1 first, so tests can rely on `ops[0]` and
    // `ops[1]`.
    script({"INSERT INTO commerce_products (id, name) VALUES ('p-1', 'one')",
            "INSERT INTO commerce_products (id, name) VALUES ('p-2', 'two')"});
  }
  // Counts queued operations, not transactions: `twoProducts()` alone makes it 2.
  std::int64_t queued() { return count("ks_crud"); }
  std::vector<std::string> sentBodies() {
    std::vector<std::string> bodies;
    // Requests that a fault made fail are recorded too, so a retry shows up as a further body.
    for (const auto& request : server().recorder().matching("/api/commerce/mutations")) {
      bodies.push_back(request.body);
    }
    return bodies;
  }
};

TEST_F(MutationsUploadTest, AnAcceptedAnswerAppliesDeadLettersRejectionsAndCompletes) {
  twoProducts();
  // The value reads "head id:count". Head 999 is not the one in this queue, so the count is a
  // stale one.
  exec("INSERT INTO _meta (id, key, value) VALUES ('m', 'upload_head_failure', '999:3')");
  // The fault is spent on one operation: p-1 is denied, and p-2 of the same body is applied.
  server().faults().set("mutation_op", Fault::opDenied, 1);
  upload();

  const auto ops = lastSentOps();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(headFailure(), "none") << "an accepted answer clears another head's count";
  // The fields joined by "|" are the op id, table, row id, reason, HTTP status and the operation
  // as it was sent.
  EXPECT_THAT(deadLetters(), ElementsAre(ops[0]["op_id"].get<std::string>() +
                                         "|commerce_products|p-1|denied|200|" + ops[0].dump()));
  EXPECT_FALSE(server().data().row("commerce_products", "p-1"));
  EXPECT_EQ(server().data().row("commerce_products", "p-2")->at("name"), "two");

  const auto request = server().recorder().matching("/api/commerce/mutations").back();
  EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Accept"), "application/json");
}

// A refusal of the write itself (a 422 here) counts against the head each time; the fifth in a row
// sets the transaction aside, every retry having sent one body.
TEST_F(MutationsUploadTest, TheFifthRefusalOfOneHeadSetsItAside) {
  platform::LogCapture log("CommerceStore");
  twoProducts();
  // A second transaction behind the head, there to show that setting the head aside leaves the
  // rest queued.
  exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES ('i', 'p', 'v', 1)");
  test::FixedReplyServer refusing(422, R"({"error": "invalid"})");
  const auto uploader = connector(test::signedInRep, refusing.baseUrl());
  const std::int64_t head = headId();
  for (int attempt = 1; attempt <= 4; ++attempt) {
    // Attempts 1 to 4 throw and keep the transaction queued; only the stored count moves, for
    // example to "head:3" after the third.
    EXPECT_EQ(uploadError<AuthError>(uploader), AuthError::server(422));
    EXPECT_EQ(headFailure(), std::to_string(head) + ":" + std::to_string(attempt));
  }
  // The fifth attempt returns normally: it too is sent and refused, but then the head is
  // dead-lettered and the upload completes.
  run(uploader->uploadData(*store().db()));

  const auto bodies = refusing.bodies();
  ASSERT_EQ(bodies.size(), 5u);
  for (const auto& body : bodies) EXPECT_EQ(body, bodies.front()) << "every retry sends one body";
  const auto ops = json::parse(bodies.front())["ops"];
  ASSERT_EQ(ops.size(), 2u);
  // The refusal was of the whole batch, so both operations are set aside, each with the same
  // reason and status 422.
  EXPECT_THAT(deadLetters(),
              ElementsAre(ops[0]["op_id"].get<std::string>() +
                              "|commerce_products|p-1|server rejected batch (HTTP 422)|422|" +
                              ops[0].dump(),
                          ops[1]["op_id"].get<std::string>() +
                              "|commerce_products|p-2|server rejected batch (HTTP 422)|422|" +
                              ops[1].dump()));
  EXPECT_EQ(headFailure(), "none");
  EXPECT_EQ(queued(), 1) << "only the head transaction left the queue";
  // The fifth refusal logs the threshold message in place of an "(attempt 5)" line.
  EXPECT_THAT(log.messages(),
              ElementsAre("mutation upload HTTP 422 (attempt 1)",
                          "mutation upload HTTP 422 (attempt 2)",
                          "mutation upload HTTP 422 (attempt 3)",
                          "mutation upload HTTP 422 (attempt 4)",
                          "mutation upload HTTP 422 hit quarantine threshold; dead-lettering head "
                          "transaction"));
}

TEST_F(MutationsUploadTest, OnlyRefusalsOfTheSameHeadCount) {
  twoProducts();
  test::FixedReplyServer refusing(400, R"({"error": "bad"})");
  const auto refused = connector(test::signedInRep, refusing.baseUrl());
  const std::string head = std::to_string(headId());
  EXPECT_EQ(uploadError<AuthError>(refused), AuthError::server(400));
  EXPECT_EQ(headFailure(), head + ":1");
  // This 401 comes from the development server through a second connector, while the count lives
  // in the store that both share.
  server().faults().set("mutations", Fault::unauthorizedJson, 1);
  EXPECT_EQ(uploadError<AuthError>(connector()), AuthError::server(401));
  EXPECT_EQ(headFailure(), head + ":1") << "an authorisation failure is not counted";
  // The 401 between the two refusals neither added to the count nor reset it, so 1 becomes 2.
  EXPECT_EQ(uploadError<AuthError>(refused), AuthError::server(400));
  EXPECT_EQ(headFailure(), head + ":2");

  // A count left by another head starts again at 1.
  exec("UPDATE _meta SET value = '17:4' WHERE key = 'upload_head_failure'");
  // Were the 4 taken over from head 17, this refusal would be the fifth and would set the
  // transaction aside.
  EXPECT_EQ(uploadError<AuthError>(refused), AuthError::server(400));
  EXPECT_EQ(headFailure(), head + ":1");
  EXPECT_THAT(deadLetters(), IsEmpty());
  EXPECT_EQ(queued(), 2);
}

// An answer that says nothing of the write says that the platform cannot be reached now: five
// hundreds, proxies' time-outs and throttling, a page that is not an answer (a captive portal's,
// a truncated body), no answer at all. However long the outage and however often the engine
// retries through it, nothing is counted and nothing set aside; the head goes up once the
// platform answers. A count a refusal left stays as it was through the outage.
TEST_F(MutationsUploadTest, AnOutageIsNeverCountedAndTheWriteGoesUpOnceThePlatformAnswers) {
  twoProducts();
  const std::string head = std::to_string(headId());
  // The count starts at 3, so just two outages wrongly counted would reach the fifth and lose the
  // write.
  exec("INSERT INTO _meta (id, key, value) VALUES ('m', 'upload_head_failure', '" + head +
       ":3')");
  struct Outage {
    int status;
    const char* body;
    const char* contentType;
    AuthError error;
  };
  // A failing status is reported as itself; a 200 or 204 whose body holds no readable results is a
  // decoding error.
  const Outage outages[] = {
      {500, "{}", "application/json", AuthError::server(500)},
      {502, "<html>Bad Gateway</html>", "text/html", AuthError::server(502)},
      {503, "", "text/plain", AuthError::server(503)},
      {504, "", "text/plain", AuthError::server(504)},
      {408, "", "text/plain", AuthError::server(408)},
      {429, R"({"error": "slow down"})", "application/json", AuthError::server(429)},
      {200, "<html>Sign in to the network</html>", "text/html", AuthError::decoding()},
      {200, R"({"results": [{"op_id": ")", "application/json", AuthError::decoding()},
      {204, "", "application/json", AuthError::decoding()},
  };
  for (const Outage& outage : outages) {
    test::FixedReplyServer down(outage.status, outage.body, outage.contentType);
    const auto uploader = connector(test::signedInRep, down.baseUrl());
    // Six tries are more than the five that set a head aside, so each kind of outage is tested
    // past the threshold.
    for (int retry = 0; retry < 6; ++retry) {
      EXPECT_EQ(uploadError<AuthError>(uploader), outage.error) << outage.status;
    }
    EXPECT_EQ(down.bodies().size(), 6u);
  }
  // The fault lasts for four requests and the loop below uses up all four, which leaves the server
  // healthy for the last upload.
  server().faults().set("mutations", Fault::wrongContentType, 4);
  for (int retry = 0; retry < 4; ++retry) {
    EXPECT_EQ(uploadError<AuthError>(connector()), AuthError::decoding());
  }
  // Nothing listens on port 1 of the loopback address: the connection is refused.
  const auto unreachable = connector(test::signedInRep, "http://127.0.0.1:1");
  for (int retry = 0; retry < 3; ++retry) {
    // Only the failure matters here; the type of error for a refused connection is left open.
    EXPECT_ANY_THROW(run(unreachable->uploadData(*store().db())));
  }
  EXPECT_EQ(headFailure(), head + ":3");
  EXPECT_THAT(deadLetters(), IsEmpty());
  EXPECT_EQ(queued(), 2);

  // After 54 + 4 + 3 = 61 failed attempts, a single upload sends the head and clears its count.
  upload();
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(headFailure(), "none");
  EXPECT_TRUE(server().data().row("commerce_products", "p-1"));
  EXPECT_TRUE(server().data().row("commerce_products", "p-2"));
  EXPECT_THAT(deadLetters(), IsEmpty());
}

// The body that first left the device is the one every retry sends, whatever the rep changed
// meanwhile; the change goes up after it, in the body of its own transaction.
TEST_F(MutationsUploadTest, ARetrySendsTheFirstAttemptsBodyAndTheChangeAfterIt) {
  twoProducts();
  const auto uploader = connector();
  server().faults().set("mutations", Fault::serverError, 1);
  EXPECT_EQ(uploadError<AuthError>(uploader), AuthError::server(500));
  script({"UPDATE commerce_products SET name = 'one, renamed' WHERE id = 'p-1'"});
  // Two inserts and the rename, which is queued as a transaction of its own.
  EXPECT_EQ(queued(), 3);

  // Each call sends one transaction: the first repeats the failed body, the second sends the
  // rename.
  upload();
  upload();
  EXPECT_EQ(queued(), 0);
  const auto bodies = sentBodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[1], bodies[0]) << "the retry carries the first body and its operation ids";
  // The row already says "one, renamed" when the retry goes out, so the body cannot have been
  // rebuilt from it.
  EXPECT_EQ(json::parse(bodies[0])["ops"][0]["data"]["name"], "one");
  const auto change = json::parse(bodies[2])["ops"];
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0]["data"]["name"], "one, renamed");
  EXPECT_EQ(server().data().row("commerce_products", "p-1")->at("name"), "one, renamed");
  EXPECT_THAT(texts("SELECT key FROM _meta WHERE key = 'upload_attempt_body'"), IsEmpty())
      << "a completed upload keeps no body";
}

TEST_F(MutationsUploadTest, RejectionsOfUnsentOrRepeatedOpIdsGiveOneDeadLetterEach) {
  twoProducts();
  test::FixedReplyServer platform(200, R"({"results": [
      {"op_id": "ghost", "status": "error", "message": "who?"},
      {"op_id": "ghost", "status": "error", "message": "again"}]})");
  run(connector(test::signedInRep, platform.baseUrl())->uploadData(*store().db()));
  // The first reason for "ghost" stands and "again" is dropped. Table, row id and operation are
  // empty, since no sent operation has that id.
  EXPECT_THAT(deadLetters(), ElementsAre("ghost|||who?|200|"));
  // The two operations really sent got no result, which counts as accepted, so they leave the
  // queue.
  EXPECT_EQ(queued(), 0);
  const auto bodies = platform.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(json::parse(bodies[0])["ops"].size(), 2u);
}

TEST_F(MutationsUploadTest, NothingIsSentWithoutATokenOrWithoutOperations) {
  twoProducts();
  EXPECT_EQ(uploadError<AuthError>(connector(test::noRep)), AuthError::notConfigured());
  EXPECT_EQ(queued(), 2);
  // Takes the two products out of the queue, so that the 3 in the log below counts only the
  // inventory operations.
  markUploaded();

  platform::LogCapture log("CommerceStore");
  script({"INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES ('a', 'p', 'v', 1)",
          "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES ('b', 'p', 'w', 1)",
          "INSERT INTO commerce_inventory_lot_consumptions (id, movement_id, lot_id, qty)"
          " VALUES ('c', 'm', 'l', 1)"});
  // The signed-out connector that threw above now completes: with nothing to send, the missing
  // token does not matter.
  run(connector(test::noRep)->uploadData(*store().db()));
  EXPECT_EQ(queued(), 0);
  EXPECT_THAT(log.messages(),
              ElementsAre("upload: acking 3 non-uploadable op(s) to drain the queue"));
  // The recorder covers the whole test, so this also shows that the attempt without a token sent
  // nothing.
  EXPECT_THAT(server().recorder().matching("/api/commerce/mutations"), IsEmpty());

  run(connector()->uploadData(*store().db()));  // an empty queue: nothing happens
  EXPECT_THAT(server().recorder().matching("/api/commerce/mutations"), IsEmpty());
}

}  // namespace
}  // namespace dz::services::connector
