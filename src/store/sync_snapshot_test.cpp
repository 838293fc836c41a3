/*
 * Tests how the engine's sync status becomes a snapshot with error texts, and how the store
 * streams snapshots and waits for sync outcomes. The first tests call the plain functions
 * directly. The stream tests change the status inside an unopened store and drive its tasks by
 * hand: handlers run only while receive() or settlesIdle() runs the io_context. So a change must
 * be followed by one of them before its effect on a task can be checked.
 */
#include "store/sync_snapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/system_error.hpp>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "engine/db/database_factory.h"
#include "engine/log/default_logger.h"
#include "engine/status/shared_sync_status.h"
#include "store/commerce_store.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"

namespace dz::store {
namespace {

using engine::DarireruError;
using std::chrono::sys_seconds;

template <typename E>
std::exception_ptr errorOf(E error) {
  return std::make_exception_ptr(std::move(error));
}

// `inner` wrapped as the nested error of a plain runtime error.
std::exception_ptr wrapping(std::exception_ptr inner) {
  // throw_with_nested attaches the exception being handled at that moment, so `inner` has to be
  // thrown and caught first; the outer handler then picks up the combined exception. `inner` must
  // not be null, which rethrow_exception does not allow.
  try {
    try {
      std::rethrow_exception(inner);
    } catch (...) {
      std::throw_with_nested(std::runtime_error("request failed"));
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

const auto kAborted = boost::system::system_error(boost::asio::error::operation_aborted);
const auto kRefused = boost::system::system_error(boost::asio::error::connection_refused);

engine::CoreDownloadSyncStatus coreStatus(bool connected, bool connecting,
                                          std::optional<sys_seconds> lastSynced) {
  engine::CoreDownloadSyncStatus core;
  core.connected = connected;
  core.connecting = connecting;
  // Only the entry of the complete-sync priority carries the last sync time.
  core.priorityStatus.push_back({engine::BucketPriority{1}, sys_seconds{std::chrono::seconds{5}},
                                 true});
  // Without this entry the snapshot has no last sync time, even though the priority 1 entry above
  // holds a time of 5 seconds; a snapshot that read that one instead would fail the tests.
  if (lastSynced) {
    core.priorityStatus.push_back({engine::BucketPriority::fullSyncPriority, lastSynced, true});
  }
  return core;
}

TEST(SyncSnapshot, ErrorTextIsAbsentForNoErrorAndForCancellations) {
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::optional<std::string> text;
  };
  const DarireruError engineFailure = DarireruError::operationFailed("upload rejected");
  // The same engine error gives no text over an aborted operation but does over a refused
  // connection. The causes also show differently: an engine error adds the underlying text after a
  // colon, while a standard nested exception gives its outer text alone.
  const std::vector<Case> cases = {
      {"no error", nullptr, std::nullopt},
      {"task cancellation", errorOf(engine::CancellationError()), std::nullopt},
      {"aborted network operation", errorOf(kAborted), std::nullopt},
      {"wrapped cancellation", wrapping(errorOf(engine::CancellationError())), std::nullopt},
      {"doubly wrapped abort", wrapping(wrapping(errorOf(kAborted))), std::nullopt},
      {"engine error over a cancellation",
       errorOf(DarireruError::operationFailed("sync stopped", errorOf(kAborted))), std::nullopt},
      {"other network error", errorOf(kRefused), std::string(kRefused.what())},
      {"engine error", errorOf(engineFailure), std::string(engineFailure.what())},
      {"engine error over another error",
       errorOf(DarireruError::operationFailed("sync failed", errorOf(kRefused))),
       "sync failed: " + std::string(kRefused.what())},
      {"wrapped other error", wrapping(errorOf(kRefused)), std::string("request failed")},
  };
  for (const Case& c : cases) EXPECT_EQ(syncErrorText(c.error), c.text) << c.what;
}

TEST(SyncSnapshot, CopiesTheStatusAndItsErrorTexts) {
  const auto status = engine::SharedSyncStatus::create();
  EXPECT_EQ(syncSnapshotOf(*status), SyncSnapshot{});

  const sys_seconds synced{std::chrono::seconds{1'767'225'600}};
  status->updateCoreStatus(coreStatus(true, false, synced));
  // Recorded as a download failure, yet the snapshot must show no text for it, since the error is
  // a cancellation.
  status->downloadFailed(errorOf(engine::CancellationError()));
  status->uploadFailed(errorOf(DarireruError::operationFailed("upload rejected")));
  EXPECT_EQ(syncSnapshotOf(*status), (SyncSnapshot{.connected = true,
                                                   .connecting = false,
                                                   .lastSyncedAt = synced,
                                                   .downloadError = std::nullopt,
                                                   .uploadError = "upload rejected"}));

  // A status without an entry of the complete-sync priority has no last sync time.
  status->updateCoreStatus(coreStatus(false, true, std::nullopt));
  status->downloadFailed(errorOf(kRefused));
  const SyncSnapshot connecting = syncSnapshotOf(*status);
  EXPECT_FALSE(connecting.connected);
  EXPECT_TRUE(connecting.connecting);
  EXPECT_EQ(connecting.lastSyncedAt, std::nullopt);
  EXPECT_EQ(connecting.downloadError, std::string(kRefused.what()));
}

TEST(SyncSnapshot, EqualityComparesEveryField) {
  // Both optionals hold values easily taken for nothing, the zero time and the empty text, so the
  // resets below test presence and not value. Each variant starts from a fresh copy of `base` and
  // changes one field, so only that field can make it unequal.
  const SyncSnapshot base{.connected = true, .lastSyncedAt = sys_seconds{}, .uploadError = ""};
  EXPECT_EQ(base, base);
  SyncSnapshot other = base;
  other.connecting = true;
  EXPECT_NE(base, other);
  other = base;
  other.lastSyncedAt.reset();
  EXPECT_NE(base, other);
  other = base;
  other.uploadError.reset();  // absent differs from the empty text
  EXPECT_NE(base, other);
  other = base;
  other.downloadError = "x";
  EXPECT_NE(base, other);
}

// A store over a database that is never opened (the snapshots read only its status), with its
// tasks on an io_context the test drives, so a test can see when no task is left.
class SyncSnapshotStream : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration: dir_ and io_ must exist before
  // store_, which gets the path and the executor, and store_ before status_, which is taken from
  // its database. The cast gives null if the status is of another type, so the tests check status_
  // before using it.
  SyncSnapshotStream()
      : store_(io_.get_executor(),
               engine::makeDatabase(buildSyncSchema(), "snapshots.sqlite",
                                    std::make_shared<engine::DefaultLogger>(
                                        engine::LogSeverity::debug, engine::DefaultLogger::Writers{}),
                                    {}, platform::AppPaths(dir_.path()))),
        status_(std::dynamic_pointer_cast<engine::SharedSyncStatus>(
            store_.db()->currentStatus())) {}

  // Takes the next element of `stream` into `received`, running the io_context until it came.
  void receive(engine::AsyncStream<SyncSnapshot>& stream) {
    bool done = false;
    boost::asio::co_spawn(
        io_,
        [&]() -> boost::asio::awaitable<void> {
          auto element = co_await stream.next();
          // An ended stream gives no element but still sets `done`; only received_ shows the
          // difference.
          if (element) received_.push_back(*element);
          done = true;
        },
        boost::asio::detached);
    // Bounded, so that a stream that never delivers fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (!done && std::chrono::steady_clock::now() < deadline) {
      // An io_context that ran out of work is stopped and runs nothing until restart().
      // run_one_for returns after one handler or 10 ms, so `done` and the deadline are looked at
      // in between.
      io_.restart();
      io_.run_one_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done) << "the snapshot stream gave no element";
  }

  // Runs every ready handler; true when no work is left, that is no task is still waiting.
  bool settlesIdle() {
    // A suspended coroutine counts as outstanding work, and the context stops only when none is
    // left, so after poll() stopped() tells a waiting task from a finished one. restart() comes
    // first because a context stopped earlier would report true without running anything.
    io_.restart();
    io_.poll();
    return io_.stopped();
  }

  dz::testing::TempDir dir_;
  boost::asio::io_context io_;
  CommerceStore store_;
  std::shared_ptr<engine::SharedSyncStatus> status_;
  std::vector<SyncSnapshot> received_;
};

TEST_F(SyncSnapshotStream, DeliversTheCurrentSnapshotTwiceThenEachChange) {
  ASSERT_NE(status_, nullptr);
  auto stream = store_.syncSnapshots();
  receive(stream);
  receive(stream);
  // The starting state comes two times, so the elements made by changes begin at index 2.
  EXPECT_EQ(received_, (std::vector<SyncSnapshot>{SyncSnapshot{}, SyncSnapshot{}}));

  // Each change is received before the next one is made, so the two elements that follow add one
  // change each: first connecting, then the upload error on top of it.
  status_->updateCoreStatus(coreStatus(false, true, std::nullopt));
  receive(stream);
  status_->uploadFailed(errorOf(DarireruError::operationFailed("upload rejected")));
  receive(stream);
  ASSERT_EQ(received_.size(), 4u);
  EXPECT_EQ(received_[2], SyncSnapshot{.connecting = true});
  EXPECT_EQ(received_[3], (SyncSnapshot{.connecting = true, .uploadError = "upload rejected"}));
  EXPECT_EQ(store_.syncSnapshot(), received_[3]);
}

TEST_F(SyncSnapshotStream, DroppingTheStreamEndsItsTaskAndANewCallStartsAnother) {
  ASSERT_NE(status_, nullptr);
  {
    auto stream = store_.syncSnapshots();
    receive(stream);
    EXPECT_FALSE(settlesIdle()) << "the producer waits for status updates";
  }
  // The stream is gone with the end of the block; this run of the context lets its producer
  // finish.
  EXPECT_TRUE(settlesIdle()) << "the producer still runs after its stream was dropped";

  // Changes after the drop reach nobody, and a new stream starts from the current status.
  status_->updateCoreStatus(coreStatus(true, false, std::nullopt));
  auto again = store_.syncSnapshots();
  receive(again);
  // The first element already has the change made while no stream existed.
  EXPECT_EQ(received_.back(), SyncSnapshot{.connected = true});
  EXPECT_FALSE(settlesIdle());
}

TEST_F(SyncSnapshotStream, CancellingTheConsumerEndsItsTask) {
  ASSERT_NE(status_, nullptr);
  auto stream = store_.syncSnapshots();
  // The two snapshots given at the start are taken first, so that the next() below finds nothing
  // ready and has to wait.
  receive(stream);
  receive(stream);
  boost::asio::cancellation_signal cancel;
  bool ended = false;
  boost::asio::co_spawn(
      io_,
      [&]() -> boost::asio::awaitable<void> {
        // With throwing turned off, a co_await reached after the cancellation no longer throws, so
        // next() can come back without an element and `ended` gets set.
        co_await boost::asio::this_coro::throw_if_cancelled(false);
        ended = !(co_await stream.next()).has_value();
      },
      boost::asio::bind_cancellation_slot(cancel.slot(), boost::asio::detached));
  // Starts the coroutine and runs it up to its wait, so that the cancellation meets a pending
  // next().
  EXPECT_FALSE(settlesIdle());
  // A coroutine started by co_spawn responds by default to terminal cancellation only.
  cancel.emit(boost::asio::cancellation_type::terminal);
  EXPECT_TRUE(settlesIdle());
  EXPECT_TRUE(ended);
}

// After a reconnect, a connection's outcome is what happens after the mark: a failure recorded
// after it, download or upload, or a completed sync with no failure from before the mark left
// standing. Being connected is no outcome, nor is a failure recorded before the mark, even under
// the same text, nor errors cleared without an outcome; a cancelled wait ends.
TEST_F(SyncSnapshotStream, AConnectionOutcomeIsWhatHappensAfterTheMark) {
  ASSERT_NE(status_, nullptr);
  // Makes a new exception with the same text at each call, so a repeated failure can't be told
  // from the first by what it says.
  const auto refused = [] { return errorOf(kRefused); };
  const auto connecting = [&] { status_->updateCoreStatus(coreStatus(false, true, std::nullopt)); };
  const auto connected = [&] { status_->updateCoreStatus(coreStatus(true, false, std::nullopt)); };
  const auto completed = [&] { status_->syncCompleted(); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool ends;
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // the status when the mark is taken
    std::vector<Step> steps;
  };
  // Where an upload error is marked and a sync then completes, the wait goes on, because the
  // failure from before the mark still stands; uploadSucceeded() removes it and the wait ends. In
  // the opposite order the upload is no outcome by itself, and the sync that follows ends the
  // wait. A marked download error, by contrast, does not hold back a completed sync.
  const std::vector<Case> cases = {
      {"nothing failed before: connected, then a sync completes",
       [] {},
       {{"connecting", connecting, false},
        {"connected", connected, false},
        {"sync completed", completed, true}}},
      {"a download error marked, then connected",
       [&] { status_->downloadFailed(refused()); },
       {{"connecting", connecting, false},
        {"connected", connected, false},
        {"an upload through",
         [&] {
           status_->uploadStarted();
           status_->uploadSucceeded();
         },
         false},
        {"sync completed", completed, true}}},
      {"a new download failure with the same text as the marked one",
       [&] { status_->downloadFailed(refused()); },
       {{"connecting", connecting, false},
        {"failed again", [&] { status_->downloadFailed(refused()); }, true}}},
      {"a download error marked, then an upload refused",
       [&] { status_->downloadFailed(refused()); },
       {{"connecting", connecting, false},
        {"upload refused", [&] { status_->uploadFailed(refused()); }, true}}},
      {"a download error marked, then cleared by a new status without a sync",
       [&] { status_->downloadFailed(refused()); },
       {{"status replaced", [&] { status_->replaceStatus(coreStatus(true, false, std::nullopt)); },
         false},
        {"sync completed", completed, true}}},
      {"an upload error marked, then uploads through, then a sync completes",
       [&] { status_->uploadFailed(refused()); },
       {{"connected", connected, false},
        {"uploading", [&] { status_->uploadStarted(); }, false},
        {"through", [&] { status_->uploadSucceeded(); }, false},
        {"sync completed", completed, true}}},
      {"an upload error marked, then a sync completes, then uploads through",
       [&] { status_->uploadFailed(refused()); },
       {{"connected", connected, false},
        {"sync completed", completed, false},
        {"through", [&] { status_->uploadSucceeded(); }, true}}},
      {"an upload error marked, then a sync completes, then refused anew",
       [&] { status_->uploadFailed(refused()); },
       {{"connected", connected, false},
        {"sync completed", completed, false},
        {"refused again", [&] { status_->uploadFailed(refused()); }, true}}},
      {"both errors marked, then a sync completes, then uploads through",
       [&] {
         status_->downloadFailed(refused());
         status_->uploadFailed(refused());
       },
       {{"connected", connected, false},
        {"uploads through", [&] { status_->uploadSucceeded(); }, false},
        {"sync completed", completed, true}}},
  };
  for (const Case& c : cases) {
    // Removes the connection state and errors the previous case left. Outcomes recorded so far
    // don't matter, as the mark is taken after `before` has run.
    status_->replaceStatus(coreStatus(false, false, std::nullopt));
    c.before();
    const SyncOutcomeMark mark = store_.syncOutcomeMark();
    bool ended = false;
    boost::asio::co_spawn(
        io_,
        [&]() -> boost::asio::awaitable<void> {
          co_await store_.waitForSyncOutcome(mark);
          ended = true;
        },
        boost::asio::detached);
    for (const Step& step : c.steps) {
      // The first pass also starts the spawned coroutine, so that it is already waiting when the
      // first change is made.
      EXPECT_FALSE(settlesIdle()) << c.name << ": before " << step.what;
      ASSERT_FALSE(ended) << c.name << ": before " << step.what;
      step.change();
      // The result is ignored here, since it depends on whether this step ends the wait.
      settlesIdle();
      EXPECT_EQ(ended, step.ends) << c.name << ": " << step.what;
    }
    ASSERT_TRUE(ended) << c.name;
    EXPECT_TRUE(settlesIdle()) << c.name << ": the wait left a task behind";
  }

  // An outcome between the mark and the wait (a sync completed while reconnecting): the wait
  // ends at once. Cancelled: ends too.
  status_->replaceStatus(coreStatus(false, false, std::nullopt));
  status_->downloadFailed(refused());
  // The failure lies before this mark. The sync completes after it but before the wait starts, so
  // the wait has to find that outcome already recorded, with no further update to wake it.
  const SyncOutcomeMark pressed = store_.syncOutcomeMark();
  status_->updateCoreStatus(coreStatus(true, false, std::nullopt));
  status_->syncCompleted();
  bool ended = false;
  boost::asio::co_spawn(
      io_,
      [&]() -> boost::asio::awaitable<void> {
        co_await store_.waitForSyncOutcome(pressed);
        ended = true;
      },
      boost::asio::detached);
  EXPECT_TRUE(settlesIdle());
  EXPECT_TRUE(ended);

  status_->replaceStatus(coreStatus(true, false, std::nullopt));
  boost::asio::cancellation_signal cancel;
  ended = false;
  boost::asio::co_spawn(
      io_,
      [&]() -> boost::asio::awaitable<void> {
        // The mark is taken when the coroutine first runs, so the sync completed above lies before
        // it and does not end this wait.
        co_await store_.waitForSyncOutcome(store_.syncOutcomeMark());
        ended = true;
      },
      boost::asio::bind_cancellation_slot(cancel.slot(), boost::asio::detached));
  EXPECT_FALSE(settlesIdle()) << "connected, but no sync completed since the mark";
  cancel.emit(boost::asio::cancellation_type::terminal);
  EXPECT_TRUE(settlesIdle());
  // Holds only if the cancelled wait returns normally; an exception would have skipped the
  // assignment.
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace dz::store
