/*
 * Runs logoutAndWipe against scripted steps that log their names, and runs removeAppPreferences
 * and eraseDiskCaches against in-memory preferences and real temporary directories. A logout case
 * fills in a ScriptedWipe, runs it on the test executor and compares the outcome and the whole
 * call log, so a step that is missing, extra or out of order fails it. The scripted counts are
 * handed out in turn and not rewound, which ties one ScriptedWipe to one run. The file tests build
 * a small tree, erase, and check what is gone and what is left; RemovalBlock supplies a file that
 * cannot be deleted.
 */
#include "state/session_wipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/test_main_executor.h"
#include "testing/temp_dir.h"

namespace dz::state {
namespace {

using boost::asio::awaitable;
using Outcome = LogoutOutcome;

// A wipe whose steps record their calls, with a scripted queue and erase.
struct ScriptedWipe {
  std::vector<std::optional<std::int64_t>> counts;  // one per read; nullopt = the read fails
  // Looked at when steps() builds the set, so it must be chosen before run(); false leaves
  // uploadAttempt unset.
  bool hasConnector = true;
  bool databaseFails = false;
  bool cachesFail = false;
  bool revoked = true;
  std::vector<std::string> calls;

  // The closures hold this object's address, so it must stay in place while they are in use. The
  // failure switches and `revoked` are looked up when their step runs, not when the set is built.
  LogoutWipeSteps steps() {
    LogoutWipeSteps s;
    s.pendingUploadCount = [this]() -> awaitable<std::int64_t> {
      calls.push_back("count");
      // A script shorter than the number of reads makes at() throw std::out_of_range, and the
      // surplus "count" is already in the log by then.
      const auto next = counts.at(reads++);
      if (!next) throw std::runtime_error("queue unreadable");
      co_return *next;
    };
    if (hasConnector) {
      s.uploadAttempt = [this]() -> awaitable<void> {
        calls.push_back("upload");
        // The co_return is what makes this lambda a coroutine; with no co_await or co_return the
        // body would be a plain function that returns nothing.
        co_return;
      };
    }
    s.publishQueueCount = [this](std::int64_t n) { calls.push_back("publish " + std::to_string(n)); };
    s.stopSession = [this]() -> awaitable<void> {
      calls.push_back("stop");
      co_return;
    };
    s.eraseDatabase = [this]() -> awaitable<void> {
      calls.push_back("eraseDatabase");
      // Thrown after the call is logged, so a failing erase still shows in the expected calls.
      if (databaseFails) throw std::runtime_error("disk I/O error");
      co_return;
    };
    s.eraseDiskCaches = [this] {
      calls.push_back("eraseCaches");
      if (cachesFail) throw std::runtime_error("busy");
    };
    s.resumeSession = [this](std::exception_ptr error) -> awaitable<void> {
      // A resume has to carry the error that stopped the wipe; a null pointer fails the test.
      EXPECT_TRUE(error);
      calls.push_back("resume");
      co_return;
    };
    s.revokeTokens = [this]() -> awaitable<bool> {
      calls.push_back("revoke");
      co_return revoked;
    };
    s.resetLocal = [this]() -> awaitable<void> {
      calls.push_back("reset");
      co_return;
    };
    return s;
  }

  Outcome run(bool force, bool reachable) {
    // The steps are a named local because the coroutine lambdas reach their captures through the
    // closure objects, which must live until the run has ended.
    const auto s = steps();
    return engine::runOnTestExecutor(logoutAndWipe(s, force, reachable));
  }

  // Index into `counts` of the next read. With {3, 1} the first read gives 3 and the second 1.
  std::size_t reads = 0;
};

// The order matters as much as the names: the session stops before its database is erased,
// revocation waits until both erasures are done, and the local reset comes last.
const std::vector<std::string> kWipeCalls = {"stop", "eraseDatabase", "eraseCaches", "revoke",
                                             "reset"};

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Pairs force and reachability with queue readings. An empty first reading goes straight to the
// wipe, even when reachable. Otherwise a reachable server gets one upload attempt and a second
// reading, while an offline logout stops at the first. What is still queued then refuses the
// logout unless it is forced.
TEST(LogoutWipe, OutcomeMatrix) {
  const auto wiped = Outcome{Outcome::Wiped{true}};
  auto pending = [](std::optional<std::int64_t> n) { return Outcome{Outcome::PendingUploads{n}}; };
  const std::optional<std::int64_t> unreadable;
  struct Case {
    const char* name;
    bool force;
    bool reachable;
    std::vector<std::optional<std::int64_t>> counts;
    Outcome expected;
    std::vector<std::string> calls;
  };
  // For {3, 1} online, 3 leads to an upload, the second read gives 1, which is published, and the
  // outcome is one pending upload. For {3, unreadable} the earlier 3 stands in and is published.
  // When both reads fail no number is known, so nothing is published and the pending count is
  // empty.
  const std::vector<Case> cases = {
      {"empty queue", false, false, {0}, wiped, joined({"count"}, kWipeCalls)},
      {"empty queue, reachable", false, true, {0}, wiped, joined({"count"}, kWipeCalls)},
      {"empty queue, forced", true, true, {0}, wiped, joined({"count"}, kWipeCalls)},
      {"offline, 3 queued", false, false, {3}, pending(3), {"count"}},
      {"offline, unreadable", false, false, {unreadable}, pending(unreadable), {"count"}},
      {"offline, 3 queued, forced", true, false, {3}, wiped, joined({"count"}, kWipeCalls)},
      {"offline, unreadable, forced", true, false, {unreadable}, wiped,
       joined({"count"}, kWipeCalls)},
      {"online, 1 left", false, true, {3, 1}, pending(1),
       {"count", "upload", "count", "publish 1"}},
      {"online, drained", false, true, {3, 0}, wiped,
       joined({"count", "upload", "count", "publish 0"}, kWipeCalls)},
      {"online, 1 left, forced", true, true, {3, 1}, wiped,
       joined({"count", "upload", "count", "publish 1"}, kWipeCalls)},
      {"online, second read fails", false, true, {3, unreadable}, pending(3),
       {"count", "upload", "count", "publish 3"}},
      {"online, both reads fail", false, true, {unreadable, unreadable}, pending(unreadable),
       {"count", "upload", "count"}},
      {"online, both reads fail, forced", true, true, {unreadable, unreadable}, wiped,
       joined({"count", "upload", "count"}, kWipeCalls)},
      {"online, first read fails, then drained", false, true, {unreadable, 0}, wiped,
       joined({"count", "upload", "count", "publish 0"}, kWipeCalls)},
  };
  for (const auto& c : cases) {
    // Fresh for each row, since the log and the read index carry over within an object.
    ScriptedWipe wipe;
    wipe.counts = c.counts;
    EXPECT_EQ(wipe.run(c.force, c.reachable), c.expected) << c.name;
    EXPECT_EQ(wipe.calls, c.calls) << c.name;
  }
}

// With no upload step the server being reachable still brings a second reading, and its 2 is
// published and reported as pending.
TEST(LogoutWipe, WithoutConnectorReadsAgainWithoutUploading) {
  ScriptedWipe wipe;
  wipe.hasConnector = false;
  wipe.counts = {2, 2};
  EXPECT_EQ(wipe.run(false, true), Outcome{Outcome::PendingUploads{2}});
  EXPECT_EQ(wipe.calls, (std::vector<std::string>{"count", "count", "publish 2"}));
}

// The flag inside Wiped carries the result of the revocation; a false there leaves the sequence of
// steps unchanged, including the local reset.
TEST(LogoutWipe, FailedRevocationStillWipes) {
  ScriptedWipe wipe;
  wipe.counts = {0};
  wipe.revoked = false;
  EXPECT_EQ(wipe.run(false, true), Outcome{Outcome::Wiped{false}});
  EXPECT_EQ(wipe.calls, joined({"count"}, kWipeCalls));
}

// Nothing irreversible happens before the erase has succeeded: the tokens are revoked only
// afterwards, and a failed database erase leaves the photos on disk.
TEST(LogoutWipe, EraseFailureRevokesNothing) {
  // Forced on purpose: force overrides waiting uploads but not a failed erase. The session is
  // resumed, and neither the caches, the tokens nor the local reset are reached.
  ScriptedWipe database;
  database.counts = {0};
  database.databaseFails = true;
  EXPECT_EQ(database.run(true, true), Outcome{Outcome::EraseFailed{}});
  EXPECT_EQ(database.calls, (std::vector<std::string>{"count", "stop", "eraseDatabase", "resume"}));

  // Here the database erase has already gone through when the caches fail, and the session is
  // still resumed with the tokens unrevoked.
  ScriptedWipe caches;
  caches.counts = {0};
  caches.cachesFail = true;
  EXPECT_EQ(caches.run(true, true), Outcome{Outcome::EraseFailed{}});
  EXPECT_EQ(caches.calls, (std::vector<std::string>{"count", "stop", "eraseDatabase",
                                                    "eraseCaches", "resume"}));
}

TEST(LogoutWipePreferences, KeepsOnlyOtherPrefixes) {
  platform::MemoryPreferences preferences;
  // The near misses matter most: a prefix counts only with its dot and in its exact case, so the
  // key with X where the dot would be and the one with a capital D both stay.
  for (const char* key :
       {"dazoruCommerce.lastSync", "dazoruCommerce.keyMigrationV1", "dazoruCommerce.canPurchase.r1",
        "dazoruCommerce.tenant.logo", "derera.openTabs", "dazoru.commerce.deviceId",
        "dazoru.printer.saved", "dazoruCommerceX", "Derera.x", "other"}) {
    preferences.set(key, "v");
  }
  removeAppPreferences(preferences);
  // Listed in byte order, not the order of insertion, so the capital D comes first.
  EXPECT_EQ(preferences.keys(), (std::vector<std::string>{"Derera.x", "dazoru.commerce.deviceId",
                                                          "dazoru.printer.saved",
                                                          "dazoruCommerceX", "other"}));
}

void makeFile(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(LogoutWipeFiles, RemovesTheFiveDirectoriesOnly) {
  dz::testing::TempDir root;
  const auto support = root.path() / "support";
  // Some of the wiped directories are left out, so the erase also has to pass over ones that do
  // not exist.
  for (const auto name : {"product_images", "cheques", "bill_images_pending"}) {
    makeFile(support / name / "a.jpg");
  }
  makeFile(support / "dazoru-commerce.sqlite");
  makeFile(support / "receipts" / "r.pdf");

  eraseDiskCaches(support);
  for (const auto name : kWipedDirectories) EXPECT_FALSE(std::filesystem::exists(support / name));
  EXPECT_TRUE(std::filesystem::exists(support / "dazoru-commerce.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(support / "receipts" / "r.pdf"));

  // Nothing there at all is no error either.
  EXPECT_NO_THROW(eraseDiskCaches(root.path() / "missing"));
}

// Makes `file` resist removal until the object goes: a read-only parent directory for a plain
// user, the immutable flag for root (whom permissions do not stop).
class RemovalBlock {
 public:
  explicit RemovalBlock(const std::filesystem::path& file) : file_(file) {
    if (::geteuid() != 0) {
      // Deleting a file needs write permission on its directory, not on the file. Read and execute
      // stay, so the directory can still be listed and entered.
      std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
      ok_ = true;
    } else {
      ok_ = setImmutable(true);
    }
  }
  ~RemovalBlock() {
    // When the block never took hold there is nothing to undo.
    if (!ok_) return;
    if (::geteuid() != 0) {
      // Must happen before the TempDir is destroyed, or its own cleanup would meet the same
      // refusal.
      std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all);
    } else {
      setImmutable(false);
    }
  }
  // A copy would lift the block when it went, while the other object still counted on it.
  RemovalBlock(const RemovalBlock&) = delete;
  RemovalBlock& operator=(const RemovalBlock&) = delete;
  bool ok() const { return ok_; }

 private:
  bool setImmutable(bool on) {
    // Read-only, because an immutable file cannot be opened for writing and the flag has to be
    // cleared through this same path.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      // Changes one bit of the flags just read, so the file's other attributes are written back as
      // they were. A file system that does not support these calls makes the result false, and the
      // test is skipped.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::filesystem::path file_;
  bool ok_ = false;
};

// All wiped directories exist at the start, so those that remain show where the erase stopped. The
// block is confined to an inner scope to be lifted before the directory tree is removed.
TEST(LogoutWipeFiles, FailureStopsAtThatDirectory) {
  dz::testing::TempDir root;
  for (const auto name : kWipedDirectories) makeFile(root.path() / name / "a.jpg");
  const auto stuck = root.path() / "cheques" / "a.jpg";
  {
    RemovalBlock block(stuck);
    if (!block.ok()) GTEST_SKIP() << "cannot make a file that resists removal here";
    EXPECT_THROW(eraseDiskCaches(root.path()), std::filesystem::filesystem_error);
  }
  // The directories ahead of "cheques" are gone and those behind it are untouched: the first
  // failure ends the erase without undoing earlier removals.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "product_images"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "commerce_logo"));
  EXPECT_TRUE(std::filesystem::exists(stuck));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "product_images_pending" / "a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "bill_images_pending" / "a.jpg"));
}

}  // namespace
}  // namespace dz::state
