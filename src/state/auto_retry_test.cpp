/*
 * Checks the rules for automatic sync retries: how long each attempt waits, which error texts
 * count as authorisation failures, and what is decided from a snapshot together with the session,
 * reachability, attempt count and pending retry. Snapshots are built by hand and handed straight
 * to the functions, so no timer or network takes part. The last test keeps the attempt count and
 * the scheduled flag itself and feeds them back into the next decision, which checks a whole
 * sequence and not just single answers.
 */
#include "state/auto_retry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dz::state {
namespace {

using Kind = AutoRetryDecision::Kind;
using std::chrono::seconds;

// The connected and connecting flags keep their defaults, so a test that needs one sets it on the
// result.
store::SyncSnapshot failed(std::optional<std::string> download,
                           std::optional<std::string> upload = std::nullopt) {
  store::SyncSnapshot snapshot;
  snapshot.downloadError = std::move(download);
  snapshot.uploadError = std::move(upload);
  return snapshot;
}

TEST(AutoRetry, DelaysDoubleFromFiveAndStopAtSixty) {
  // Doubling gives 5, 10, 20 and 40; attempt 4 would give 80 and is held at 60.
  const std::vector<int> expected = {5, 10, 20, 40, 60, 60, 60};
  for (int attempt = 0; attempt < static_cast<int>(expected.size()); ++attempt) {
    EXPECT_EQ(autoRetryDelay(attempt), seconds(expected[attempt])) << attempt;
  }
  // Plain integer doubling would overflow long before attempt 1000, so the cap has to hold without
  // it.
  EXPECT_EQ(autoRetryDelay(1000), seconds(60));
}

TEST(AutoRetry, AuthorisationWordsMatchOnlyAsWholeWords) {
  struct Case {
    std::optional<std::string> download;
    std::optional<std::string> upload;
    bool expected;
  };
  // The word must be bounded on both sides: in "status=403;" the signs around the number do that,
  // while in "error 4010" the extra digit makes another word. Letter case does not matter.
  const std::vector<Case> cases = {
      {"HTTP 401", std::nullopt, true},
      {"status=403;", std::nullopt, true},
      {"Unauthorized", std::nullopt, true},
      {"request FORBIDDEN by policy", std::nullopt, true},
      {"token: unauthorized\nretry later", std::nullopt, true},
      {"error 4010", std::nullopt, false},
      {"code401", std::nullopt, false},
      {"unauthorizedly", std::nullopt, false},
      {"x_401_y", std::nullopt, true},  // the underscore separates words
      {"x401", std::nullopt, false},
      {"401é", std::nullopt, false},   // a letter outside ASCII joins the word
      {"خطأ 401", std::nullopt, true},
      {"connection refused", std::nullopt, false},
      {std::nullopt, "HTTP 403", true},
      // Only the download error is read when both are present.
      {"timeout", "HTTP 403", false},
      {"", "HTTP 403", false},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAuthorizationFailure(failed(c.download, c.upload)), c.expected)
        << c.download.value_or("<none>") << " / " << c.upload.value_or("<none>");
  }
}

TEST(AutoRetry, GivesUpOnEveryStopCondition) {
  // With these values a plain timeout only keeps waiting, as the last test shows for attempt 3, so
  // it is the changes below that turn the decision to giveUp.
  const AutoRetryConditions ready{.sessionReady = true, .reachable = true, .attempt = 3,
                                  .retryScheduled = true};
  store::SyncSnapshot connected;
  connected.connected = true;
  EXPECT_EQ(decideAutoRetry(connected, ready).kind, Kind::giveUp);

  auto notReady = ready;
  notReady.sessionReady = false;
  EXPECT_EQ(decideAutoRetry(failed("timeout"), notReady).kind, Kind::giveUp);

  auto offline = ready;
  offline.reachable = false;
  EXPECT_EQ(decideAutoRetry(failed("timeout"), offline).kind, Kind::giveUp);

  EXPECT_EQ(decideAutoRetry(failed("HTTP 401"), ready).kind, Kind::giveUp);

  // An authorisation failure gives up even while connecting.
  auto connecting = failed("HTTP 401");
  connecting.connecting = true;
  EXPECT_EQ(decideAutoRetry(connecting, ready).kind, Kind::giveUp);
}

TEST(AutoRetry, ConnectingSnapshotChangesNothing) {
  store::SyncSnapshot connecting = failed("timeout");
  connecting.connecting = true;
  // None, some and all of the five attempts used: a spent count must not turn a connection in
  // progress into exhausted.
  for (int attempt : {0, 2, 5}) {
    EXPECT_EQ(decideAutoRetry(connecting, {true, true, attempt, false}).kind, Kind::unchanged);
  }
}

// Plays the decisions the way the app state applies them: five retries 5, 10, 20, 40 and 60 s
// apart, failed snapshots in between scheduling nothing, and no sixth attempt.
TEST(AutoRetry, FiveRetriesThenNoMore) {
  int attempt = 0;
  bool scheduled = false;
  bool willRetry = false;
  std::vector<seconds> delays;
  // Rounds 0 to 4 each schedule once and then keep waiting. From round 5 the attempt count is 5
  // with nothing scheduled, so both passes answer exhausted.
  for (int round = 0; round < 8; ++round) {
    // A failed snapshot while a retry waits: nothing more is scheduled.
    for (int extra = 0; extra < 2; ++extra) {
      const auto decision = decideAutoRetry(failed("timeout"), {true, true, attempt, scheduled});
      switch (decision.kind) {
        case Kind::schedule:
          willRetry = true;
          ++attempt;
          scheduled = true;
          delays.push_back(decision.delay);
          break;
        // Round 4 comes here with attempt already at 5: the fifth retry is still due, so the limit
        // must not end it early.
        case Kind::keepWaiting:
          willRetry = true;
          break;
        case Kind::exhausted:
          willRetry = false;
          scheduled = false;
          break;
        default:
          FAIL() << "unexpected decision";
      }
    }
    scheduled = false;  // the retry ran and cleared its task before re-evaluating
  }
  EXPECT_EQ(delays, (std::vector<seconds>{seconds(5), seconds(10), seconds(20), seconds(40),
                                          seconds(60)}));
  EXPECT_EQ(attempt, kMaxAutoRetryAttempts);
  EXPECT_FALSE(willRetry);
}

}  // namespace
}  // namespace dz::state
