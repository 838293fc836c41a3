#pragma once
// AppHarness: the app state in a test, headless and in virtual time. It owns a temporary
// directory (application support and the database), a real CommerceStore over a SQLite file
// there, the test main executor (an io_context driven by the test thread), virtual time,
// in-memory preferences and keychain, and captures the "AppState" log. The state itself is made
// on the first call of state(), so a test can seed preferences or rows first.
//
// Drive it from the test thread: poll() runs what is ready, advance() moves virtual time (and
// runs everything that becomes due on the way, in deadline order), run() awaits one operation.
// Not thread-safe.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/async/test_main_executor.h"
#include "model/endpoints.h"
#include "platform/image_codec.h"
#include "platform/log_capture.h"
#include "platform/memory_keychain.h"
#include "platform/network_path.h"
#include "platform/preferences.h"
#include "platform/web_login_session.h"
#include "state/app_state.h"
#include "state/testing/virtual_time.h"
#include "store/commerce_store.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"

namespace dz::state::testing {

class AppHarness {
 public:
  struct Options {
    // The platform API (and sync service) base URL; the placeholder host means no backend. Point
    // it at a DevServer's baseUrl() for flows that talk to the platform.
    std::string platformBaseURL = "https://REPLACE_ME.invalid";
    // The wall clock's start: 2025-06-15 12:00:00 UTC.
    model::Instant start = model::Instant(std::chrono::milliseconds(1749988800000));
    bool autoStart = false;
    // The login page of enrolments; none when empty (an enrolment then cannot start).
    platform::WebLoginSessionFactory webLogin;
    // The codec that decodes product pictures; none (no picture ever decodes) when null.
    std::shared_ptr<const platform::ImageCodec> imageCodec;
  };

  AppHarness();
  explicit AppHarness(Options options);
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // The state, made on first use with the options' autoStart.
  AppState& state();
  std::shared_ptr<AppState> statePtr();
  bool hasState() const { return state_ != nullptr; }
  // Ends every task of the state and lets it go, as at the end of a test: afterwards no task
  // holds it and a weak reference to it has expired. Call state() no more afterwards.
  void releaseState();

  store::CommerceStore& store() { return *store_; }
  platform::MemoryPreferences& preferences() { return *preferences_; }
  platform::MemoryKeychain& keychain() { return *keychain_; }
  // Plays network path updates once the state's monitor has started.
  platform::FakeNetworkPathSource& network() { return *network_; }
  VirtualTime& time() { return *time_; }
  engine::TestMainExecutor& main() { return main_; }
  const dz::testing::TempDir& dir() const { return dir_; }
  const model::PlatformEndpoints& endpoints() const { return endpoints_; }

  // Files a roster entry in the keychain (as enrolment does) and, when the state exists, reloads
  // its sign-in model's roster.
  void addRosterEntry(const services::auth::EnrolledRep& rep);

  // Runs every handler that is ready, and what they make ready.
  void poll() { main_.poll(); }
  // Moves virtual time forward by `duration`, stopping at every deadline on the way to run what
  // it wakes, then polls.
  void advance(std::chrono::steady_clock::duration duration);

  // Awaits `task` on the test thread.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main_.run(std::move(task));
  }

  // Runs one SQL statement (or several) on the store's database, and reads column 0 of every
  // row of a query as text ("NULL" for NULL).
  void exec(const std::string& sql);
  // Closes the store's database: every later store operation (and watch) fails.
  void closeDatabase();
  std::vector<std::string> texts(const std::string& sql);

  // Polls until `done()` holds, giving the store's worker threads real time in between; after
  // the tests' wait limit (testing/wait_limit.h) fails the test at the calling line, naming
  // `what`, and returns false. A named `limit` only lengthens the wait (stretchedWaitLimit).
  bool waitUntil(const std::function<bool()>& done, std::string_view what = {},
                 std::source_location where = std::source_location::current());
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                 std::source_location where = std::source_location::current());

  // The "AppState" log lines so far, and the texts of the toasts on screen.
  std::vector<std::string> logMessages() const { return log_.messages(); }
  std::vector<platform::LogEntry> logEntries() const { return log_.entries(); }
  std::vector<std::string> toastTexts();

 private:
  Options options_;
  dz::testing::TempDir dir_;
  engine::TestMainExecutor main_;
  std::shared_ptr<VirtualTime> time_;
  std::shared_ptr<platform::MemoryPreferences> preferences_ =
      std::make_shared<platform::MemoryPreferences>();
  std::shared_ptr<platform::MemoryKeychain> keychain_ = std::make_shared<platform::MemoryKeychain>();
  model::PlatformEndpoints endpoints_;
  platform::LogCapture log_{"AppState"};
  std::shared_ptr<store::CommerceStore> store_;
  std::unique_ptr<platform::FakeNetworkPathSource> networkOwned_ =
      std::make_unique<platform::FakeNetworkPathSource>();
  platform::FakeNetworkPathSource* network_ = networkOwned_.get();
  std::shared_ptr<AppState> state_;
  bool closed_ = false;
};

}  // namespace dz::state::testing
