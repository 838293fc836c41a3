// The attachment queue: start-up verification, start, stop and close, the sync job, the
// archive and the file operations.
#include "engine/attachments/attachment_queue.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/async/mutex.h"
#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_filename.h"
#include "engine/attachments/testing/attachment_test_support.h"
#include "engine/attachments/file_manager_storage_adapter.h"
#include "engine/db/transaction.h"
#include "engine/status/shared_sync_status.h"

namespace dz::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using boost::asio::awaitable;
using testing_support::AttachmentTest;
using testing_support::bytesOf;
using testing_support::FakeRemote;
using testing_support::HoldingDatabase;
using testing_support::ManualClock;
using testing_support::RecordingErrorHandler;

using ItemStream = AsyncStream<WatchedAttachmentItems>;

// Stands in for the hook argument of saveFile and deleteFile where a test cares about the
// attachment record alone.
void noHook(ConnectionContext&, const Attachment&) {}

// Tests either call makeQueue() or push what AttachmentQueue::create returns into queues
// themselves. A queue left out of that list would not be stopped by the destructor.
class AttachmentQueueTest : public AttachmentTest {
 protected:
  // Stops every queue the test made, also when the test failed halfway, so the pool drains.
  ~AttachmentQueueTest() override {
    // Closed queues are passed over because stopSyncing() on one throws the closed error, which
    // would be reported here as a failure.
    for (const auto& queue : queues) {
      if (queue->closed()) continue;
      // Destructors are noexcept by default, so an exception leaving this one would end the whole
      // test program. It becomes an ordinary test failure instead, and the remaining queues still
      // get their stop.
      try {
        run(queue->stopSyncing());
      } catch (...) {
        ADD_FAILURE() << "a queue did not stop";
      }
    }
    // Runs while the members still exist: they are destroyed after this body, and work left on the
    // pool could still use the clock, the remote or the watch slot.
    drain();
  }

  // Builds a fresh set on each call, so a test can change one field without touching another
  // queue. The interval and the throttle are in seconds: the tests move the clock by 1000s and 1s
  // to get past them.
  AttachmentQueueOptions options() {
    AttachmentQueueOptions o;
    o.db = db;
    o.remoteStorage = remote;
    o.attachmentsDirectory = attachmentsDirectory();
    // Each call makes a new stream and keeps its writing end in watched, replacing the one of an
    // earlier start. The job reads the other end, and deliver() feeds it.
    o.watchAttachments = [this] {
      auto [items, itemsIn] = ItemStream::make();
      watched.withLock([&](auto& current) { current = itemsIn; });
      return std::move(items);
    };
    o.localStorage = local;
    o.syncInterval = 1000;
    o.archivedCacheLimit = 100;
    o.syncThrottleDuration = 1;
    o.logger = logger;
    // The queue's waits follow the manual clock, so 1000 s pass as soon as a test advances it, and
    // do not pass at all otherwise.
    o.sleep = clock.sleepFunction();
    return o;
  }

  // The queue is registered before the wait, so one whose verification throws is still stopped by
  // the destructor. Options come by value, which lets a caller adjust and reuse its own copy.
  std::shared_ptr<AttachmentQueue> makeQueue(AttachmentQueueOptions o) {
    auto queue = AttachmentQueue::create(executor(), std::move(o));
    queues.push_back(queue);
    run(queue->waitForInit());
    return queue;
  }
  std::shared_ptr<AttachmentQueue> makeQueue() { return makeQueue(options()); }

  // eventually(), moving the virtual clock on by one throttle interval between looks, so that
  // passes requested while the throttle waits come through.
  bool eventuallyAdvancing(const std::function<bool()>& condition) {
    // The limit is real time, although the queue lives in virtual time: a condition that stays
    // false must still end the test.
    const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (std::chrono::steady_clock::now() < deadline) {
      if (eventually(condition, 10ms)) return true;
      // The clock moves only after a failed look. Many rounds add up, though: 1000 of them also
      // cover the 1000 s of the periodic trigger.
      clock.advance(1s);
    }
    return false;
  }

  // Hands `items` to the running job's watch, once the job has started it.
  bool deliver(WatchedAttachmentItems items) {
    // The slot is empty until the job has called watchAttachments, hence the null check before the
    // yield. Any result but enqueued counts as not delivered and is tried again, which is why the
    // list is passed on without being moved from.
    return eventually([&] {
      return watched.withLock([&](auto& current) {
        return current && current->yield(items) == YieldResult::enqueued;
      });
    });
  }

  // Replaces the core status with one that has just this field set; the others take their
  // defaults.
  void setConnected(bool connected) {
    status()->updateCoreStatus(CoreDownloadSyncStatus{.connected = connected});
  }

  // Casts to the concrete type because the tests need updateCoreStatus() and listenerCount().
  std::shared_ptr<SharedSyncStatus> status() {
    return std::dynamic_pointer_cast<SharedSyncStatus>(db->currentStatus());
  }

  // The passes the syncing service's throttle has let through so far: it sleeps one throttle
  // interval (1 s here) after each. Counting them, rather than watching for a quiet spell, keeps
  // the tests independent of how long the pool takes to get there.
  std::size_t passesRequested() { return clock.sleepsStarted(1s); }
  // Satisfied by more passes than asked for, so tests that need an exact number compare
  // passesRequested() afterwards.
  bool passesRequestedReach(std::size_t count) {
    return eventually([&] { return passesRequested() >= count; });
  }
  // A short look for a pass that must not come; a late one fails the next positive count.
  bool noPassBeyond(std::size_t count) {
    // Success here means waiting out the whole limit, so it is cut to 200 ms of real time instead
    // of the usual one.
    return !eventually([&] { return passesRequested() > count; }, 200ms);
  }

  // After startSync(): the first list of the pending-records watch is the service's first
  // trigger. Waits until the throttle has let it through and the periodic trigger sleeps too,
  // then ends the throttle's interval, so the next trigger passes at once.
  bool startedAndIdle() {
    if (!passesRequestedReach(1) || !eventually([&] { return clock.sleeping() == 2; })) {
      return false;
    }
    // Takes 1 s off the periodic trigger's 1000 s as well, which leaves that one asleep. Advancing
    // before both sleeps have begun would make the later one start from a moved clock.
    clock.advance(1s);
    return true;
  }

  // Makes the directory itself, since tests call this before a queue has started.
  std::string localFile(const std::string& name, const std::string& text = "bytes") {
    fs::create_directories(attachmentsDirectory());
    const auto path = joinAttachmentPath(attachmentsDirectory(), name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete when the path is returned.
    std::ofstream(path) << text;
    return path;
  }

  template <typename T>
  DarireruAttachmentError attachmentErrorOf(boost::asio::awaitable<T> task) {
    return testing_support::attachmentErrorOf(main, std::move(task));
  }

  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<FileManagerStorageAdapter> local = std::make_shared<FileManagerStorageAdapter>();
  // Shared by the queues of a test, so one advance moves them all. Its count of started sleeps
  // adds up over the test, which is why some checks compare with an earlier reading.
  ManualClock clock;
  // Keeps the queues alive until the end of the test, beyond the local variables that hold them.
  // Declared after the clock, so it is destroyed before it.
  std::vector<std::shared_ptr<AttachmentQueue>> queues;
  // Written by the job when it starts its watch and read by the test thread in deliver(), hence
  // the mutex.
  Mutex<std::optional<ItemStream::Continuation>> watched;
};

TEST_F(AttachmentQueueTest, LocalPathsJoinTheDirectoryAndTheName) {
  // With or without the trailing slash, the result has one separator between directory and name.
  for (const std::string directory : {"/data/att", "/data/att/"}) {
    auto o = options();
    o.attachmentsDirectory = directory;
    auto queue = makeQueue(o);
    EXPECT_EQ(run(queue->getLocalUri("a.jpg")), "/data/att/a.jpg");
  }
  auto o = options();
  // A custom resolver replaces the join altogether: the configured directory does not appear in
  // the result.
  o.getLocalUri = [](std::string name) -> awaitable<std::string> { co_return "/custom/" + name; };
  EXPECT_EQ(run(makeQueue(o)->getLocalUri("a.jpg")), "/custom/a.jpg");
}

TEST_F(AttachmentQueueTest, StartUpVerificationRepairsRecordsWhoseFileHasGone) {
  // Lies in the attachments directory under the record's filename, while the record below points
  // to /old/m.jpg. Verification has to find it by name.
  const auto fresh = localFile("moved.jpg");
  // The rows go in before makeQueue(), because creating the queue starts the verification. Their
  // timestamps run from 1 to 7, so a record that gets rewritten shows by a far larger one.
  insert(Attachment("synced", "s.jpg", AttachmentState::synced, 1, true, "/gone/s.jpg"));
  insert(Attachment("upload", "u.jpg", AttachmentState::queuedUpload, 2, false, "/gone/u.jpg"));
  insert(Attachment("archived", "a.jpg", AttachmentState::archived, 3, true, "/gone/a.jpg"));
  insert(Attachment("moved", "moved.jpg", AttachmentState::queuedUpload, 4, false, "/old/m.jpg"));
  insert(Attachment("download", "d.jpg", AttachmentState::queuedDownload, 5, false, "/gone/d"));
  insert(Attachment("delete", "x.jpg", AttachmentState::queuedDelete, 6, true, "/gone/x"));
  insert(Attachment("nopath", "n.jpg", AttachmentState::synced, 7, true));
  auto queue = makeQueue();

  // A synced file can be fetched again, so the record is queued for download and keeps its old
  // path for now.
  EXPECT_EQ(row("synced")->state(), AttachmentState::queuedDownload);
  EXPECT_EQ(row("synced")->localUri(), "/gone/s.jpg");
  // With the local file gone there is nothing left to upload, so the record is archived and its
  // path cleared.
  EXPECT_EQ(row("upload")->state(), AttachmentState::archived);
  EXPECT_EQ(row("upload")->localUri(), std::nullopt);
  EXPECT_EQ(row("archived")->localUri(), std::nullopt);
  // The file turned up at the expected place, so the upload stays queued and just the path is
  // corrected.
  EXPECT_EQ(row("moved")->state(), AttachmentState::queuedUpload);
  EXPECT_EQ(row("moved")->localUri(), fresh);
  for (const char* untouched : {"download", "delete", "nopath"}) {
    // Still below 10, so none of the three was written: queued downloads and deletes may lack
    // their file, and a record without a path has nothing to check.
    EXPECT_LT(row(untouched)->timestamp(), 10) << untouched;
  }
}

TEST_F(AttachmentQueueTest, AFailedVerificationIsLoggedAndThrownByEveryWait) {
  auto o = options();
  o.attachmentsQueueTableName = "no_such_table";
  // Created directly, because makeQueue() would throw from its own wait before the test could look
  // at the error.
  auto queue = AttachmentQueue::create(executor(), o);
  queues.push_back(queue);
  const std::string first = errorOf(queue->waitForInit());
  EXPECT_NE(first.find("no such table"), std::string::npos);
  // The verification ran once and its error is kept: the second wait throws the same text, and the
  // log below holds a single message.
  EXPECT_EQ(errorOf(queue->waitForInit()), first);
  EXPECT_EQ(messages("AttachmentQueue"),
            std::vector<std::string>{"Error verifying attachments: " + first});
}

TEST_F(AttachmentQueueTest, StartMakesTheDirectoriesAndClearQueueRemovesThem) {
  auto o = options();
  o.subdirectories = std::vector<std::string>{"thumbs", "full"};
  auto queue = makeQueue(o);
  run(queue->startSync());
  EXPECT_TRUE(fs::is_directory(fs::path(attachmentsDirectory()) / "thumbs"));
  EXPECT_TRUE(fs::is_directory(fs::path(attachmentsDirectory()) / "full"));

  // Gives clearQueue() a record and a file to remove, not just empty directories.
  run(queue->saveFile(bytesOf("x"), "text/plain", "txt", noHook));
  run(queue->clearQueue());
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(fs::exists(attachmentsDirectory()));
  run(queue->startSync());  // a second start replaces the job and makes the directory again
  EXPECT_TRUE(fs::is_directory(attachmentsDirectory()));
  run(queue->close());
}

TEST_F(AttachmentQueueTest, AClosedQueueRefusesToStartStopOrCloseAgain) {
  auto queue = makeQueue();
  run(queue->startSync());
  EXPECT_FALSE(queue->closed());
  run(queue->close());
  EXPECT_TRUE(queue->closed());
  using Operation = awaitable<void> (AttachmentQueue::*)();
  // Naming the member pointer type lets one loop run the same check over all three operations.
  for (Operation operation : {Operation(&AttachmentQueue::startSync),
                              Operation(&AttachmentQueue::stopSyncing),
                              Operation(&AttachmentQueue::close)}) {
    // A repeated stop or close is an error too, not a silent no-op.
    const auto error = attachmentErrorOf(((*queue).*operation)());
    EXPECT_EQ(error.kind(), DarireruAttachmentError::Kind::closed);
    EXPECT_EQ(std::string(error.what()), "Attachment queue is closed");
  }
  // The file operations still work.
  run(queue->saveFile(bytesOf("x"), "text/plain", "txt", noHook));
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(AttachmentQueueTest, EachTimeTheSyncConnectionComesUpAPassIsRequested) {
  // Taken before the queue exists, so that the rise awaited below comes from the job's own
  // subscription.
  const std::size_t listeners = status()->listenerCount();
  auto queue = makeQueue();
  run(queue->startSync());
  ASSERT_TRUE(startedAndIdle());
  // The job follows the status from here on.
  ASSERT_TRUE(eventually([&] { return status()->listenerCount() > listeners; }));

  setConnected(true);
  // The first pass belonged to the start, so coming online makes the second.
  EXPECT_TRUE(passesRequestedReach(2));
  // Ends the throttle's interval after pass 2. Otherwise a wrongly requested pass would be held
  // back and go unnoticed by the check below.
  clock.advance(1s);
  setConnected(true);  // staying connected asks for nothing
  setConnected(false);
  EXPECT_TRUE(noPassBeyond(2));
  setConnected(true);
  EXPECT_TRUE(passesRequestedReach(3));
  // One for the start and one for each of the two changes from offline to online. A late pass for
  // the repeated connected status would make it four.
  EXPECT_EQ(passesRequested(), 3u);
  run(queue->stopSyncing());
}

TEST_F(AttachmentQueueTest, AFailingWatchEndsTheJobButNotThePeriodicPasses) {
  auto o = options();
  // Throws before there is a stream, so the job fails at its first step.
  o.watchAttachments = []() -> ItemStream { throw std::runtime_error("no watch for you"); };
  auto queue = makeQueue(o);
  run(queue->startSync());
  ASSERT_TRUE(eventually([&] { return !messages("AttachmentQueue").empty(); }));
  EXPECT_EQ(messages("AttachmentQueue"),
            std::vector<std::string>{"Error in attachment sync job: no watch for you"});
  // The syncing service runs apart from the job, so its throttle and its periodic trigger are both
  // still there to be waited for.
  ASSERT_TRUE(startedAndIdle());
  setConnected(true);  // the status watcher went with the job
  EXPECT_TRUE(noPassBeyond(1));
  // One whole sync interval. The periodic sleep has 999 s left after startedAndIdle(), so it ends
  // once.
  clock.advance(1000s);  // the syncing service's periodic trigger goes on
  EXPECT_TRUE(passesRequestedReach(2));
  EXPECT_EQ(passesRequested(), 2u);
  run(queue->close());
}

TEST_F(AttachmentQueueTest, WatchedItemsAreReconciledByTheJob) {
  auto queue = makeQueue();
  remote->put("p1", "photo");
  run(queue->startSync());
  ASSERT_TRUE(deliver({WatchedAttachmentItem("p1", "jpg")}));
  ASSERT_TRUE(eventuallyAdvancing([&] {
    // The record appears only after the job has reconciled the list, so early looks find no row
    // and must not dereference it.
    auto p1 = row("p1");
    return p1 && p1->state() == AttachmentState::synced;
  }));
  EXPECT_EQ(row("p1")->filename(), "p1.jpg");
  std::ifstream in(*row("p1")->localUri());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "photo");

  // An empty list is a real one and says that nothing is watched any more, so the synced record
  // gets archived.
  ASSERT_TRUE(deliver({}));
  EXPECT_TRUE(eventuallyAdvancing([&] { return row("p1")->state() == AttachmentState::archived; }));
  run(queue->stopSyncing());
}

TEST_F(AttachmentQueueTest, ADeleteRequestedDuringALongUploadIsNotLost) {
  auto queue = makeQueue();
  const Attachment saved = run(queue->saveFile(bytesOf("scan"), "image/jpeg", "jpg", noHook));
  remote->holdUploads();
  run(queue->startSync());
  // The upload must be under way before the delete comes in, or the two would not overlap.
  ASSERT_TRUE(eventually([&] { return remote->heldUploads() == 1; }));

  run(queue->deleteFile(saved.id(), noHook));
  remote->releaseUploads();
  // The upload's result does not overwrite the delete request; the next pass carries it out.
  clock.advance(1s);
  // Archived is where a carried-out delete leaves the record. The two checks below make sure that
  // the remote and the local copy went with it.
  ASSERT_TRUE(eventually([&] { return row(saved.id())->state() == AttachmentState::archived; }));
  EXPECT_FALSE(remote->file(saved.id()));
  EXPECT_FALSE(fs::exists(*saved.localUri()));
  run(queue->stopSyncing());
}

TEST_F(AttachmentQueueTest, ExpireCacheTrimsTheWholeArchiveBeyondTheLimit) {
  auto o = options();
  o.archivedCacheLimit = 10;
  auto queue = makeQueue(o);
  const auto oldest = localFile("a0.jpg");
  run(db->writeTransaction([&](Transaction& transaction) {
    // 2510 rows against a limit of 10 leave 2500 to remove in a single expireCache() call. The
    // index doubles as the timestamp, so a0 is the oldest and a2509 the newest.
    for (int i = 0; i < 2510; ++i) {
      transaction.execute(
          "INSERT INTO attachments (id, timestamp, filename, local_uri, state, has_synced) "
          "VALUES (?, ?, ?, ?, 4, 1)",
          {"a" + std::to_string(i), i, "a" + std::to_string(i) + ".jpg",
           i == 0 ? std::optional<std::string>(oldest) : std::nullopt});
    }
  }));
  run(queue->expireCache());
  EXPECT_EQ(rows().size(), 10u);
  EXPECT_TRUE(row("a2509"));
  // Trimming a record also deletes its local file, otherwise the directory would keep growing.
  EXPECT_FALSE(fs::exists(oldest));
}

// ---- File operations

TEST_F(AttachmentQueueTest, NewFileNamesAreTheIdAndTheExtension) {
  auto queue = makeQueue();
  EXPECT_EQ(queue->resolveNewAttachmentFilename("id", std::nullopt), "id.attachment");
  EXPECT_EQ(queue->resolveNewAttachmentFilename("id", "jpg"), "id.jpg");
  // An empty extension is not the same as none: the dot stays and the default is not used.
  EXPECT_EQ(queue->resolveNewAttachmentFilename("id", ""), "id.");
  // The check covers the joined name, not its parts: two empty strings give "." and the id "."
  // with no extension gives "..". The other pairs bring in separators.
  for (const auto& [id, extension] : std::vector<std::pair<std::string, std::string>>{
           {"id", "/../../x"}, {"../up", "jpg"}, {"", ""}, {".", ""}, {"/etc/passwd", "x"}}) {
    try {
      queue->resolveNewAttachmentFilename(id, extension);
      // Reached only when the name was accepted.
      ADD_FAILURE() << id << " " << extension;
    } catch (const DarireruAttachmentError& error) {
      EXPECT_EQ(error.kind(), DarireruAttachmentError::Kind::invalidPath);
    }
  }
}

TEST_F(AttachmentQueueTest, SaveFileWritesTheFileThenTheRecordWithTheHooksRows) {
  auto queue = makeQueue();
  std::optional<Attachment> hooked;
  // Keeps a copy of the attachment it was given and writes a row of its own, to show that hook and
  // record share one transaction.
  auto hook = [&hooked](ConnectionContext& context, const Attachment& attachment) {
    hooked = attachment;
    context.execute("INSERT INTO items (id, name) VALUES (?, ?)",
                    {attachment.id(), attachment.filename()});
  };
  const Attachment saved = run(queue->saveFile(bytesOf("12345"), "image/png", "png", hook));
  EXPECT_EQ(saved.state(), AttachmentState::queuedUpload);
  EXPECT_EQ(saved.hasSynced(), false);
  EXPECT_EQ(saved.size(), 5);
  // The returned attachment carries 0; the time is set when the record is stored, as the row read
  // further down shows.
  EXPECT_EQ(saved.timestamp(), 0);
  EXPECT_EQ(saved.filename(), saved.id() + ".png");
  EXPECT_EQ(saved.localUri(), joinAttachmentPath(attachmentsDirectory(), saved.filename()));
  EXPECT_EQ(hooked, saved);
  EXPECT_GT(row(saved.id())->timestamp(), 0);
  EXPECT_EQ(run(countRows(db, "items")), 1);
  EXPECT_TRUE(fs::exists(*saved.localUri()));

  // A failing hook rolls the record back; the file stays.
  auto failing = [](ConnectionContext&, const Attachment&) {
    throw std::runtime_error("hook failed");
  };
  EXPECT_EQ(errorOf(queue->saveFile(bytesOf("x"), "text/plain", "txt", failing)), "hook failed");
  EXPECT_EQ(rows().size(), 1u);
  // The .png of the first save and the .txt of the failed one. The file is written before the
  // transaction, so the rollback does not reach it.
  EXPECT_EQ(std::distance(fs::directory_iterator(attachmentsDirectory()), {}), 2);

  // A name that would leave the directory writes nothing at all.
  const auto refused = attachmentErrorOf(queue->saveFile(bytesOf("x"), "t", "/../../x", noHook));
  // The name is checked before the file is written, so the directory still holds two files and the
  // table one record.
  EXPECT_EQ(refused.kind(), DarireruAttachmentError::Kind::invalidPath);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(attachmentsDirectory()), {}), 2);
}

TEST_F(AttachmentQueueTest, DeleteFileMarksTheRecordAndCallsTheHookWithItsOldState) {
  auto queue = makeQueue();
  bool called = false;
  auto hook = [&called](ConnectionContext&, const Attachment&) { called = true; };
  // The record is looked up before the hook runs, so an unknown id leaves the hook uncalled.
  const auto missing = attachmentErrorOf(queue->deleteFile("nope", hook));
  EXPECT_EQ(missing.kind(), DarireruAttachmentError::Kind::notFound);
  EXPECT_EQ(std::string(missing.what()), "Attachment record with id nope was not found.");
  EXPECT_FALSE(called);

  insert(Attachment("a", "a.jpg", AttachmentState::synced, 1, true, "/p/a.jpg", "image/jpeg", 3,
                    "meta"));
  std::optional<Attachment> seen;
  auto record = [&seen](ConnectionContext&, const Attachment& attachment) { seen = attachment; };
  const Attachment marked = run(queue->deleteFile("a", record));
  // The hook gets the record as it was, while the returned one is already marked.
  EXPECT_EQ(seen->state(), AttachmentState::synced);
  // Path, media type, size and the synced flag carry over. The metadata is dropped, and the
  // timestamp is 0 as with saveFile().
  EXPECT_EQ(marked, Attachment("a", "a.jpg", AttachmentState::queuedDelete, 0, true, "/p/a.jpg",
                               "image/jpeg", 3, std::nullopt));
  EXPECT_EQ(row("a")->state(), AttachmentState::queuedDelete);
}

TEST_F(AttachmentQueueTest, ReconcilingRestoresArchivesAndQueuesDownloads) {
  auto queue = makeQueue();  // before the rows, which its start-up verification would repair
  // An archived record that is watched again goes where its data allows: to synced if it has
  // synced before, to upload if it has not but has a local path, and to download if it has
  // neither.
  insert(Attachment("synced-back", "a", AttachmentState::archived, 1, true, std::nullopt,
                    std::nullopt, std::nullopt, "m"));
  insert(Attachment("upload-back", "b", AttachmentState::archived, 2, false, "/p/b"));
  insert(Attachment("download-back", "c", AttachmentState::archived, 3, false));
  // For the records below that are not in the list, the synced flag decides: those with true end
  // up archived, and those with false keep their queued upload or delete.
  insert(Attachment("unwatched", "d", AttachmentState::synced, 4, true));
  insert(Attachment("never-synced", "e", AttachmentState::queuedUpload, 5, false));
  insert(Attachment("synced-upload", "f", AttachmentState::queuedUpload, 6, true));
  insert(Attachment("never-deleted", "g", AttachmentState::queuedDelete, 7, false));
  insert(Attachment("old", "h", AttachmentState::archived, 8, true));

  run(queue->processWatchedAttachments({
      WatchedAttachmentItem("synced-back", "jpg"), WatchedAttachmentItem("upload-back", "jpg"),
      WatchedAttachmentItem("download-back", "jpg"), WatchedAttachmentItem("new", "png"),
      WatchedAttachmentItem("new-no-ext", std::nullopt, "name.bin")}));
  const std::map<std::string, AttachmentState> expected = {
      {"synced-back", AttachmentState::synced},
      {"upload-back", AttachmentState::queuedUpload},
      {"download-back", AttachmentState::queuedDownload},
      {"unwatched", AttachmentState::archived},
      {"never-synced", AttachmentState::queuedUpload},
      {"synced-upload", AttachmentState::archived},
      {"never-deleted", AttachmentState::queuedDelete},
      {"old", AttachmentState::archived},
      {"new", AttachmentState::queuedDownload},
      {"new-no-ext", AttachmentState::queuedDownload},
  };
  for (const auto& [id, state] : expected) EXPECT_EQ(row(id)->state(), state) << id;
  EXPECT_EQ(row("synced-back")->metaData(), "m");
  EXPECT_EQ(row("new")->filename(), "new.png");
  // The item's own name.bin is not used: without an extension, the stored name is the id with the
  // default one.
  EXPECT_EQ(row("new-no-ext")->filename(), "new-no-ext.attachment");
  EXPECT_EQ(row("never-synced")->timestamp(), 5) << "left alone, not rewritten";
  EXPECT_GT(row("old")->timestamp(), 8) << "already archived records are written again";
}

TEST_F(AttachmentQueueTest, ReconcilingAMatchingListWritesNothing) {
  auto o = options();
  // Item c has no record, so with downloads on it would be added as a new one.
  o.downloadAttachments = false;
  auto queue = makeQueue(o);
  insert(Attachment("a", "a.jpg", AttachmentState::synced, 1, true));
  insert(Attachment("b", "b.jpg", AttachmentState::queuedUpload, 2, false, "/p/b"));
  // Whole rows are compared, not just states, so rewriting a record with the same state shows too.
  const auto before = rows();
  run(queue->processWatchedAttachments({WatchedAttachmentItem("a", "jpg"),
                                        WatchedAttachmentItem("b", "jpg"),
                                        WatchedAttachmentItem("c", "jpg")}));
  EXPECT_EQ(rows(), before) << "no new download record while downloads are off";
  // An item needs an extension or a file name; with neither, its constructor throws.
  EXPECT_THROW(WatchedAttachmentItem("x", std::nullopt), std::invalid_argument);
}


// ---- Unsafe watched ids

class AttachmentUnsafeIds : public AttachmentQueueTest {};

TEST_F(AttachmentUnsafeIds, AnItemWithoutASafeFileNameIsSkippedAndLoggedAndTheRestReconciled) {
  auto queue = makeQueue();
  insert(Attachment("unwatched", "u.jpg", AttachmentState::synced, 1, true));
  // The good item stands between unsafe ones, so skipping has to work both before and after it.
  run(queue->processWatchedAttachments({
      WatchedAttachmentItem("photos/1", "jpg"), WatchedAttachmentItem("good", "jpg"),
      WatchedAttachmentItem("a/../../x", "jpg"), WatchedAttachmentItem("ext", "/../../x")}));
  EXPECT_EQ(row("good")->state(), AttachmentState::queuedDownload);
  EXPECT_EQ(row("unwatched")->state(), AttachmentState::archived);
  // The record that was there and the good item; the three skipped ids leave no row.
  EXPECT_EQ(rows().size(), 2u);
  const auto logged = messages("AttachmentQueue");
  // Has to stop the test on a mismatch, since the loop below indexes a list of three ids.
  ASSERT_EQ(logged.size(), 3u);
  for (std::size_t i = 0; i < logged.size(); ++i) {
    const std::string id = std::vector<std::string>{"photos/1", "a/../../x", "ext"}[i];
    EXPECT_TRUE(logged[i].starts_with("Skipping watched attachment " + id + ": ")) << logged[i];
  }
}

TEST_F(AttachmentUnsafeIds, TheSyncJobKeepsRunningAfterAnUnsafeId) {
  auto queue = makeQueue();
  remote->put("p1", "one");
  remote->put("p2", "two");
  run(queue->startSync());
  // The unsafe id comes first, so p1 is reached only if skipping does not end the reconciliation.
  ASSERT_TRUE(deliver({WatchedAttachmentItem("photos/1", "jpg"), WatchedAttachmentItem("p1", "jpg")}));
  ASSERT_TRUE(eventuallyAdvancing([&] {
    auto p1 = row("p1");
    return p1 && p1->state() == AttachmentState::synced;
  }));
  // The job still reconciles the next list.
  ASSERT_TRUE(deliver({WatchedAttachmentItem("p1", "jpg"), WatchedAttachmentItem("p2", "jpg")}));
  EXPECT_TRUE(eventuallyAdvancing([&] {
    auto p2 = row("p2");
    return p2 && p2->state() == AttachmentState::synced;
  }));
  // The message about the skipped id is expected in the log. The one ruled out here is what the
  // job logs when it fails.
  for (const auto& message : messages("AttachmentQueue")) {
    EXPECT_FALSE(message.starts_with("Error in attachment sync job")) << message;
  }
  run(queue->stopSyncing());
}

// ---- Delete requests during the verification and the reconciliation

class AttachmentVerifyDelete : public AttachmentQueueTest {
 protected:
  // Wraps the test database and can pause after a read, which opens the gap between reading the
  // records and acting on them.
  std::shared_ptr<HoldingDatabase> holding = std::make_shared<HoldingDatabase>(db);
  AttachmentQueueOptions holdingOptions() {
    auto o = options();
    o.db = holding;
    return o;
  }
};

TEST_F(AttachmentVerifyDelete, ADeleteRequestedWhileTheStartUpVerificationRunsIsKept) {
  insert(Attachment("s", "s.jpg", AttachmentState::synced, 1, true, "/gone/s.jpg"));
  insert(Attachment("u", "u.jpg", AttachmentState::queuedUpload, 2, false, "/gone/u.jpg"));
  insert(Attachment("r", "r.jpg", AttachmentState::synced, 3, true, "/gone/r.jpg"));
  // Set before the queue is created, because creation already starts the verification. The hold
  // applies to one read, so the deletes below get through the same wrapper.
  holding->holdNextRead();
  // makeQueue() would wait for the verification, which cannot finish until the test releases it.
  auto queue = AttachmentQueue::create(executor(), holdingOptions());
  queues.push_back(queue);
  // The verification has read the records and is about to check their files.
  ASSERT_TRUE(eventually([&] { return holding->holding(); }));
  run(queue->deleteFile("s", noHook));
  run(queue->deleteFile("u", noHook));
  holding->release();
  run(queue->waitForInit());
  // Going by what the verification had read, s would become a queued download, and u would be
  // archived and lose its path.
  EXPECT_EQ(row("s")->state(), AttachmentState::queuedDelete);
  EXPECT_EQ(row("u")->state(), AttachmentState::queuedDelete);
  EXPECT_EQ(row("u")->localUri(), "/gone/u.jpg");
  EXPECT_EQ(row("r")->state(), AttachmentState::queuedDownload) << "the others are repaired";
}

TEST_F(AttachmentVerifyDelete, ADeleteRequestedWhileAReconciliationRunsIsKept) {
  // The start-up verification is over before the hold is set, so the read that gets held is the
  // reconciliation's.
  auto queue = makeQueue(holdingOptions());
  insert(Attachment("s", "s.jpg", AttachmentState::synced, 1, true));
  insert(Attachment("back", "b.jpg", AttachmentState::archived, 2, true));
  insert(Attachment("other", "o.jpg", AttachmentState::synced, 3, true));
  holding->holdNextRead();
  // Runs as a task of its own, because run() would block the test on the held read.
  auto reconciliation = spawnTask(executor(), queue->processWatchedAttachments(
                                                  {WatchedAttachmentItem("back", "jpg"),
                                                   WatchedAttachmentItem("new", "jpg")}));
  ASSERT_TRUE(eventually([&] { return holding->holding(); }));
  run(queue->deleteFile("s", noHook));
  run(queue->deleteFile("back", noHook));
  holding->release();
  run(reconciliation.join());
  // In the list it had read, s was synced and unwatched, which means archived, while back was due
  // to return to synced. Both delete requests must win over that.
  EXPECT_EQ(row("s")->state(), AttachmentState::queuedDelete);
  EXPECT_EQ(row("back")->state(), AttachmentState::queuedDelete);
  EXPECT_EQ(row("other")->state(), AttachmentState::archived) << "the others are reconciled";
  EXPECT_EQ(row("new")->state(), AttachmentState::queuedDownload);
}

// ---- Stopping while a transfer hangs

class AttachmentCloseBound : public AttachmentQueueTest {};

TEST_F(AttachmentCloseBound, StopAndCloseCancelAHungTransferAfterTheBoundAndKeepItQueued) {
  using Stop = awaitable<void> (AttachmentQueue::*)();
  const auto bound = SyncingService::kTransferStopBound;
  for (Stop stop : {Stop(&AttachmentQueue::stopSyncing), Stop(&AttachmentQueue::close)}) {
    auto handler = std::make_shared<RecordingErrorHandler>(false);  // would archive a failure
    auto o = options();
    o.errorHandler = handler;
    auto queue = makeQueue(o);
    const Attachment first = run(queue->saveFile(bytesOf("one"), "image/jpeg", "jpg", noHook));
    const Attachment second = run(queue->saveFile(bytesOf("two"), "image/jpeg", "jpg", noHook));
    // Counted after the saves and compared as a difference, since both rounds of the loop use the
    // same remote.
    const auto callsBefore = remote->calls().size();
    remote->holdUploads();
    run(queue->startSync());
    ASSERT_TRUE(eventually([&] { return remote->heldUploads() == 1; }));

    // The first round has already started such a sleep, so the second must look for a new one.
    const auto boundsBefore = clock.sleepsStarted(bound);
    std::atomic<bool> stopped{false};
    auto stopping = spawnTask(executor(), [&]() -> awaitable<void> {
      co_await ((*queue).*stop)();
      stopped = true;
    });
    // The clock may move only once the stop has begun its bounded wait. Advanced earlier, that
    // wait would start afterwards and not end.
    const bool bounded = eventually([&] { return clock.sleepsStarted(bound) > boundsBefore; });
    if (bounded) clock.advance(bound);
    const bool stoppedInTime = bounded && eventually([&] { return stopped.load(); });
    if (!stoppedInTime) remote->releaseUploads();  // lets a stop that waits for ever end
    // Comes before the assertion, which returns from the test on failure, while the task still
    // refers to the local variables.
    run(stopping.join());
    ASSERT_TRUE(stoppedInTime);

    // The hung upload and the one after it stay queued; nothing counts as a failure.
    for (const auto& saved : {first, second}) {
      EXPECT_EQ(row(saved.id())->state(), AttachmentState::queuedUpload);
      EXPECT_FALSE(remote->file(saved.id()));
    }
    // The one call is the hung upload; the second attachment was not tried.
    EXPECT_EQ(remote->calls().size(), callsBefore + 1) << "no transfer after the cut-off one";
    // The cut-off transfer did not reach the error handler, whose answer would have archived the
    // record.
    EXPECT_TRUE(handler->questions().empty());
    // Without this the uploads of the next start would be held again.
    remote->releaseUploads();
    // After close() the queue refuses another start, so only the stopSyncing() round goes on.
    if (queue->closed()) continue;

    // The next start transfers both.
    run(queue->startSync());
    EXPECT_TRUE(eventuallyAdvancing([&] {
      return row(first.id())->state() == AttachmentState::synced &&
             row(second.id())->state() == AttachmentState::synced;
    }));
    run(queue->close());
  }
}

}  // namespace
}  // namespace dz::engine
