/*
 * Checks which databases end up in one group and what closing them removes. File names go through
 * the process-wide registry, so each test uses names of its own and watches the logged warnings
 * and the addresses of the coordinators. The last two tests also look at the file system.
 */
#include "engine/db/database_factory.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using testing_support::itemsSchema;

namespace fs = std::filesystem;

// Must match the registry's text in database_group.cpp character for character, as the test
// compares the whole message.
constexpr const char* kSecondInstanceWarning =
    "Multiple Darireru instances for the same database have been detected.\n"
    "This can cause unexpected results.\n"
    "Please check your Darireru client instantiation logic if this is not intentional.";

class DatabaseFactoryTest : public DatabaseTest {
 protected:
  std::size_t warnings() { return testing_support::tagged(*log, "DatabaseGroupCollection").size(); }
};

TEST_F(DatabaseFactoryTest, FileDatabasesOnOneNameShareACoordinatorAndWarnFromTheSecondOn) {
  auto first = open("shared.sqlite");
  EXPECT_EQ(warnings(), 0u);
  auto second = open("shared.sqlite");
  auto third = open("shared.sqlite");

  auto entries = testing_support::tagged(*log, "DatabaseGroupCollection");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].severity, LogSeverity::warning);
  EXPECT_EQ(entries[0].message, kSecondInstanceWarning);
  EXPECT_EQ(&first->syncCoordinator(), &second->syncCoordinator());
  EXPECT_EQ(&first->syncCoordinator(), &third->syncCoordinator());

  // Both instances reach the same file.
  run(first->execute("INSERT INTO items (id, name, qty) VALUES ('a', 'tea', 1)"));
  EXPECT_EQ(run(countRows(second, "items")), 1);
}

// "./same.sqlite" leads to the same file on disk, yet the registry compares text, so there are two
// groups with two coordinators and no warning.
TEST_F(DatabaseFactoryTest, NamesAreComparedAsGivenNotAsPaths) {
  auto plain = open("same.sqlite");
  auto dotted = open("./same.sqlite");
  EXPECT_EQ(warnings(), 0u);
  EXPECT_NE(&plain->syncCoordinator(), &dotted->syncCoordinator());
}

TEST_F(DatabaseFactoryTest, InMemoryDatabasesAreEachAloneAndTouchNoFile) {
  auto first = open(":memory:");
  auto second = open(":memory:");
  EXPECT_EQ(warnings(), 0u);
  EXPECT_NE(&first->syncCoordinator(), &second->syncCoordinator());

  run(first->execute("INSERT INTO items (id, name, qty) VALUES ('a', 'tea', 1)"));
  EXPECT_EQ(run(countRows(first, "items")), 1);
  EXPECT_EQ(run(countRows(second, "items")), 0);

  run(first->close(true));
  // Resolving a file's path would have created this directory, so its absence shows that opening,
  // writing and closing stayed in memory.
  EXPECT_FALSE(fs::exists(files.paths().applicationSupport()));
}

TEST_F(DatabaseFactoryTest, DatabaseOverACallersPoolHasNoFilesToDelete) {
  auto pool = std::make_shared<AsyncConnectionPool>(
      DatabaseLocation::inDefaultDirectory("pooled.sqlite", files.paths()),
      std::vector<std::string>{}, logger);
  auto db = makeDatabaseWithPool(itemsSchema(), pool, "pooled-identifier", logger);

  // The first query opens the pool and creates the file; without it the last check would have
  // nothing to find.
  EXPECT_EQ(run(countRows(db, "items")), 0);
  run(db->close(true));
  EXPECT_TRUE(fs::exists(files.databaseFile("pooled.sqlite")));
}

}  // namespace
}  // namespace dz::engine
