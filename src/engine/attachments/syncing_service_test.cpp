// The syncing service: passes, transfers, the error-handler policy and its lifecycle.
#include "engine/attachments/syncing_service.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_filename.h"
#include "engine/attachments/attachment_service.h"
#include "engine/attachments/testing/attachment_test_support.h"
#include "engine/attachments/file_manager_storage_adapter.h"

namespace dz::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing_support::AttachmentTest;
using testing_support::FakeRemote;
using testing_support::ManualClock;
using testing_support::RecordingErrorHandler;

// Runs a real SyncingService over a database table, files on disk, an in-memory remote and a clock
// that the test moves by hand. A typical test inserts rows in a queued or archived state, builds
// the service with makeService(), starts it and polls the table, the log or the fakes until the
// pass shows its effect. It then awaits stopSync() before it checks the final rows and files, so
// that no pass is changing them meanwhile. The service works on the pool's threads while the test
// drives the main executor, which is why results are polled for and not read straight after the
// start.
class AttachmentSyncTest : public AttachmentTest {
 protected:
  // The pool is joined here because the base destructor runs after this class's members are gone,
  // and the sleep function handed to the service keeps a plain pointer to `clock`.
  ~AttachmentSyncTest() override { drain(); }

  // Each call replaces `service`, which stays a member so that a test can open a context on it
  // later. The default limit of 100 is far above the number of rows a test inserts, so archived
  // rows stay readable unless a test lowers it.
  std::shared_ptr<SyncingService> makeService(std::shared_ptr<SyncErrorHandler> handler,
                                              std::int64_t archiveLimit = 100) {
    service = std::make_shared<AttachmentServiceImpl>(executor(), db, "attachments", logger,
                                                      archiveLimit);
    auto directory = attachmentsDirectory();
    // The directory is captured by copy because the resolver is used after this function has
    // returned.
    LocalUriResolver resolver = [directory](std::string filename) -> awaitable<std::string> {
      co_return joinAttachmentPath(directory, filename);
    };
    // The throttle's one second is measured on the manual clock, so after the first pass a further
    // one has to wait until the test advances the clock.
    return SyncingService::create(executor(), remote, local, service, logger, resolver,
                                  std::move(handler), /*syncThrottle=*/1.0,
                                  clock.sleepFunction());
  }

  // A local file in the attachments directory; its path.
  std::string localFile(const std::string& name, const std::string& text = "bytes") {
    fs::create_directories(attachmentsDirectory());
    const auto path = joinAttachmentPath(attachmentsDirectory(), name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before the path is returned.
    std::ofstream(path) << text;
    return path;
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Reads the row afresh at each poll. A missing row counts as not there yet, so a wrong id shows
  // up as a false result after the time limit and not as a crash.
  bool stateBecomes(const std::string& id, AttachmentState state) {
    return eventually([&] {
      auto current = row(id);
      return current && current->state() == state;
    });
  }

  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<FileManagerStorageAdapter> local = std::make_shared<FileManagerStorageAdapter>();
  std::shared_ptr<AttachmentServiceImpl> service;
  ManualClock clock;
};

TEST_F(AttachmentSyncTest, APassUploadsDownloadsAndDeletes) {
  const auto upPath = localFile("up.jpg", "up bytes");
  const auto delPath = localFile("del.jpg");
  insert(Attachment("up", "up.jpg", AttachmentState::queuedUpload, 1, false, upPath));
  // The stale path must be replaced, while type, size and metadata must survive. The size stays 9
  // although "down bytes" has 10 bytes, which shows that the download does not rewrite it.
  insert(Attachment("down", "down.jpg", AttachmentState::queuedDownload, 2, false, "/moved/x",
                    "image/jpeg", 9, "meta"));
  insert(Attachment("del", "del.jpg", AttachmentState::queuedDelete, 3, true, delPath));
  // This record has no local path, so its delete has just the remote copy to remove and must still
  // end archived.
  insert(Attachment("gone", "gone.jpg", AttachmentState::queuedDelete, 4, true));
  remote->put("down", "down bytes");
  remote->put("del", "x");
  remote->put("gone", "x");

  auto sync = makeService(nullptr);
  run(sync->startSync(30));
  // "gone" is last both by insertion and by timestamp, and the log checked below has the same
  // order, so its archiving means the other three have been handled.
  ASSERT_TRUE(stateBecomes("gone", AttachmentState::archived));
  run(sync->stopSync());

  const auto downPath = joinAttachmentPath(attachmentsDirectory(), "down.jpg");
  // The pass stamps the record with a time the test cannot know, so the expected value borrows the
  // row's own timestamp and the comparison covers the other fields.
  EXPECT_EQ(*row("up"), Attachment("up", "up.jpg", AttachmentState::synced, row("up")->timestamp(),
                                   true, upPath));
  EXPECT_EQ(*remote->file("up"), "up bytes");
  // The download lands at the path the resolver gives, whatever the record said before.
  EXPECT_EQ(*row("down"), Attachment("down", "down.jpg", AttachmentState::synced,
                                     row("down")->timestamp(), true, downPath, "image/jpeg", 9,
                                     "meta"));
  EXPECT_EQ(contents(downPath), "down bytes");
  // Deletes remove the remote copy and the local file, and keep the local path in the record.
  EXPECT_EQ(*row("del"), Attachment("del", "del.jpg", AttachmentState::archived,
                                    row("del")->timestamp(), true, delPath));
  EXPECT_FALSE(fs::exists(delPath));
  EXPECT_FALSE(remote->file("del"));
  EXPECT_FALSE(remote->file("gone"));
  // Comparing the whole list also shows that each attachment was handled once, with nothing else
  // logged under this tag.
  EXPECT_EQ(messages("AttachmentSync"),
            (std::vector<std::string>{"Uploading attachment up.jpg",
                                      "Downloading attachment down.jpg",
                                      "Deleting attachment del.jpg",
                                      "Deleting attachment gone.jpg"}));
}

TEST_F(AttachmentSyncTest, FailedTransfersFollowTheErrorHandler) {
  struct Case {
    std::string name;
    std::shared_ptr<SyncErrorHandler> handler;
    AttachmentState expected;
  };
  // A retry leaves the record queued and a refusal archives it. Having no handler acts like a
  // retry, whereas the default handler gives up.
  const std::vector<Case> cases = {
      {"no handler", nullptr, AttachmentState::queuedUpload},
      {"default handler", std::make_shared<DefaultSyncErrorHandler>(), AttachmentState::archived},
      {"retrying handler", std::make_shared<RecordingErrorHandler>(true),
       AttachmentState::queuedUpload},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the table lets every case insert the same id again with timestamp 1, the value the
    // wait below compares against.
    run(db->execute("DELETE FROM attachments"));
    insert(Attachment("a", "a.jpg", AttachmentState::queuedUpload, 1));  // no local path
    auto sync = makeService(c.handler);
    run(sync->startSync(30));
    // Every outcome is written back: the record gets a new timestamp even when it stays.
    EXPECT_TRUE(eventually([&] { return row("a")->timestamp() > 1; }));
    run(sync->stopSync());
    EXPECT_EQ(row("a")->state(), c.expected);
  }
  // The cast relies on the third case holding the recording handler, so keep the index in step
  // when cases are added or reordered.
  auto* recorder = static_cast<RecordingErrorHandler*>(cases[2].handler.get());
  EXPECT_EQ(recorder->questions().at(0), "upload a: No localUri for attachment a");
}

// The remote copy is deleted before the local file. When the first step fails and the handler asks
// for a retry, the file and the queued state must both remain for the next attempt.
TEST_F(AttachmentSyncTest, AFailedRemoteDeleteThatIsRetriedLeavesTheLocalFile) {
  auto handler = std::make_shared<RecordingErrorHandler>(true);
  const auto path = localFile("a.jpg");
  insert(Attachment("a", "a.jpg", AttachmentState::queuedDelete, 1, true, path));
  // Nothing is put on the remote for "b", so its download fails too. Its question shows that the
  // pass goes on after the failed delete.
  insert(Attachment("b", "b.jpg", AttachmentState::queuedDownload, 2));
  remote->failDeletes("remote refused");
  auto sync = makeService(handler);
  run(sync->startSync(30));
  // The clock stands still, so a second pass cannot add questions and the count settles at two.
  EXPECT_TRUE(eventually([&] { return handler->questions().size() == 2; }));
  run(sync->stopSync());
  EXPECT_EQ(handler->questions(),
            (std::vector<std::string>{"delete a: remote refused",
                                      "download b: no remote file b"}));
  EXPECT_EQ(row("a")->state(), AttachmentState::queuedDelete);
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(AttachmentSyncTest, NamesThatWouldLeaveTheDirectoryAreRefused) {
  auto handler = std::make_shared<RecordingErrorHandler>(false);
  // A file outside the attachments directory that a crafted record points at.
  const auto victim = (files.paths().applicationSupport() / "victim.txt").string();
  fs::create_directories(files.paths().applicationSupport());
  std::ofstream(victim) << "keep me";
  // Joined to the attachments directory, this name would lead to escape.jpg one level up, the path
  // checked at the end.
  insert(Attachment("d", "../escape.jpg", AttachmentState::queuedDownload, 1));
  insert(Attachment("x", "/abs.jpg", AttachmentState::queuedDelete, 2, true, victim));
  // Both ids exist on the remote, so the failures cannot come from a missing file and must come
  // from the names.
  remote->put("d", "payload");
  remote->put("x", "remote");
  auto sync = makeService(handler);
  run(sync->startSync(30));
  EXPECT_TRUE(stateBecomes("x", AttachmentState::archived));
  EXPECT_TRUE(stateBecomes("d", AttachmentState::archived));
  run(sync->stopSync());

  const auto questions = handler->questions();
  ASSERT_EQ(questions.size(), 2u);
  // rfind() with position 0 tests for a prefix: it gives 0 if the text starts with it and npos
  // otherwise.
  EXPECT_EQ(questions[0].rfind("download d: Attachment file name \"../escape.jpg\"", 0), 0u)
      << questions[0];
  EXPECT_EQ(questions[1].rfind("delete x: Attachment file name \"/abs.jpg\"", 0), 0u);
  EXPECT_FALSE(fs::exists(files.paths().applicationSupport() / "escape.jpg"));
  EXPECT_EQ(contents(victim), "keep me");
  EXPECT_EQ(remote->file("x"), "remote") << "refused before the remote copy is touched";
}

TEST_F(AttachmentSyncTest, APassWithNothingPendingStillTrimsTheArchive) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 3; ++i) {
    const std::string id = "a" + std::to_string(i);
    paths.push_back(localFile(id + ".jpg"));
    insert(Attachment(id, id + ".jpg", AttachmentState::archived, i, true, paths.back()));
  }
  // With a limit of 1 and timestamps 1, 2 and 3, the newest record a3 stays, and a1 and a2 go
  // together with their files.
  auto sync = makeService(nullptr, /*archiveLimit=*/1);
  run(sync->startSync(30));
  EXPECT_TRUE(eventually([&] { return rows().size() == 1; }));
  run(sync->stopSync());
  EXPECT_TRUE(row("a3"));
  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_FALSE(fs::exists(paths[1]));
  EXPECT_TRUE(fs::exists(paths[2]));
}

TEST_F(AttachmentSyncTest, NoPassRunsOnceStopHasReturned) {
  const auto path = localFile("a.jpg");
  insert(Attachment("a", "a.jpg", AttachmentState::queuedUpload, 1, false, path));
  // The hold must be set before the start, or the upload could finish before the test sees the
  // pass in progress.
  remote->holdUploads();
  auto sync = makeService(nullptr);
  run(sync->startSync(30));
  ASSERT_TRUE(eventually([&] { return remote->heldUploads() == 1; }));

  // Stop waits for the running pass, which is not interrupted.
  bool stopped = false;
  // A lambda coroutine reads its captures through the closure object, so the closure is kept in a
  // named variable that outlives the task.
  auto stop = [&]() -> awaitable<void> {
    co_await sync->stopSync();
    stopped = true;
  };
  // The stop is spawned because run() would wait for it to end, and it cannot end until this test
  // releases the upload.
  auto stopping = spawnTask(main.executor(), stop());
  EXPECT_FALSE(eventually([&] { return stopped; }, 50ms));
  remote->releaseUploads();
  ASSERT_TRUE(eventually([&] { return stopped; }));
  EXPECT_EQ(row("a")->state(), AttachmentState::synced);

  // Nothing runs any more: not on new work, not on triggers, not when periods pass.
  insert(Attachment("b", "b.jpg", AttachmentState::queuedUpload, 2, false, path));
  run(sync->triggerSync());
  // One hour covers 120 periods of 30 seconds. The upload of "a" is the single call expected, so a
  // second one would mean that a pass ran.
  clock.advance(1h);
  EXPECT_FALSE(eventually([&] { return remote->calls().size() > 1; }, 100ms));
  EXPECT_EQ(row("b")->state(), AttachmentState::queuedUpload);
}

TEST_F(AttachmentSyncTest, TriggersDuringAnIntervalWaitForItsEnd) {
  // A download that fails and is retried is tried once per pass.
  insert(Attachment("a", "a.jpg", AttachmentState::queuedDownload, 1));
  remote->failDownloads("offline");
  auto sync = makeService(std::make_shared<RecordingErrorHandler>(true));
  run(sync->startSync(30));
  // The one row is a queued download, so the count of all remote calls equals the count of passes
  // that tried it.
  auto downloads = [&] { return remote->calls().size(); };
  ASSERT_TRUE(eventually([&] { return downloads() == 1; }));
  // The pass's own write changed the table; that trigger waits for the end of the interval.
  EXPECT_FALSE(eventually([&] { return downloads() == 2; }, 50ms));
  // One second ends the throttle interval but is far short of the 30-second period, so the second
  // pass must come from the waiting trigger.
  clock.advance(1s);
  EXPECT_TRUE(eventually([&] { return downloads() == 2; }));
  run(sync->stopSync());
}

TEST_F(AttachmentSyncTest, AClosedServiceRefusesEverythingButTheArchiveTrim) {
  insert(Attachment("a", "a.jpg", AttachmentState::archived, 1, true));
  auto sync = makeService(nullptr, /*archiveLimit=*/0);
  run(sync->startSync(30));
  run(sync->close());
  // After close() even a second close() is an error, unlike a trigger after stopSync(), which
  // completes quietly.
  EXPECT_EQ(errorOf(sync->triggerSync()), "Syncing service is closed");
  EXPECT_EQ(errorOf(sync->startSync(30)), "Syncing service is closed");
  EXPECT_EQ(errorOf(sync->stopSync()), "Syncing service is closed");
  EXPECT_EQ(errorOf(sync->close()), "Syncing service is closed");
  auto trim = [sync](AttachmentContext& context) { return sync->deleteArchivedAttachments(context); };
  // The first pass may have trimmed it already; either way the trim still works when closed.
  EXPECT_TRUE(run(service->withContext(trim)));
  EXPECT_TRUE(rows().empty());
}

// The start itself succeeds. The failure happens later inside the task and reaches the test as a
// log line, and stopSync() must still return after the task has ended.
TEST_F(AttachmentSyncTest, AFailingTableEndsTheTaskWithASyncError) {
  // Built without makeService() because the table name has to differ.
  auto sync = SyncingService::create(
      executor(), remote, local,
      std::make_shared<AttachmentServiceImpl>(executor(), db, "no_such_table", logger, 0), logger,
      [](std::string name) -> awaitable<std::string> { co_return name; }, nullptr, 1.0,
      clock.sleepFunction());
  run(sync->startSync(30));
  EXPECT_TRUE(eventually([&] {
    auto lines = messages("AttachmentSync");
    return !lines.empty() && lines.back().rfind("Sync error: ", 0) == 0;
  }));
  EXPECT_NE(messages("AttachmentSync").back().find("no such table"), std::string::npos);
  run(sync->stopSync());
}

// No stopSync() follows, so a refused start must leave no task behind for drain() to wait on.
TEST_F(AttachmentSyncTest, StartRejectsAPeriodOutsideTheClocksRange) {
  auto sync = makeService(nullptr);
  EXPECT_NE(errorOf(sync->startSync(-1)).find("The sync period"), std::string::npos);
}

}  // namespace
}  // namespace dz::engine
