// Control calls against the real sync core, and the answers the engine must reject.
#include "engine/sync/core_control.h"

#include <gtest/gtest.h>

#include "engine/db/testing/database_test_support.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/db/sql_cursor.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using Args = DarireruControlArguments;

// A connection whose darireru_control answers a fixed SQL value, to see what the engine makes of
// answers the real core never gives.
class FakeCore {
 public:
  // The database file is created when it does not exist, so a test can pass a fresh path. Call
  // answer() before control(), because answer() is what installs this object's version of
  // darireru_control on the connection.
  explicit FakeCore(const std::filesystem::path& file)
      : connection_(RawSqliteConnection::open(file.string(),
                                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {}

  // Makes darireru_control answer `answer` (nullopt: NULL) and records its arguments.
  void answer(std::optional<std::string> answer) {
    answer_ = std::move(answer);
    // SQLite hands `this` back to the static callback as user data, so the object must stay at the
    // same address while the function is registered. Registering the same name and argument count
    // again replaces the earlier function, which lets a test call answer() repeatedly.
    sqlite3_create_function_v2(connection_.connection(), "darireru_control", 2, SQLITE_UTF8, this,
                               &FakeCore::call, nullptr, nullptr, nullptr);
  }

  std::vector<Instruction> control(const Args& arguments) {
    // Wraps the raw handle in a lease context and uses the synchronous overload of control(), so
    // no pool, write lock or coroutine is involved.
    ConnectionLeaseContext context(NativeConnectionLease(connection_.connection()));
    return engine::control(context, arguments);
  }

  // Both fields are overwritten by each call of the SQL function and describe the latest one. The
  // payload is kept only as its SQLite type code, which is enough to tell a bound NULL from an
  // empty text.
  std::string lastOperation;
  int lastPayloadType = 0;

 private:
  static void call(sqlite3_context* context, int, sqlite3_value** args) {
    auto* self = static_cast<FakeCore*>(sqlite3_user_data(context));
    // Relies on the operation being bound as text: sqlite3_value_text returns a null pointer for
    // SQL NULL, which a std::string cannot be assigned from.
    self->lastOperation = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    self->lastPayloadType = sqlite3_value_type(args[1]);
    if (self->answer_) {
      // SQLITE_TRANSIENT makes SQLite take its own copy, so a later answer() may replace the
      // string. The length -1 means the text ends at its first NUL.
      sqlite3_result_text(context, self->answer_->c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_result_null(context);
    }
  }

  RawSqliteConnection connection_;
  std::optional<std::string> answer_;
};

// Shows that an empty list is a valid answer while NULL is not. NULL already fails when the cursor
// reads the text, hence SqlCursorError; the two later answers are well-formed JSON and fail only
// while being decoded.
TEST(CoreControl, RejectsANullAnswerAndAnAnswerOfNoInstructions) {
  dz::testing::TempDir dir;
  FakeCore core(dir.file("fake.sqlite"));

  core.answer("[]");
  EXPECT_TRUE(core.control(Args::stop()).empty());
  EXPECT_EQ(core.lastOperation, "stop");
  EXPECT_EQ(core.lastPayloadType, SQLITE_NULL);

  core.answer(std::nullopt);
  EXPECT_THROW(core.control(Args::completedUpload()), SqlCursorError);

  core.answer("[1]");
  EXPECT_THROW(core.control(Args::completedUpload()), nlohmann::json::exception);

  // The first instruction is valid and the second is unknown. The whole answer must be rejected,
  // so a caller never acts on the leading part of a bad list.
  core.answer(R"([{"DidCompleteSync": {}}, {"Unknown": {}}])");
  EXPECT_THROW(core.control(Args::completedUpload()), nlohmann::json::exception);
}

class CoreControlSync : public DatabaseTest {
 protected:
  // Goes through the overload that takes the write lease, and run() gives back the awaited result,
  // so the tests read as plain sequential calls.
  std::vector<Instruction> send(Args arguments) {
    return run(control(*db, std::move(arguments)));
  }
  std::vector<Instruction> line(const std::string& text) { return send(Args::textLine(text)); }

  // Picks the instructions holding a T, in answer order, and returns copies. Callers index the
  // temporary vector directly, so a member they want to keep has to be copied out of it by value.
  template <typename T>
  static std::vector<T> all(const std::vector<Instruction>& instructions) {
    std::vector<T> found;
    for (const Instruction& instruction : instructions) {
      if (const T* value = std::get_if<T>(&instruction.value)) found.push_back(*value);
    }
    return found;
  }

  std::shared_ptr<DarireruDatabaseImpl> db = open("control.db");
};

// A whole iteration through the engine's control call: every answer of the core decodes.
TEST_F(CoreControlSync, ADownloadThroughTheControlCallWritesRowsWithoutQueueingThem) {
  // The steps depend on each other: the core keeps the state of the iteration between calls, so
  // each line is judged against those sent before it.
  StartSyncIteration start;
  start.schema = db->schema();
  start.activeStreams = {{"s", std::nullopt}};
  auto instructions = send(Args::start(start));
  ASSERT_EQ(all<Instruction::EstablishSyncStream>(instructions).size(), 1u);
  const JsonValue::Object request = all<Instruction::EstablishSyncStream>(instructions)[0].request;
  const std::string clientId = run(db->get("SELECT darireru_client_id()", [](const SqlCursor& c) {
    return c.getString(0);
  }));
  EXPECT_EQ(request.at("client_id"), JsonValue(clientId));
  EXPECT_TRUE(all<Instruction::UpdateSyncStatus>(instructions).at(0).status.connecting);

  instructions = send(Args::connectionEstablished());
  EXPECT_TRUE(all<Instruction::UpdateSyncStatus>(instructions).at(0).status.connected);
  // A token with 3600 seconds left calls for no action; the same line with 10 seconds left,
  // further down, makes the core ask for new credentials.
  EXPECT_TRUE(line(R"({"token_expires_in": 3600})").empty());
  line(R"({"checkpoint": {"last_op_id": "2", "buckets": [{"bucket": "b", "count": 2}]}})");
  // The checkpoint announced two operations in bucket "b" and this line delivers both, so the
  // progress counter sinceLast goes to 2.
  instructions = line(
      R"({"data": {"bucket": "b", "ops": [)"
      R"({"op_id": "1", "op": "PUT", "type": "items", "id": "i1", "data": {"name": "قلم", "qty": 3}},)"
      R"({"op_id": "2", "op": "PUT", "type": "items", "id": "i2", "data": {"name": "ورق", "qty": 1}}]}})");
  const auto progress = all<Instruction::UpdateSyncStatus>(instructions).at(0).status.downloading;
  ASSERT_TRUE(progress.has_value());
  EXPECT_EQ(progress->buckets.at("b").sinceLast, 2);

  instructions = line(R"({"checkpoint_complete": {"last_op_id": "2"}})");
  EXPECT_EQ(all<Instruction::DidCompleteSync>(instructions).size(), 1u);
  const auto status = all<Instruction::UpdateSyncStatus>(instructions).at(0).status;
  EXPECT_FALSE(status.downloading.has_value());
  ASSERT_EQ(status.priorityStatus.size(), 1u);
  EXPECT_EQ(status.priorityStatus[0].priority, BucketPriority::fullSyncPriority);
  EXPECT_TRUE(status.priorityStatus[0].lastSyncedAt.has_value());

  const auto names = run(db->getAll("SELECT name FROM items ORDER BY id",
                                    [](const SqlCursor& c) { return c.getString(0); }));
  EXPECT_EQ(names, (std::vector<std::string>{"قلم", "ورق"}));
  // The core's own writes to items must not appear as local changes, so ks_crud stays empty after
  // the two downloaded rows.
  EXPECT_EQ(run(countRows(db, "ks_crud")), 0);

  // The remaining events answer instructions the engine decodes too.
  run(db->writeTransaction([](Transaction& tx) {
    // Runs inside a write transaction the caller already holds, so it uses the context directly
    // instead of control(), which would take the write lease itself.
    recordSubscriptionChange(tx, SubscriptionChangeRequest::subscribe({"s", std::nullopt}, 60));
  }));
  EXPECT_TRUE(send(Args::completedUpload()).empty());
  EXPECT_EQ(all<Instruction::FetchCredentials>(line(R"({"token_expires_in": 10})")).size(), 1u);
  EXPECT_EQ(all<Instruction::CloseSyncStream>(send(Args::updateSubscriptions({}))).size(), 1u);
  // The event before was answered with CloseSyncStream, so a new iteration is started before the
  // next event is tried. The two starts below follow the same pattern.
  send(Args::start(start));
  // A refreshed token closes the stream with hideDisconnect set, whereas the end of the response,
  // tested next, closes it with the flag clear.
  EXPECT_TRUE(all<Instruction::CloseSyncStream>(send(Args::didRefreshToken())).at(0).hideDisconnect);
  send(Args::start(start));
  EXPECT_FALSE(all<Instruction::CloseSyncStream>(send(Args::responseStreamEnd())).at(0).hideDisconnect);
  send(Args::start(start));
  instructions = send(Args::stop());
  const auto stopped = all<Instruction::UpdateSyncStatus>(instructions).at(0).status;
  EXPECT_FALSE(stopped.connected);
  EXPECT_FALSE(stopped.connecting);
  ASSERT_EQ(stopped.streams.size(), 1u);
  // The subscription was recorded after the only completed download, so it is listed in the status
  // without a sync time.
  EXPECT_FALSE(stopped.streams[0].subscription.lastSyncedAt.has_value()) << "subscribed after the sync";
}

// The first case catches the error by hand because it checks the kind and the message, which
// EXPECT_THROW alone cannot do.
TEST_F(CoreControlSync, TheCoresRefusalArrivesAsAnSqliteError) {
  try {
    send(Args::binaryLine({1}));
    FAIL() << "expected an error";
  } catch (const DarireruError& error) {
    EXPECT_TRUE(error.isSqliteError());
    EXPECT_NE(error.description().find("binary sync lines are not supported"), std::string::npos);
  }
  // An iteration is started first so that the line itself is what gets refused. The engine
  // forwards line text unparsed, so malformed JSON surfaces as the core's DarireruError and not as
  // a JSON exception of the engine.
  send(Args::start({}));
  EXPECT_THROW(line("{not json"), DarireruError);
}

}  // namespace
}  // namespace dz::engine
