#pragma once
// Helpers for the attachment tests: a database with the attachments table, a pool the actors
// run on, a virtual clock for the syncing service's waits, a fake remote store and an error
// handler that records what it is asked.
//
// Test-only; not part of the dz_engine_attachments library's interface.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/attachments/attachment.h"
#include "engine/attachments/attachment_context.h"
#include "engine/attachments/attachment_error.h"
#include "engine/attachments/attachment_table.h"
#include "engine/attachments/remote_storage.h"
#include "engine/attachments/trigger_throttle.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/db/testing/forwarding_database.h"
#include "testing/wait_limit.h"

namespace dz::engine::testing_support {

// A clock that moves only when the test advances it. sleep() parks the caller until the clock
// has passed its deadline; a cancelled sleeper throws CancellationError.
class ManualClock {
 public:
  SleepFunction sleepFunction() {
    return [this](std::chrono::steady_clock::duration duration) { return sleep(duration); };
  }

  // Moves the clock on and wakes every sleeper whose deadline has come.
  void advance(std::chrono::steady_clock::duration duration) {
    std::vector<AsyncStream<bool>::Continuation> due;
    {
      std::lock_guard<std::mutex> guard(lock_);
      now_ += duration;
      for (auto it = sleepers_.begin(); it != sleepers_.end();) {
        if (it->second.deadline <= now_) {
          due.push_back(it->second.wake);
          it = sleepers_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& wake : due) wake.yield(true);
  }

  // How many sleepers wait now.
  std::size_t sleeping() {
    std::lock_guard<std::mutex> guard(lock_);
    return sleepers_.size();
  }

  // How many sleeps of exactly `duration` have started so far, woken or not.
  std::size_t sleepsStarted(std::chrono::steady_clock::duration duration) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = started_.find(duration);
    return found == started_.end() ? 0 : found->second;
  }

 private:
  struct Sleeper {
    std::chrono::steady_clock::duration deadline;
    AsyncStream<bool>::Continuation wake;
  };

  boost::asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration) {
    auto made = AsyncStream<bool>::make();
    std::uint64_t id = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      id = nextId_++;
      sleepers_.emplace(id, Sleeper{now_ + duration, made.second});
      ++started_[duration];
    }
    const auto woken = co_await made.first.next();
    if (!woken) {
      std::lock_guard<std::mutex> guard(lock_);
      sleepers_.erase(id);
    }
    if (!woken) throw CancellationError();
  }

  std::mutex lock_;
  std::chrono::steady_clock::duration now_{0};
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, Sleeper> sleepers_;
  std::map<std::chrono::steady_clock::duration, std::size_t> started_;
};

// The DarireruAttachmentError `task` ends with, run on `main`; a test failure when it ends
// otherwise.
template <typename T>
DarireruAttachmentError attachmentErrorOf(TestMainExecutor& main, boost::asio::awaitable<T> task) {
  try {
    main.run(std::move(task));
  } catch (const DarireruAttachmentError& error) {
    return error;
  }
  ADD_FAILURE() << "expected a DarireruAttachmentError";
  return DarireruAttachmentError::generalError("none");
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A remote store in memory, keyed by attachment id. Each transfer can be made to fail, and
// uploads can be held until the test releases them.
class FakeRemote final : public RemoteStorageAdapter {
  template <typename Body>
  auto withLock(Body&& body) {
    std::lock_guard<std::mutex> guard(lock_);
    return body();
  }

 public:
  boost::asio::awaitable<void> uploadContent(Bytes data, Attachment attachment) override {
    record("upload " + attachment.id());
    std::optional<AsyncStream<bool>> held;
    withLock([&] {
      if (!holdUploads_) return;
      auto made = AsyncStream<bool>::make();
      held.emplace(std::move(made.first));
      heldUploads_.push_back(made.second);
    });
    if (held) {
      // A held upload that its task's cancellation ends fails as a cancelled transfer does.
      const auto released = co_await held->next();
      if (!released) throw CancellationError();
    }
    failIfAsked(uploadFailure_);
    withLock([&] { files_[attachment.id()] = std::move(data); });
  }

  boost::asio::awaitable<Bytes> downloadContent(Attachment attachment) override {
    record("download " + attachment.id());
    failIfAsked(downloadFailure_);
    co_return withLock([&] {
      auto found = files_.find(attachment.id());
      if (found == files_.end()) throw std::runtime_error("no remote file " + attachment.id());
      return found->second;
    });
  }

  boost::asio::awaitable<void> deleteContent(Attachment attachment) override {
    record("delete " + attachment.id());
    failIfAsked(deleteFailure_);
    withLock([&] { files_.erase(attachment.id()); });
    co_return;
  }

  void put(const std::string& id, const std::string& text) {
    withLock([&] { files_[id] = bytesOf(text); });
  }
  std::optional<std::string> file(const std::string& id) {
    return withLock([&]() -> std::optional<std::string> {
      auto found = files_.find(id);
      if (found == files_.end()) return std::nullopt;
      return std::string(found->second.begin(), found->second.end());
    });
  }
  std::vector<std::string> calls() {
    return withLock([&] { return calls_; });
  }
  void failUploads(std::optional<std::string> message) {
    withLock([&] { uploadFailure_ = std::move(message); });
  }
  void failDownloads(std::optional<std::string> message) {
    withLock([&] { downloadFailure_ = std::move(message); });
  }
  void failDeletes(std::optional<std::string> message) {
    withLock([&] { deleteFailure_ = std::move(message); });
  }
  // Uploads started from now on wait in uploadContent until releaseUploads().
  void holdUploads() {
    withLock([&] { holdUploads_ = true; });
  }
  std::size_t heldUploads() {
    return withLock([&] { return heldUploads_.size(); });
  }
  void releaseUploads() {
    auto held = withLock([&] {
      holdUploads_ = false;
      return std::exchange(heldUploads_, {});
    });
    for (auto& upload : held) upload.yield(true);
  }

 private:
  void record(std::string call) {
    withLock([&] { calls_.push_back(std::move(call)); });
  }
  void failIfAsked(const std::optional<std::string>& failure) {
    auto message = withLock([&] { return failure; });
    if (message) throw std::runtime_error(*message);
  }

  std::mutex lock_;
  std::map<std::string, Bytes> files_;
  std::vector<std::string> calls_;
  std::optional<std::string> uploadFailure_, downloadFailure_, deleteFailure_;
  bool holdUploads_ = false;
  std::vector<AsyncStream<bool>::Continuation> heldUploads_;
};

// A database that passes everything on to another one, but can hold a read after it has run
// until the test releases it: the test acts between a reader's reading and its writing.
// Watches are not passed on.
class HoldingDatabase final : public ForwardingDatabase {
 public:
  explicit HoldingDatabase(std::shared_ptr<DarireruDatabaseProtocol> inner)
      : ForwardingDatabase(std::move(inner)) {}

  // The next read that ends waits in the database until release().
  void holdNextRead() {
    std::lock_guard<std::mutex> guard(lock_);
    auto made = AsyncStream<bool>::make();
    armed_.emplace(std::move(made.first));
    release_ = made.second;
  }
  // Whether a read has run and waits.
  bool holding() {
    std::lock_guard<std::mutex> guard(lock_);
    return holding_;
  }
  void release() {
    std::optional<AsyncStream<bool>::Continuation> release;
    {
      std::lock_guard<std::mutex> guard(lock_);
      release = std::exchange(release_, std::nullopt);
    }
    if (release) release->yield(true);
  }

 protected:
  boost::asio::awaitable<void> readLockErased(LeaseCallback callback) override {
    co_await ForwardingDatabase::readLockErased(std::move(callback));
    std::optional<AsyncStream<bool>> gate;
    {
      std::lock_guard<std::mutex> guard(lock_);
      gate = std::exchange(armed_, std::nullopt);
      if (gate) holding_ = true;
    }
    if (!gate) co_return;
    co_await gate->next();
    std::lock_guard<std::mutex> guard(lock_);
    holding_ = false;
  }

 private:
  std::mutex lock_;
  std::optional<AsyncStream<bool>> armed_;
  std::optional<AsyncStream<bool>::Continuation> release_;
  bool holding_ = false;
};

// Answers every question with `retry` and keeps "<kind> <id>: <error>" of each.
class RecordingErrorHandler final : public SyncErrorHandler {
 public:
  explicit RecordingErrorHandler(bool retry) : retry_(retry) {}

  boost::asio::awaitable<bool> onDownloadError(Attachment a, std::exception_ptr e) override {
    co_return record("download", a, e);
  }
  boost::asio::awaitable<bool> onUploadError(Attachment a, std::exception_ptr e) override {
    co_return record("upload", a, e);
  }
  boost::asio::awaitable<bool> onDeleteError(Attachment a, std::exception_ptr e) override {
    co_return record("delete", a, e);
  }

  std::vector<std::string> questions() {
    std::lock_guard<std::mutex> guard(lock_);
    return questions_;
  }

 private:
  bool record(const std::string& kind, const Attachment& attachment, std::exception_ptr error) {
    std::lock_guard<std::mutex> guard(lock_);
    questions_.push_back(kind + " " + attachment.id() + ": " + errorDescription(error));
    return retry_;
  }

  const bool retry_;
  std::mutex lock_;
  std::vector<std::string> questions_;
};

// The base of the attachment tests: a database whose schema holds the attachments table and a
// synced "items" table, and a pool of two threads for the actors.
class AttachmentTest : public DatabaseTest {
 protected:
  AttachmentTest()
      : db(open("attachments.db",
                Schema({createAttachmentTable(), Table("items", {Column::text("name")})}))) {}

  // Waits for the actors' work to drain: a test must leave nothing running (stop its queues and
  // services, drop its streams), or this waits for ever. Fixtures whose members the actors use
  // call it in their own destructor, before those members go.
  ~AttachmentTest() override { drain(); }
  void drain() { pool.join(); }

  boost::asio::any_io_executor executor() { return pool.get_executor(); }

  // The attachments directory of the test.
  std::string attachmentsDirectory() const {
    return (files.paths().applicationSupport() / "attachments").string();
  }

  // Inserts a row as it stands, timestamp included.
  void insert(const Attachment& a) {
    run(db->execute(
        "INSERT INTO attachments (id, timestamp, filename, local_uri, media_type, size, state, "
        "has_synced, meta_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {a.id(), a.timestamp(), a.filename(), a.localUri(), a.mediaType(), a.size(),
         rawValue(a.state()), a.hasSynced().value_or(false), a.metaData()}));
  }

  // Every row, by id.
  std::map<std::string, Attachment> rows() {
    std::map<std::string, Attachment> byId;
    for (auto& a : run(db->getAll("SELECT * FROM attachments", &Attachment::fromCursor))) {
      byId.emplace(a.id(), a);
    }
    return byId;
  }

  std::optional<Attachment> row(const std::string& id) {
    auto all = rows();
    auto found = all.find(id);
    if (found == all.end()) return std::nullopt;
    return found->second;
  }

  // Runs the main executor until `condition` holds or `timeout` of real time has passed; its
  // last answer. A short timeout looks for something that should not happen in that time.
  bool eventually(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = dz::testing::waitLimit()) {
    auto wait = [&]() -> boost::asio::awaitable<bool> {
      const auto end = std::chrono::steady_clock::now() + timeout;
      while (!condition()) {
        if (std::chrono::steady_clock::now() > end) co_return false;
        co_await sleep(std::chrono::milliseconds(1));
      }
      co_return true;
    };
    return run(wait());
  }

  // The messages logged with `tag`, in order.
  std::vector<std::string> messages(const std::string& tag) {
    std::vector<std::string> result;
    for (auto& entry : tagged(*log, tag)) result.push_back(entry.message);
    return result;
  }

  std::shared_ptr<DarireruDatabaseImpl> db;
  boost::asio::thread_pool pool{2};
};

}  // namespace dz::engine::testing_support
