/*
 * Checks where database files go and how sync credentials turn into JSON and text. Locations are
 * resolved below a temporary root, so directories really are created or refused; the credentials
 * tests need no files.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/db/credentials.h"
#include "engine/db/database_location.h"
#include "platform/app_paths.h"
#include "testing/temp_dir.h"

namespace dz::engine {
namespace {

TEST(DatabaseFiles, AFileLivesInDatabasesBelowApplicationSupportWhichIsCreatedOnDemand) {
  dz::testing::TempDir root;
  platform::AppPaths paths(root.path());
  const auto directory = paths.applicationSupport() / "databases";
  EXPECT_EQ(databaseDirectory(paths), directory);

  // Making a location leaves the disk alone, and the directory appears with the first
  // resolvePath(). The check between the two pins that order.
  auto location = DatabaseLocation::inDefaultDirectory("dazoru-commerce.sqlite", paths);
  ASSERT_FALSE(std::filesystem::exists(directory));
  EXPECT_EQ(location.resolvePath(), directory.string() + "/dazoru-commerce.sqlite");
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  // Resolving again finds the directory in place.
  EXPECT_EQ(location.resolvePath(), directory.string() + "/dazoru-commerce.sqlite");
}

TEST(DatabaseFiles, InMemoryTouchesNoDirectory) {
  auto location = DatabaseLocation::inMemory();
  EXPECT_TRUE(location.isInMemory());
  EXPECT_EQ(location.resolvePath(), ":memory:");
}

TEST(DatabaseFiles, ADirectoryThatCannotBeCreatedFailsWithTheFileSystemsError) {
  dz::testing::TempDir root;
  // The application-support directory is a plain file, so nothing can be created below it.
  std::ofstream(root.file("support")) << "not a directory";
  // A location that cannot work is still built without an error, and the failure comes out of
  // resolvePath(). makeDatabase() relies on this to put such errors off to the first operation.
  auto location =
      DatabaseLocation::inDefaultDirectory("test.sqlite", platform::AppPaths(root.path()));
  EXPECT_THROW(location.resolvePath(), std::filesystem::filesystem_error);
}

TEST(DatabaseFiles, CredentialsEncodeEndpointAndTokenOnly) {
  DarireruCredentials credentials("https://sync.example", "secret-token");
  // Comparing parsed values makes the key order irrelevant, but an extra key, even a null userId,
  // would fail the check.
  EXPECT_EQ(nlohmann::json(credentials),
            nlohmann::json::parse(R"({"endpoint":"https://sync.example","token":"secret-token"})"));
  EXPECT_FALSE(credentials.userId.has_value());

  auto decoded = nlohmann::json::parse(R"({"endpoint":"https://e","token":"t"})")
                     .get<DarireruCredentials>();
  EXPECT_EQ(decoded, DarireruCredentials("https://e", "t"));

  // These lack the token, lack the endpoint, or give the token as a number. The exception type
  // expected below is the base class of the library's errors, so it covers both a missing key and
  // a wrong type.
  for (const char* incomplete : {R"({"endpoint":"https://e"})", R"({"token":"t"})",
                                 R"({"endpoint":"https://e","token":7})"}) {
    EXPECT_THROW(nlohmann::json::parse(incomplete).get<DarireruCredentials>(),
                 nlohmann::json::exception)
        << incomplete;
  }
}

TEST(DatabaseFiles, CredentialsDescriptionNeverShowsTheToken) {
  DarireruCredentials credentials("https://sync.example", "secret-token");
  EXPECT_EQ(credentials.description(), "DarireruCredentials<endpoint: https://sync.example)>");
}

}  // namespace
}  // namespace dz::engine
