/*
 * Checks the severity helpers, the logger's filtering and settings, and the exact lines the print
 * writer produces. Several logger tests hand the logger a capturing writer, keep their own pointer
 * to it, and read the entries back after logging. The print writer is read through an in-memory
 * stream, or by capturing the standard streams where the test concerns stderr or a null stream.
 */
#include "engine/log/default_logger.h"

#include "engine/log/capturing_log_writer.h"
#include "engine/log/print_log_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dz::engine {
namespace {

// Reaches the five level methods through one severity value, so that a test can loop over
// kAllLogSeverities.
void logAt(LoggerProtocol& logger, LogSeverity severity, const std::string& message,
           std::optional<std::string> tag = std::nullopt) {
  switch (severity) {
    case LogSeverity::debug: logger.debug(message, tag); break;
    case LogSeverity::info: logger.info(message, tag); break;
    case LogSeverity::warning: logger.warning(message, tag); break;
    case LogSeverity::error: logger.error(message, tag); break;
    case LogSeverity::fault: logger.fault(message, tag); break;
  }
}

TEST(DefaultLoggerTest, SeveritiesHaveTheirRawValuesAndTexts) {
  const char* texts[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FAULT"};
  for (int raw = 0; raw < 5; ++raw) {
    auto severity = logSeverityFromRawValue(raw);
    ASSERT_TRUE(severity.has_value());
    // The array is indexed by raw value, so its order must match the enum's numbering.
    EXPECT_EQ(kAllLogSeverities[raw], *severity);
    EXPECT_EQ(static_cast<int>(*severity), raw);
    EXPECT_EQ(toString(*severity), texts[raw]);
  }
  // 5 is the first value past fault (4) and -1 the first below debug (0), so both edges of the
  // range are tested.
  EXPECT_EQ(logSeverityFromRawValue(5), std::nullopt);
  EXPECT_EQ(logSeverityFromRawValue(-1), std::nullopt);
}

// Every operation at every minimum severity: written exactly when not below the minimum, with
// its own severity and entry type.
TEST(DefaultLoggerTest, WritesExactlyTheMessagesAtOrAboveTheMinimumSeverity) {
  // Indexed by severity value: warning (2) and error (3) share the error type, so the type alone
  // can't tell them apart and the severity is checked as well.
  const LogEntryType expectedType[] = {LogEntryType::debug, LogEntryType::info,
                                       LogEntryType::error, LogEntryType::error,
                                       LogEntryType::fault};
  for (LogSeverity minimum : kAllLogSeverities) {
    auto writer = std::make_shared<CapturingLogWriter>();
    DefaultLogger logger(minimum, DefaultLogger::Writers{writer});
    for (LogSeverity severity : kAllLogSeverities) logAt(logger, severity, "message");

    // With minimum warning, for example, the five calls must leave three entries: warning, error
    // and fault, in that order.
    std::vector<LogSeverity> expected;
    for (LogSeverity severity : kAllLogSeverities) {
      if (severity >= minimum) expected.push_back(severity);
    }
    auto entries = writer->entries();
    // ASSERT ends the test on a wrong count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(entries.size(), expected.size()) << "minimum " << toString(minimum);
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].severity, expected[i]);
      EXPECT_EQ(entries[i].type, expectedType[static_cast<int>(expected[i])]);
    }
  }
}

// Checks entryText directly, then through logger and writer. An empty tag gives the same text as
// no tag, yet the captured entry must keep the two apart.
TEST(DefaultLoggerTest, TagPrecedesTheMessageOnlyWhenPresentAndNotEmpty) {
  struct Case {
    std::optional<std::string> tag;
    std::string text;
  } cases[] = {
      {std::nullopt, "Could not read affected tables"},
      {"", "Could not read affected tables"},
      {"NativeConnectionPool", "[NativeConnectionPool] Could not read affected tables"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entryText("Could not read affected tables", c.tag), c.text);
    auto writer = std::make_shared<CapturingLogWriter>();
    DefaultLogger logger(LogSeverity::debug, DefaultLogger::Writers{writer});
    logger.info("Could not read affected tables", c.tag);
    ASSERT_EQ(writer->entries().size(), 1u);
    EXPECT_EQ(writer->entries()[0].text, c.text);
    EXPECT_EQ(writer->entries()[0].tag, c.tag);
  }
}

TEST(DefaultLoggerTest, SettingsApplyToLaterMessagesAndWritersRunInListOrder) {
  std::vector<std::string> order;
  // Both instances append to one vector, so its order shows which writer ran first for each
  // message.
  struct Appending final : LogWriterProtocol {
    Appending(std::vector<std::string>& out, std::string name) : out(out), name(std::move(name)) {}
    void log(LogSeverity, const std::string& message, const std::optional<std::string>&) override {
      out.push_back(name + ":" + message);
    }
    // Refers to the test's own vector, which is declared before the logger and so outlives it.
    std::vector<std::string>& out;
    std::string name;
  };
  DefaultLogger logger(LogSeverity::info,
                       DefaultLogger::Writers{std::make_shared<Appending>(order, "first"),
                                              std::make_shared<Appending>(order, "second")});
  logger.debug("dropped");
  logger.info("one");
  logger.setMinSeverity(LogSeverity::debug);
  logger.debug("two");
  // An empty list isn't a missing list: nothing falls back to the default writer, so even a fault
  // leaves no trace in order.
  logger.setWriters({});
  logger.fault("nowhere");
  EXPECT_EQ(order, (std::vector<std::string>{"first:one", "second:one", "first:two", "second:two"}));
}

TEST(DefaultLoggerTest, LoggingWhileSettingsChangeOnOtherThreads) {
  auto writer = std::make_shared<CapturingLogWriter>();
  DefaultLogger logger(LogSeverity::debug, DefaultLogger::Writers{writer});
  std::vector<std::thread> threads;
  // Faults pass every minimum the settings thread sets, so each one must arrive; warnings
  // arrive or not depending on the minimum at the time.
  constexpr int kThreads = 3;
  constexpr int kEach = 300;
  for (int t = 0; t < kThreads; ++t) {
    // kEach is a constant expression, so the lambda can use it without capturing it.
    threads.emplace_back([&logger] {
      for (int i = 0; i < kEach; ++i) {
        logger.warning("busy", "NativeConnectionPool");
        logger.fault("busy", "NativeConnectionPool");
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 100; ++i) {
      // Odd rounds set fault and even rounds debug; the last, i = 99, leaves fault.
      logger.setMinSeverity(i % 2 ? LogSeverity::fault : LogSeverity::debug);
      // Installs a new list holding the same writer, so whichever list a message reads, its entry
      // lands in the same place.
      logger.setWriters(DefaultLogger::Writers{writer});
    }
  });
  // Joined before reading, so that the count is final.
  for (auto& thread : threads) thread.join();
  const auto entries = writer->entries();
  int faults = 0;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.text, "[NativeConnectionPool] busy");
    if (entry.severity == LogSeverity::fault) ++faults;
  }
  // 3 threads times 300 rounds give exactly 900 faults; with every warning accepted too, the total
  // can't exceed 1800.
  EXPECT_EQ(faults, kThreads * kEach);
  EXPECT_LE(entries.size(), static_cast<size_t>(2 * kThreads * kEach));
}

// Reads what a PrintLogWriter wrote to an in-memory stream.
class MemoryStream {
 public:
  // open_memstream keeps the addresses of both members and updates them on flush and close.
  MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
  // The stream is closed first because closing may still update the buffer, which the caller must
  // then free.
  ~MemoryStream() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::FILE* get() { return stream_; }
  std::string contents() {
    // The buffer and size are current only after a flush, and later writes may move the buffer, so
    // the result is a copy.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  // Both must stay declared before stream_: members are initialized in this order, and later
  // initializers would overwrite what open_memstream stored.
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

TEST(DefaultLoggerPrintLogWriterTest, WritesOneLinePerEntryWithTheEntryType) {
  MemoryStream out;
  PrintLogWriter writer("com.dazoru.commerce", "default", out.get());
  writer.log(LogSeverity::warning, "Could not read affected tables", "NativeConnectionPool");
  writer.log(LogSeverity::fault, "corrupt", std::nullopt);
  writer.log(LogSeverity::debug, "opened", "");
  EXPECT_EQ(out.contents(),
            "error com.dazoru.commerce/default: [NativeConnectionPool] Could not read affected tables\n"
            "fault com.dazoru.commerce/default: corrupt\n"
            "debug com.dazoru.commerce/default: opened\n");
}

TEST(DefaultLoggerPrintLogWriterTest, WithoutAStreamWritesNothing) {
  // A null stream does not fall back to the standard streams: nothing reaches either.
  PrintLogWriter writer("com.dazoru.commerce", "default", nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  for (LogSeverity severity : kAllLogSeverities) writer.log(severity, "lost", "Tag");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(DefaultLoggerPrintLogWriterTest, DefaultLoggerWritesToStderrUnderTheFallbackSubsystem) {
  // Capturing redirects the descriptor beneath stderr, so the stream pointer taken here still
  // leads to the captured output.
  DefaultLogger logger;
  ::testing::internal::CaptureStderr();
  logger.debug("opened", "DarireruDatabase");
  logger.warning("Multiple instances", "DatabaseGroupCollection");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "debug com.darireru.logger/default: [DarireruDatabase] opened\n"
            "error com.darireru.logger/default: [DatabaseGroupCollection] Multiple instances\n");
}

}  // namespace
}  // namespace dz::engine
