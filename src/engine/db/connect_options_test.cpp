/*
 * Checks the connection options as plain values and the two ways to build a request logger
 * configuration. The options tests construct them with each constructor and read the fields back.
 * The logger tests call logHandler directly, with no HTTP request involved, and inspect what
 * arrived in a recording logger or a captured vector.
 */
#include "engine/db/connect_options.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace dz::engine {
namespace {

// Records which operation each line went through.
class RecordingLogger final : public LoggerProtocol {
 public:
  using Entry = std::tuple<LogSeverity, std::string, std::optional<std::string>>;

  // Each override stores the severity of the method itself, so a line routed to the wrong logger
  // method shows up as a wrong entry.
  void info(const std::string& m, std::optional<std::string> t) override {
    entries.emplace_back(LogSeverity::info, m, t);
  }
  void error(const std::string& m, std::optional<std::string> t) override {
    entries.emplace_back(LogSeverity::error, m, t);
  }
  void debug(const std::string& m, std::optional<std::string> t) override {
    entries.emplace_back(LogSeverity::debug, m, t);
  }
  void warning(const std::string& m, std::optional<std::string> t) override {
    entries.emplace_back(LogSeverity::warning, m, t);
  }
  void fault(const std::string& m, std::optional<std::string> t) override {
    entries.emplace_back(LogSeverity::fault, m, t);
  }

  // Kept in call order, which the tests rely on when they compare by index.
  std::vector<Entry> entries;
};

TEST(ConnectOptions, DefaultsMatchTheSyncClientsExpectations) {
  ConnectOptions options;
  EXPECT_EQ(options.crudThrottle.count(), 1.0);
  EXPECT_EQ(options.retryDelay.count(), 5.0);
  EXPECT_TRUE(options.params.empty());
  EXPECT_TRUE(options.appMetadata.empty());
  EXPECT_TRUE(options.newClientImplementation);
  EXPECT_FALSE(options.clientConfiguration.has_value());
  EXPECT_TRUE(options.includeDefaultStreams);
}

TEST(ConnectOptions, ConstructorsKeepEveryValue) {
  ConnectOptions::Params params{{"region", JsonValue("north")}, {"limit", JsonValue(3)}};
  // Any chrono duration converts to seconds held as a double, so 250 ms becomes 0.25, which a
  // double holds exactly and EXPECT_EQ can compare.
  ConnectOptions first(std::chrono::milliseconds(250), std::chrono::seconds(30), params,
                       SyncClientConfiguration{}, {{"app", "pos"}}, false);
  EXPECT_EQ(first.crudThrottle.count(), 0.25);
  EXPECT_EQ(first.retryDelay.count(), 30.0);
  EXPECT_EQ(first.params, params);
  EXPECT_EQ(first.appMetadata, (ConnectOptions::AppMetadata{{"app", "pos"}}));
  EXPECT_TRUE(first.newClientImplementation);
  EXPECT_TRUE(first.clientConfiguration.has_value());
  EXPECT_FALSE(first.includeDefaultStreams);

  // The bool in fourth place selects the constructor that takes newClientImplementation; the other
  // one expects a client configuration there and sets the flag to true.
  ConnectOptions second(ConnectOptions::Seconds(2.0), ConnectOptions::Seconds(7.5), {}, false);
  EXPECT_FALSE(second.newClientImplementation);
  EXPECT_EQ(second.retryDelay.count(), 7.5);
  EXPECT_TRUE(second.includeDefaultStreams);
  EXPECT_FALSE(second.clientConfiguration.has_value());
}

TEST(ConnectOptions, RequestLoggerWritesThroughTheLoggerWithSeverityAndTag) {
  auto logger = std::make_shared<RecordingLogger>();
  // Severity is fixed when a configuration is built, so each one needs its own; all of them share
  // one logger.
  for (LogSeverity severity : kAllLogSeverities) {
    SyncRequestLoggerConfiguration configuration(SyncRequestLogLevel::headers, logger, severity,
                                                 "SyncRequests");
    EXPECT_EQ(configuration.requestLevel, SyncRequestLogLevel::headers);
    configuration.logHandler("POST https://sync.example/sync/stream");
  }
  SyncRequestLoggerConfiguration untagged(SyncRequestLogLevel::info, logger, LogSeverity::info);
  untagged.logHandler("200");

  // Five tagged lines from the loop plus one untagged make six. ASSERT stops the test here on a
  // mismatch, before the indexing below could run past the end.
  ASSERT_EQ(logger->entries.size(), 6u);
  for (std::size_t i = 0; i < kAllLogSeverities.size(); ++i) {
    EXPECT_EQ(logger->entries[i],
              RecordingLogger::Entry(kAllLogSeverities[i], "POST https://sync.example/sync/stream",
                                     "SyncRequests"));
  }
  EXPECT_EQ(logger->entries[5], RecordingLogger::Entry(LogSeverity::info, "200", std::nullopt));
}

TEST(ConnectOptions, RequestLoggerFromAHandlerCallsIt) {
  // The handler captures this vector by reference, so it is declared before the configuration and
  // outlives it.
  std::vector<std::string> lines;
  SyncClientConfiguration configuration{SyncRequestLoggerConfiguration(
      SyncRequestLogLevel::body, [&lines](const std::string& line) { lines.push_back(line); })};
  configuration.requestLogger->logHandler("body");
  EXPECT_EQ(lines, std::vector<std::string>{"body"});
}

}  // namespace
}  // namespace dz::engine
