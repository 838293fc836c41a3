/*
 * Checks what a status snapshot answers, mostly by feeding it core status JSON, so that decoding
 * and derivation are exercised together. The helper snapshot() completes a JSON fragment, decodes
 * it into a MutableSyncStatus and builds the snapshot from that. Errors live beside the core part
 * of the status, so their test fills the mutable status directly.
 */
#include "engine/status/sync_status_data_impl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/status/testing/status_test_support.h"

namespace dz::engine {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// A snapshot of the core status given as the JSON members after "connecting".
SyncStatusDataImpl snapshot(const std::string& members) {
  MutableSyncStatus status;
  // The prefix ends in a comma and the brace follows at once, so members must hold at least one
  // member and no trailing comma, or parsing throws.
  status.core = json::parse(R"({"connected": true, "connecting": false, )" + members + "}")
                    .get<CoreDownloadSyncStatus>();
  return SyncStatusDataImpl(status);
}

using testing_support::messageOf;

// Both streams share the name "s" and differ in their parameters. Both carry progress because the
// decoder requires it; whether a snapshot shows it depends on the "downloading" member a test puts
// in front.
constexpr const char* kTwoStreams = R"("streams": [
    {"name": "s", "active": true, "is_default": false, "has_explicit_subscription": true,
     "last_synced_at": 50, "progress": {"total": 10, "downloaded": 3}},
    {"name": "s", "parameters": {"a": 1, "b": [true, "x"]}, "active": true, "is_default": false,
     "has_explicit_subscription": true, "progress": {"total": 8, "downloaded": 8}}
  ])";

TEST(SyncStatusModelSnapshot, EmptyStatus) {
  const SyncStatusDataImpl empty;
  EXPECT_FALSE(empty.connected());
  EXPECT_FALSE(empty.connecting());
  EXPECT_FALSE(empty.downloading());
  EXPECT_EQ(empty.downloadProgress(), nullptr);
  EXPECT_FALSE(empty.uploading());
  EXPECT_FALSE(empty.lastSyncedAt().has_value());
  EXPECT_FALSE(empty.hasSynced());
  EXPECT_EQ(empty.anyError(), nullptr);
  EXPECT_TRUE(empty.priorityStatusEntries().empty());
  EXPECT_TRUE(empty.syncStreams().empty());
  // With no entries at all, the fallback echoes the requested priority 3 with no time and a
  // definite false.
  EXPECT_EQ(empty.statusForPriority(BucketPriority{3}),
            (PriorityStatusEntry{BucketPriority{3}, std::nullopt, false}));
}

// Uses the same two streams without and then with a "downloading" member, so a difference in their
// progress can come from nothing else.
TEST(SyncStatusModelSnapshot, StreamProgressOnlyWhileDownloading) {
  const SyncStatusDataImpl idle = snapshot(R"("priority_status": [], )" + std::string(kTwoStreams));
  EXPECT_FALSE(idle.downloading());
  EXPECT_EQ(idle.downloadProgress(), nullptr);
  ASSERT_EQ(idle.syncStreams().size(), 2u);
  for (const SyncStreamStatus& stream : idle.syncStreams()) {
    EXPECT_FALSE(stream.progress.has_value());
  }
  // Hiding the progress leaves the subscription alone: last_synced_at 50 still counts as synced.
  EXPECT_TRUE(idle.syncStreams()[0].subscription.hasSynced());
  ASSERT_TRUE(idle.forStream(SyncStreamDescription{"s", std::nullopt}).has_value());
  EXPECT_FALSE(idle.forStream(SyncStreamDescription{"s", std::nullopt})->progress.has_value());

  // An empty bucket map is still a running download, so a progress object must exist. Its total is
  // 0, and the fraction is expected to be 0 where a plain 0/0 would give NaN.
  const SyncStatusDataImpl busy = snapshot(
      R"("priority_status": [], "downloading": {"buckets": {}}, )" + std::string(kTwoStreams));
  EXPECT_TRUE(busy.downloading());
  ASSERT_NE(busy.downloadProgress(), nullptr);
  EXPECT_EQ(busy.downloadProgress()->totalOperations(), 0);
  EXPECT_EQ(busy.downloadProgress()->fraction(), 0.0f);
  ASSERT_EQ(busy.syncStreams().size(), 2u);
  EXPECT_EQ(busy.syncStreams()[0].progress, ProgressCounters(10, 3));
  EXPECT_EQ(busy.syncStreams()[1].progress, ProgressCounters(8, 8));
  EXPECT_EQ(busy.forStream(SyncStreamDescription{"s", std::nullopt})->progress,
            ProgressCounters(10, 3));
}

TEST(SyncStatusModelSnapshot, ProgressIsDerivedFromBuckets) {
  const SyncStatusDataImpl status = snapshot(R"("priority_status": [],
    "downloading": {"buckets": {
      "a": {"priority": 1, "at_last": 10, "since_last": 5, "target_count": 30},
      "b": {"priority": 3, "at_last": 0, "since_last": 2, "target_count": 4}}},
    "streams": [])");
  ASSERT_NE(status.downloadProgress(), nullptr);
  // Bucket a contributes 30 - 10 = 20 operations with 5 downloaded, and b contributes 4 - 0 = 4
  // with 2 downloaded, giving 24 and 7.
  EXPECT_EQ(status.downloadProgress()->totalOperations(), 24);
  EXPECT_EQ(status.downloadProgress()->downloadedOperations(), 7);
  // Bucket b has priority 3 and is left out here, so a's 20 and 5 remain.
  EXPECT_EQ(status.downloadProgress()->untilPriority(BucketPriority{1}), ProgressCounters(20, 5));
}

TEST(SyncStatusModelSnapshot, LastSyncedAtComesOnlyFromTheFullSyncEntry) {
  // 2147483647 is the code of the full sync priority. A last_synced_at of 0 must give the epoch,
  // which is distinct from no time at all. In the last case the first full sync entry wins with
  // 90, although a later one says 120 and its own has_synced is false.
  const struct {
    const char* priorities;
    std::optional<sys_seconds> expected;
  } cases[] = {
      {R"([{"priority": 1, "last_synced_at": 60, "has_synced": true}])", std::nullopt},
      // has_synced of the entry is not consulted.
      {R"([{"priority": 2147483647, "has_synced": true}])", std::nullopt},
      {R"([{"priority": 2147483647, "last_synced_at": 0}])", sys_seconds{}},
      {R"([{"priority": 1, "last_synced_at": 60},
           {"priority": 2147483647, "last_synced_at": 90, "has_synced": false},
           {"priority": 2147483647, "last_synced_at": 120}])",
       sys_seconds(seconds(90))},
  };
  for (const auto& c : cases) {
    // Adds the JSON of the current case to a failure message, since all cases share the same
    // expectations.
    SCOPED_TRACE(c.priorities);
    const auto status =
        snapshot(R"("priority_status": )" + std::string(c.priorities) + R"(, "streams": [])");
    EXPECT_EQ(status.lastSyncedAt(), c.expected);
    EXPECT_EQ(status.hasSynced(), c.expected.has_value());
  }
}

TEST(SyncStatusModelSnapshot, StatusForPriorityTakesFirstEntryOfThatOrLowerPriority) {
  const auto partial = snapshot(R"("priority_status": [
      {"priority": 1, "last_synced_at": 60, "has_synced": true}], "streams": [])");
  const PriorityStatusEntry one{BucketPriority{1}, sys_seconds(seconds(60)), true};
  EXPECT_EQ(partial.priorityStatusEntries(), std::vector<PriorityStatusEntry>{one});
  EXPECT_EQ(partial.statusForPriority(BucketPriority{1}), one);
  // 1 >= 0, so the entry answers and keeps its own priority 1 instead of the 0 asked for.
  EXPECT_EQ(partial.statusForPriority(BucketPriority{0}), one);
  // 1 < 2 rules the entry out, and without a full sync entry the fallback has no time to offer.
  EXPECT_EQ(partial.statusForPriority(BucketPriority{2}),
            (PriorityStatusEntry{BucketPriority{2}, std::nullopt, false}));

  const auto complete = snapshot(R"("priority_status": [
      {"priority": 1, "last_synced_at": 60, "has_synced": true},
      {"priority": 2147483647, "last_synced_at": 30}], "streams": [])");
  // Entry 1 is skipped and the full sync entry comes back as stored: its own priority, and an
  // absent hasSynced because the JSON omits has_synced. The fallback would have returned priority
  // 2 and a definite true.
  EXPECT_EQ(complete.statusForPriority(BucketPriority{2}),
            (PriorityStatusEntry{BucketPriority{2147483647}, sys_seconds(seconds(30)),
                                 std::nullopt}));
  EXPECT_EQ(complete.statusForPriority(BucketPriority{2147483647}).lastSyncedAt,
            sys_seconds(seconds(30)));
}

TEST(SyncStatusModelSnapshot, ErrorsAreHandedOutAndDownloadErrorWins) {
  // Exception pointers are equal when both are null or both refer to the same exception object, so
  // the comparisons below check that the stored errors themselves are handed out.
  const auto download = std::make_exception_ptr(std::runtime_error("download failed"));
  const auto upload = std::make_exception_ptr(std::runtime_error("upload failed"));
  const struct {
    std::exception_ptr download, upload, any;
  } cases[] = {
      {nullptr, nullptr, nullptr},
      {download, nullptr, download},
      {nullptr, upload, upload},
      {download, upload, download},
  };
  for (const auto& c : cases) {
    MutableSyncStatus status;
    status.internalDownloadError = c.download;
    status.internalUploadError = c.upload;
    status.uploading = true;
    // This local hides the helper function of the same name inside the loop.
    const SyncStatusDataImpl snapshot(status);
    EXPECT_TRUE(snapshot.uploading());
    EXPECT_EQ(snapshot.downloadError(), c.download);
    EXPECT_EQ(snapshot.uploadError(), c.upload);
    EXPECT_EQ(snapshot.anyError(), c.any);
  }
  MutableSyncStatus status;
  status.internalDownloadError = download;
  EXPECT_EQ(messageOf(SyncStatusDataImpl(status).anyError()), "download failed");
}

TEST(SyncStatusModelSnapshot, ForStreamMatchesNameAndParametersStrictly) {
  // All four streams are named "s", so the parameters alone tell them apart. The active and
  // is_default flags differ from entry to entry and act as markers showing which one was found.
  const auto status = snapshot(R"("priority_status": [], "streams": [
    {"name": "s", "active": true, "is_default": false, "has_explicit_subscription": true,
     "progress": {"total": 0, "downloaded": 0}},
    {"name": "s", "parameters": {"a": 1, "b": [true, "x", -2]}, "active": false,
     "is_default": false, "has_explicit_subscription": true,
     "progress": {"total": 0, "downloaded": 0}},
    {"name": "s", "parameters": {"a": 1.0}, "active": true, "is_default": true,
     "has_explicit_subscription": false, "progress": {"total": 0, "downloaded": 0}},
    {"name": "s", "parameters": {}, "active": false, "is_default": true,
     "has_explicit_subscription": false, "progress": {"total": 0, "downloaded": 0}}
  ])");
  // std::nullopt asks for the stream without parameters, while json::object() asks for the one
  // whose parameters are an empty object.
  const auto find = [&](const char* name, std::optional<json> parameters) {
    return status.forStream(SyncStreamDescription{name, std::move(parameters)});
  };

  // Without parameters: the first entry, not the one with an empty object.
  ASSERT_TRUE(find("s", std::nullopt).has_value());
  EXPECT_FALSE(find("s", std::nullopt)->subscription.parameters.has_value());
  // Key order does not matter; values must match exactly.
  ASSERT_TRUE(find("s", json::parse(R"({"b": [true, "x", -2], "a": 1})")).has_value());
  EXPECT_FALSE(find("s", json::parse(R"({"b": [true, "x", -2], "a": 1})"))->subscription.active);
  // The integer 1 and the number 1.0 name different streams.
  ASSERT_TRUE(find("s", json::parse(R"({"a": 1.0})")).has_value());
  EXPECT_TRUE(find("s", json::parse(R"({"a": 1.0})"))->subscription.active);
  // Neither near match qualifies: one entry has the integer 1 but also a "b", the other has just
  // "a" but as 1.0.
  EXPECT_FALSE(find("s", json::parse(R"({"a": 1})")).has_value());
  // The empty object must reach the last entry, which is marked as default, and not the first,
  // which has no parameters.
  EXPECT_TRUE(find("s", json::object())->subscription.isDefault);

  // Near misses: a shorter array, 2 in place of -2, an extra key whose value is null, and a string
  // in place of a number.
  for (const char* other : {R"({"a": 1, "b": [true, "x"]})", R"({"a": 1, "b": [true, "x", 2]})",
                            R"({"a": 1, "b": [true, "x", -2], "c": null})", R"({"a": "1"})"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(find("s", json::parse(other)).has_value());
  }
  // A different name fails even though an entry without parameters exists.
  EXPECT_FALSE(find("t", std::nullopt).has_value());
}

}  // namespace
}  // namespace dz::engine
