/*
 * Decodes status texts by parsing and then converting, and checks both the values and the
 * failures. One full document covers the fields; the other tests cover an absent download, the
 * error for a missing key, and a table of inputs that each break one rule. The table's helpers
 * wrap a fragment in an otherwise valid status, so that the fragment alone causes the failure.
 */
#include "engine/status/core_sync_status.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace dz::engine {
namespace {

using nlohmann::json;

// Parse errors and decoding errors are both json::exception types, so a syntax slip in a test's
// text would satisfy EXPECT_THROW as well: inputs meant to break a format rule must still be
// well-formed JSON.
CoreDownloadSyncStatus decode(const std::string& text) {
  return json::parse(text).get<CoreDownloadSyncStatus>();
}

// The three priority entries show an optional field that is set, null and missing. The first
// stream gives parameters and the second leaves them out.
TEST(SyncStatusModelDecoding, DecodesEveryFieldInOrder) {
  const auto status = decode(R"({
    "connected": true,
    "connecting": false,
    "priority_status": [
      {"priority": 2147483647, "last_synced_at": 1700000000, "has_synced": true},
      {"priority": 1, "last_synced_at": 0, "has_synced": null},
      {"priority": 3}
    ],
    "downloading": {"buckets": {
      "b1": {"priority": 1, "at_last": 10, "since_last": 5, "target_count": 30}
    }},
    "streams": [
      {"name": "orders", "parameters": {"region": "north", "n": 1}, "active": true,
       "is_default": false, "has_explicit_subscription": true, "expires_at": 1700000100,
       "last_synced_at": null, "progress": {"total": 12, "downloaded": 4}},
      {"name": "catalog", "active": false, "is_default": true,
       "has_explicit_subscription": false, "progress": {"total": 0, "downloaded": 0}}
    ]
  })");

  EXPECT_TRUE(status.connected);
  EXPECT_FALSE(status.connecting);

  // ASSERT rather than EXPECT, since the lines below index the list.
  ASSERT_EQ(status.priorityStatus.size(), 3u);
  EXPECT_EQ(status.priorityStatus[0],
            (PriorityStatusEntry{BucketPriority{2147483647},
                                 std::chrono::sys_seconds(std::chrono::seconds(1700000000)),
                                 true}));
  // 0 is the epoch itself, not "never"; a null has_synced is absent.
  EXPECT_EQ(status.priorityStatus[1],
            (PriorityStatusEntry{BucketPriority{1}, std::chrono::sys_seconds{}, std::nullopt}));
  // An entry with nothing but a priority is complete: both optionals stay empty.
  EXPECT_EQ(status.priorityStatus[2],
            (PriorityStatusEntry{BucketPriority{3}, std::nullopt, std::nullopt}));

  ASSERT_TRUE(status.downloading.has_value());
  ASSERT_EQ(status.downloading->buckets.size(), 1u);
  // In field order: priority 1, at_last 10, since_last 5, target_count 30.
  EXPECT_EQ(status.downloading->buckets.at("b1"), (BucketProgress{BucketPriority{1}, 10, 5, 30}));

  ASSERT_EQ(status.streams.size(), 2u);
  const SyncStreamStatus& orders = status.streams[0];
  EXPECT_EQ(orders.subscription.name, "orders");
  ASSERT_TRUE(orders.subscription.parameters.has_value());
  // Compares parsed objects, so it doesn't matter that the input has region before n.
  EXPECT_EQ(*orders.subscription.parameters, json::parse(R"({"n": 1, "region": "north"})"));
  EXPECT_TRUE(orders.subscription.active);
  EXPECT_FALSE(orders.subscription.isDefault);
  EXPECT_TRUE(orders.subscription.hasExplicitSubscription);
  ASSERT_TRUE(orders.subscription.expiresAt.has_value());
  // 1700000100 is far below 2^53, so a double holds it exactly and the comparison needs no
  // tolerance.
  EXPECT_EQ(orders.subscription.expiresAt->time_since_epoch().count(), 1700000100.0);
  // The JSON null gives an empty optional, and hasSynced() must then be false.
  EXPECT_FALSE(orders.subscription.lastSyncedAt.has_value());
  EXPECT_FALSE(orders.subscription.hasSynced());
  // Total comes first, then downloaded.
  EXPECT_EQ(orders.progress, ProgressCounters(12, 4));

  const SyncStreamStatus& catalog = status.streams[1];
  EXPECT_EQ(catalog.subscription.name, "catalog");
  EXPECT_FALSE(catalog.subscription.parameters.has_value());
  EXPECT_TRUE(catalog.subscription.isDefault);
}

TEST(SyncStatusModelDecoding, AbsentOrNullDownloadingMeansNoDownload) {
  for (const char* text : {
           R"({"connected": false, "connecting": true, "priority_status": [], "streams": []})",
           R"({"connected": false, "connecting": true, "priority_status": [],
               "downloading": null, "streams": []})"}) {
    // Adds the input to a failure message, since both texts run through the same checks.
    SCOPED_TRACE(text);
    const auto status = decode(text);
    EXPECT_FALSE(status.downloading.has_value());
    EXPECT_TRUE(status.connecting);
    EXPECT_TRUE(status.streams.empty());
  }
}

TEST(SyncStatusModelDecoding, MissingStreamsFailsWithTheKeyNamed) {
  // Uses try and catch instead of EXPECT_THROW because the message is checked too. An exception of
  // another type isn't caught here and fails the test as well.
  try {
    decode(R"({"connected": false, "connecting": false, "priority_status": []})");
    FAIL() << "decoded a status without \"streams\"";
  } catch (const json::out_of_range& error) {
    EXPECT_NE(std::string(error.what()).find("'streams'"), std::string::npos) << error.what();
  }
}

// Every input breaks one rule of the status JSON; each must fail with a decoding error rather
// than decode into a made-up value.
TEST(SyncStatusModelDecoding, RejectsStatusesThatBreakTheFormat) {
  // The members of a valid stream without the braces and without progress, so that each case can
  // add a progress of its own, or none.
  const std::string stream =
      R"("name": "s", "active": true, "is_default": false, "has_explicit_subscription": false)";
  const auto withStream = [](const std::string& entry) {
    return R"({"connected": false, "connecting": false, "priority_status": [], "streams": [)" +
           entry + "]}";
  };
  const auto withPriority = [](const std::string& entry) {
    return R"({"connected": false, "connecting": false, "priority_status": [)" + entry +
           R"(], "streams": []})";
  };
  // Takes the whole downloading value, not just the buckets: "{}" gives a download without a
  // buckets key.
  const auto withBuckets = [](const std::string& buckets) {
    return R"({"connected": false, "connecting": false, "priority_status": [],
               "downloading": )" +
           buckets + R"(, "streams": []})";
  };

  // Each row's why text identifies it in a failure. The range cases sit one past the limit:
  // 2147483648 is 2^31 and 9223372036854775808 is 2^63, each just above the largest signed value
  // of its width.
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"not an object", "[]"},
      {"streams null", R"({"connected": false, "connecting": false, "priority_status": [],
                          "streams": null})"},
      {"connected missing", R"({"connecting": false, "priority_status": [], "streams": []})"},
      {"connected as text", R"({"connected": "true", "connecting": false,
                               "priority_status": [], "streams": []})"},
      {"connecting null", R"({"connected": true, "connecting": null, "priority_status": [],
                             "streams": []})"},
      {"priority_status missing", R"({"connected": true, "connecting": false, "streams": []})"},
      {"priority missing", withPriority(R"({"last_synced_at": 5})")},
      {"priority not an integer", withPriority(R"({"priority": 1.5})")},
      {"priority as text", withPriority(R"({"priority": "1"})")},
      {"priority negative", withPriority(R"({"priority": -1})")},
      {"priority above 2^31 - 1", withPriority(R"({"priority": 2147483648})")},
      {"last_synced_at as text", withPriority(R"({"priority": 1, "last_synced_at": "60"})")},
      {"last_synced_at fractional", withPriority(R"({"priority": 1, "last_synced_at": 1.5})")},
      {"has_synced as number", withPriority(R"({"priority": 1, "has_synced": 1})")},
      {"downloading without buckets", withBuckets("{}")},
      {"bucket counter missing",
       withBuckets(R"({"buckets": {"a": {"priority": 1, "at_last": 0, "since_last": 0}}})")},
      {"bucket counter fractional",
       withBuckets(R"({"buckets": {"a": {"priority": 1, "at_last": 0.5, "since_last": 0,
                                         "target_count": 1}}})")},
      {"bucket counter beyond 64 bits",
       withBuckets(R"({"buckets": {"a": {"priority": 1, "at_last": 0, "since_last": 0,
                                         "target_count": 9223372036854775808}}})")},
      {"stream without progress", withStream("{" + stream + "}")},
      {"stream progress null", withStream("{" + stream + R"(, "progress": null})")},
      {"stream progress without downloaded",
       withStream("{" + stream + R"(, "progress": {"total": 1}})")},
      {"stream progress beyond 32 bits",
       withStream("{" + stream + R"(, "progress": {"total": 2147483648, "downloaded": 0}})")},
      {"stream name missing",
       withStream(R"({"active": true, "is_default": false, "has_explicit_subscription": false,
                      "progress": {"total": 0, "downloaded": 0}})")},
      {"stream parameters not an object",
       withStream("{" + stream + R"(, "parameters": [1], "progress": {"total": 0,
                  "downloaded": 0}})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // json::exception is the base of the library's error types, so a type_error for a wrong type
    // and an out_of_range for a missing key both count.
    EXPECT_THROW(decode(c.text), json::exception);
  }
}

}  // namespace
}  // namespace dz::engine
