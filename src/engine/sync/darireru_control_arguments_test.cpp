// The operation names and payloads of the control events.
#include "engine/sync/darireru_control_arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/db/column.h"
#include "engine/db/darireru_error.h"
#include "engine/db/table.h"

namespace dz::engine {
namespace {

using Args = DarireruControlArguments;

// Doubles as a check of the payload's kind: a missing payload throws from value() and a blob
// throws from std::get, so either one fails the test instead of comparing as empty text.
std::string payloadText(const ControlCall& call) {
  return std::get<std::string>(call.payload.value().value);
}

// The table covers the events with a text payload or none, except start, which has its own test.
// In the stream list, a key without parameters omits "params" while one with an empty object
// writes {}, so the two stay distinct.
TEST(CoreControl, EncodesEveryEventAsItsOperationAndPayload) {
  struct Case {
    Args arguments;
    const char* operation;
    std::optional<std::string> text;  // nullopt: SQL NULL
  };
  const Case cases[] = {
      {Args::textLine("{\"token_expires_in\": 5}"), "line_text", "{\"token_expires_in\": 5}"},
      {Args::updateSubscriptions({}), "update_subscriptions", "[]"},
      {Args::updateSubscriptions({{"a", std::nullopt}, {"b", JsonValue::Object{}}}),
       "update_subscriptions", R"([{"name":"a"},{"name":"b","params":{}}])"},
      {Args::stop(), "stop", std::nullopt},
      {Args::completedUpload(), "completed_upload", std::nullopt},
      {Args::didRefreshToken(), "refreshed_token", std::nullopt},
      {Args::connectionEstablished(), "connection", "established"},
      {Args::responseStreamEnd(), "connection", "end"},
  };
  for (const Case& c : cases) {
    const ControlCall call = encodeControlCall(c.arguments);
    EXPECT_EQ(call.operation, c.operation);
    if (c.text) {
      EXPECT_EQ(payloadText(call), *c.text) << c.operation;
    } else {
      EXPECT_FALSE(call.payload.has_value()) << c.operation << " must bind NULL, not ''";
    }
  }
  // Checked apart from the table, whose expected value can hold only text or NULL. Reading the
  // variant as Bytes proves that the line was not turned into a string.
  const ControlCall binary = encodeControlCall(Args::binaryLine({1, 2}));
  EXPECT_EQ(binary.operation, "line_binary");
  EXPECT_EQ(std::get<Bytes>(binary.payload.value().value), (Bytes{1, 2}));
}

TEST(CoreControl, StartAlwaysCarriesAllFiveKeys) {
  // Compares the exact text, which pins the key order as well as the empty {} and [] values.
  EXPECT_EQ(payloadText(encodeControlCall(Args::start({}))),
            R"({"parameters":{},"schema":{"tables":[],"raw_tables":[]},"include_defaults":true,)"
            R"("active_streams":[],"app_metadata":{}})");
  StartSyncIteration start;
  start.parameters = {{"route", JsonValue("north")}, {"n", JsonValue(1)}};
  start.schema = Schema({Table("items", {Column::text("name")})});
  start.includeDefaults = false;
  start.activeStreams = {{"day", JsonValue::Object{{"d", JsonValue(1.5)}}}};
  start.appMetadata = {{"v", "1"}};
  // Parsed back into a plain json value, so these checks concern the content and not the order of
  // keys.
  const auto payload = nlohmann::json::parse(payloadText(encodeControlCall(Args::start(start))));
  EXPECT_EQ(payload["parameters"], (nlohmann::json{{"route", "north"}, {"n", 1}}));
  EXPECT_EQ(payload["schema"]["tables"][0]["name"], "items");
  EXPECT_EQ(payload["include_defaults"], false);
  EXPECT_EQ(payload["active_streams"], nlohmann::json::parse(R"([{"name":"day","params":{"d":1.5}}])"));
  EXPECT_EQ(payload["app_metadata"], (nlohmann::json{{"v", "1"}}));

  // Replaces the whole parameter map and leaves the other fields as they just encoded, so the NaN
  // is the only possible cause of the error. nlohmann's dump would write a NaN as null without
  // complaint, so the refusal has to happen when the value is converted.
  start.parameters = {{"bad", JsonValue(std::nan(""))}};
  EXPECT_THROW(encodeControlCall(Args::start(start)), DarireruError);
}

// The three texts fix the key order "stream", "ttl", "priority" and show absent options leaving no
// key behind, not even a null. The priority is written as its bare code, here 1.
TEST(CoreControl, EncodesSubscriptionChangesLeavingOutAbsentValues) {
  EXPECT_EQ(nlohmann::ordered_json(SubscriptionChangeRequest::subscribe({"s", std::nullopt})).dump(),
            R"({"subscribe":{"stream":{"name":"s"}}})");
  EXPECT_EQ(nlohmann::ordered_json(SubscriptionChangeRequest::subscribe(
                                       {"s", JsonValue::Object{}}, 90, BucketPriority{1}))
                .dump(),
            R"({"subscribe":{"stream":{"name":"s","params":{}},"ttl":90,"priority":1}})");
  EXPECT_EQ(nlohmann::ordered_json(SubscriptionChangeRequest::unsubscribe({"s", std::nullopt})).dump(),
            R"({"unsubscribe":{"name":"s"}})");
}

}  // namespace
}  // namespace dz::engine
