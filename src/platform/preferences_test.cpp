/*
 * Tests the preferences stores, the application directories and the log sink. One contract test
 * runs against both stores, chosen by a boolean parameter; the file-only tests cover what memory
 * cannot show: reopening, a corrupt file and a failed write. Tests that replace the process-wide
 * log sink put the old one back before they end.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/app_paths.h"
#include "platform/log.h"
#include "testing/temp_dir.h"

namespace dz::platform {
namespace {

// The same behaviour is expected of both kinds of preferences.
class PreferencesContract : public ::testing::TestWithParam<bool> {
 protected:
  // Each call builds a new store; the file store lives in dir_, which belongs to the same test
  // instance and so outlives the returned object.
  std::unique_ptr<Preferences> make() {
    if (GetParam()) return std::make_unique<FilePreferences>(dir_.file("prefs.json"));
    return std::make_unique<MemoryPreferences>();
  }
  dz::testing::TempDir dir_;
};

TEST_P(PreferencesContract, SetGetRemoveAndTypedReads) {
  auto prefs = make();
  EXPECT_FALSE(prefs->get("a").has_value());
  prefs->set("b.text", "hello");
  prefs->set("a.flag", true);
  prefs->set("c.count", 42);
  prefs->set("d.ratio", 2.5);

  EXPECT_EQ(prefs->getString("b.text"), "hello");
  EXPECT_EQ(prefs->getBool("a.flag"), true);
  EXPECT_EQ(prefs->getInt("c.count"), 42);
  EXPECT_EQ(prefs->getDouble("c.count"), 42.0);  // an integer reads as a double too
  EXPECT_EQ(prefs->getDouble("d.ratio"), 2.5);
  // A value of another type reads as absent, not as a converted value.
  EXPECT_FALSE(prefs->getString("a.flag").has_value());
  // 2.5 is not cut down to 2.
  EXPECT_FALSE(prefs->getInt("d.ratio").has_value());
  EXPECT_FALSE(prefs->getBool("b.text").has_value());

  EXPECT_EQ(prefs->keys(), (std::vector<std::string>{"a.flag", "b.text", "c.count", "d.ratio"}));
  prefs->remove("b.text");
  prefs->remove("never.set");
  EXPECT_FALSE(prefs->contains("b.text"));
  EXPECT_EQ(prefs->keys().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, PreferencesContract, ::testing::Values(false, true));

TEST(FilePreferences, ValuesSurviveReopeningAndNoTemporaryFileRemains) {
  dz::testing::TempDir dir;
  // The nested directory does not exist yet, so the first set has to create it.
  const auto file = dir.path() / "nested" / "prefs.json";
  {
    // The inner scope destroys the first object, and the second one can know the values only from
    // the file.
    FilePreferences prefs(file);
    prefs.set("dazoruCommerce.tenantSlug", "acme");
    prefs.set("gone", 1);
    prefs.remove("gone");
  }
  FilePreferences reopened(file);
  EXPECT_EQ(reopened.getString("dazoruCommerce.tenantSlug"), "acme");
  EXPECT_FALSE(reopened.contains("gone"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(FilePreferences, CorruptFileIsSetAsideAndReadsEmpty) {
  dz::testing::TempDir dir;
  const auto file = dir.file("prefs.json");
  { std::ofstream(file) << "{not json"; }
  // Opening a corrupt file logs an error, which this empty sink keeps out of the test output.
  auto old = setLogSink([](const LogEntry&) {});
  FilePreferences prefs(file);
  setLogSink(old);
  EXPECT_TRUE(prefs.keys().empty());
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
  prefs.set("k", "v");
  // A second object reads the file back, showing that writing works again at the original path.
  EXPECT_EQ(FilePreferences(file).getString("k"), "v");
}

TEST(FilePreferences, FailedWriteLeavesMemoryUnchanged) {
  dz::testing::TempDir dir;
  // The parent "directory" is a regular file, so the write cannot succeed.
  const auto blocker = dir.file("blocker");
  { std::ofstream(blocker) << "x"; }
  // Construction succeeds because a file that cannot be opened counts as empty; only the write
  // fails.
  FilePreferences prefs(blocker / "prefs.json");
  EXPECT_ANY_THROW(prefs.set("k", "v"));
  EXPECT_FALSE(prefs.contains("k"));
}

TEST(PreferencesAppPaths, RootOverridePlacesEveryDirectoryUnderIt) {
  AppPaths paths("/r");
  EXPECT_EQ(paths.applicationSupport(), "/r/support");
  EXPECT_EQ(paths.caches(), "/r/caches");
  EXPECT_EQ(paths.temporary(), "/r/tmp");
}

TEST(PreferencesAppPaths, FollowsXdgVariables) {
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // A relative path is not accepted, so the cache directory falls back to .cache under HOME.
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/rep", 1);
  AppPaths paths;
  EXPECT_EQ(paths.applicationSupport(), "/xdg/data/dazoru-commerce");
  EXPECT_EQ(paths.caches(), "/home/rep/.cache/dazoru-commerce");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CACHE_HOME");
}

TEST(PreferencesLog, SinkReceivesSubsystemCategoryAndLevel) {
  std::vector<LogEntry> seen;
  auto old = setLogSink([&](const LogEntry& e) { seen.push_back(e); });
  Log("dazoru.platform.commerce", "CommerceStore").error("boom");
  // The sink refers to the local vector, so it must be removed before the test returns.
  setLogSink(old);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].subsystem, "dazoru.platform.commerce");
  EXPECT_EQ(seen[0].category, "CommerceStore");
  EXPECT_EQ(seen[0].level, LogLevel::error);
  EXPECT_EQ(seen[0].message, "boom");
}

}  // namespace
}  // namespace dz::platform
