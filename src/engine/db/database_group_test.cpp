/*
 * Checks the group registry, the SyncCoordinator that the members of a group share, and the
 * StreamKey type. The registry tests use private registries and a logger of their own, so counts
 * and warnings start from zero whatever ran before. The coordinator tests run coroutines on a test
 * executor, and the last two tests check how stream keys compare, hash and encode.
 */
#include <chrono>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/darireru_error.h"
#include "engine/db/database_group.h"
#include "engine/db/stream_key.h"
#include "engine/log/capturing_log_writer.h"
#include "engine/log/default_logger.h"

namespace dz::engine {
namespace {

// A logger whose entries the test reads back.
struct CapturingLogger {
  // Declared before logger, whose initialiser puts this writer in its list; members are
  // initialised in order of declaration.
  std::shared_ptr<CapturingLogWriter> log = std::make_shared<CapturingLogWriter>();
  DefaultLogger logger{LogSeverity::debug, DefaultLogger::Writers{log}};
  operator LoggerProtocol&() { return logger; }
  std::vector<CapturedLogEntry> entries() const { return log->entries(); }
};

constexpr const char* kWarning =
    "Multiple Darireru instances for the same database have been detected.\n"
    "This can cause unexpected results.\n"
    "Please check your Darireru client instantiation logic if this is not intentional.";

TEST(DatabaseGroup, ASecondInstanceOnOneFileWarnsOnceAndSharesTheCoordinator) {
  auto registry = DatabaseGroupCollection::makePrivate();
  CapturingLogger logger;
  auto first = registry->registerGroup("dazoru-commerce.sqlite", logger);
  EXPECT_TRUE(logger.entries().empty());

  auto second = registry->registerGroup("dazoru-commerce.sqlite", logger);
  auto entries = logger.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].severity, LogSeverity::warning);
  EXPECT_EQ(entries[0].message, kWarning);
  EXPECT_EQ(entries[0].tag, "DatabaseGroupCollection");
  EXPECT_EQ(&first.syncCoordinator(), &second.syncCoordinator());
  EXPECT_EQ(registry->groupCount(), 1u);
}

// The group lives while any instance holds it: releasing the first of two instances must not
// let a third one start a second coordinator beside the one the second instance still uses.
TEST(DatabaseGroup, AThirdInstanceJoinsTheCoordinatorStillInUse) {
  auto registry = DatabaseGroupCollection::makePrivate();
  CapturingLogger logger;
  // Held in an optional so that reset() can release the handle in the middle of the test.
  std::optional<ActiveDatabaseGroup> first = registry->registerGroup("db", logger);
  auto second = registry->registerGroup("db", logger);
  first.reset();

  // The count went 1, 2 and back to 1, so the group is still there: this registration joins it and
  // logs the second warning.
  auto third = registry->registerGroup("db", logger);
  EXPECT_EQ(&third.syncCoordinator(), &second.syncCoordinator());
  EXPECT_EQ(logger.entries().size(), 2u);
}

TEST(DatabaseGroup, TheLastReleaseForgetsTheGroup) {
  auto registry = DatabaseGroupCollection::makePrivate();
  CapturingLogger logger;
  std::optional<ActiveDatabaseGroup> first = registry->registerGroup("db", logger);
  std::optional<ActiveDatabaseGroup> second = registry->registerGroup("db", logger);
  first.reset();
  second.reset();
  EXPECT_EQ(registry->groupCount(), 0u);

  // After the last release the name "db" counts as new again, so neither registration here logs
  // anything.
  auto later = registry->registerGroup("db", logger);
  auto laterAgain = registry->registerGroup("other", logger);
  EXPECT_EQ(logger.entries().size(), 1u);  // only the second registration of "db" before
  EXPECT_EQ(registry->groupCount(), 2u);
}

TEST(DatabaseGroup, IdentifiersAreComparedAsTextAndRegistriesAreSeparate) {
  CapturingLogger logger;
  auto registry = DatabaseGroupCollection::makePrivate();
  auto plain = registry->registerGroup("test.sqlite", logger);
  auto dotted = registry->registerGroup("./test.sqlite", logger);
  EXPECT_NE(&plain.syncCoordinator(), &dotted.syncCoordinator());

  // Two in-memory databases each get a registry of their own.
  auto memoryA = DatabaseGroupCollection::makePrivate()->registerGroup(":memory:", logger);
  // The registry is a temporary that dies at the end of the statement, so the handle's later
  // release finds no registry and just drops its data.
  auto memoryB = DatabaseGroupCollection::makePrivate()->registerGroup(":memory:", logger);
  EXPECT_NE(&memoryA.syncCoordinator(), &memoryB.syncCoordinator());
  EXPECT_TRUE(logger.entries().empty());
  // Their registries are already gone; the handles still hold their groups.
  EXPECT_EQ(memoryA.data().identifier, ":memory:");
}

TEST(DatabaseGroupCoordinator, DisconnectWithoutASyncReturnsAtOnce) {
  SyncCoordinator coordinator;
  runOnTestExecutor(coordinator.disconnect());
  EXPECT_FALSE(coordinator.activeSync().has_value());
}

TEST(DatabaseGroupCoordinator, DisconnectCancelsTheRunTaskAndWaitsForItsEnd) {
  TestMainExecutor main;
  SyncCoordinator coordinator;
  bool ended = false;
  auto run = spawnTask(main.executor(), [&]() -> boost::asio::awaitable<void> {
    try {
      // The sleep is far longer than the test, so reaching the catch block means that the task was
      // cancelled.
      co_await sleep(std::chrono::hours(1));
    } catch (...) {
      ended = true;
      throw;  // ends with CancellationError, which disconnect discards
    }
  });
  EXPECT_FALSE(coordinator.replaceActiveSync(run).has_value());
  // Lets the task start and reach its sleep, so that the cancellation arrives inside the try
  // block.
  main.poll();

  main.run(coordinator.disconnect());
  // Checked right after disconnect() returns: a disconnect that asked for cancellation without
  // waiting could leave this false.
  EXPECT_TRUE(ended);
  EXPECT_TRUE(run.isCancelled());
  EXPECT_FALSE(coordinator.activeSync().has_value());
}

TEST(DatabaseGroupStreamKey, ParametersTakePartInEqualityAndHashing) {
  const std::hash<StreamKey> hash;
  StreamKey bare{"orders", std::nullopt};
  StreamKey empty{"orders", JsonValue::Object{}};
  // ab and ba hold the same pairs in a different order. As they compare equal, their hashes have
  // to agree too, or a hash container could hold both.
  StreamKey ab{"orders", JsonValue::Object{{"a", JsonValue(1)}, {"b", JsonValue("x")}}};
  StreamKey ba{"orders", JsonValue::Object{{"b", JsonValue("x")}, {"a", JsonValue(1)}}};

  EXPECT_NE(bare, empty);  // absent and empty parameters are different keys
  EXPECT_EQ(ab, ba);
  EXPECT_EQ(hash(ab), hash(ba));
  EXPECT_NE(ab, (StreamKey{"payments", ab.params}));
  // The integer 1 and the double 1.0 count as different parameter values.
  StreamKey doubleA{"orders", JsonValue::Object{{"a", JsonValue(1.0)}, {"b", JsonValue("x")}}};
  EXPECT_NE(ab, doubleA);
}


// A key whose parameters have no JSON form (a non-finite number) fails to encode, as each
// failed subscribe does, and leaves nothing allocated behind.
TEST(StreamKeyEncodingLeak, AKeyThatCannotBeEncodedThrowsAndLeavesNothingBehind) {
  // The encodable "a" stands beside the NaN, so the failure can come when part of the object is
  // already built.
  const StreamKey key{"orders", JsonValue::Object{{"a", JsonValue("x")},
                                                  {"z", JsonValue(std::nan(""))}}};
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_THROW((void)nlohmann::ordered_json(key), DarireruError);
  }
#if defined(__SANITIZE_ADDRESS__)
  // A non-zero result means that leaks were found. Without AddressSanitizer the test checks only
  // the exception.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#endif
}

}  // namespace
}  // namespace dz::engine
