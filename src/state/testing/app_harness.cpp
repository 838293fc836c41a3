#include "state/testing/app_harness.h"

#include <chrono>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <gtest/gtest.h>

#include "engine/http/http_session.h"
#include "platform/app_paths.h"
#include "services/auth/keychain_store.h"

namespace dz::state::testing {

namespace {

// The harness decodes no image unless it is given a codec: most tests never look at pixels.
class NoImageCodec final : public platform::ImageCodec {
 public:
  std::shared_ptr<const platform::Image> decode(std::string_view, int) const override {
    return nullptr;
  }
  std::optional<std::string> encodeJpeg(const platform::Image&, int, int, double) const override {
    return std::nullopt;
  }
};

}  // namespace

AppHarness::AppHarness() : AppHarness(Options{}) {}

AppHarness::AppHarness(Options options)
    : options_(std::move(options)),
      time_(std::make_shared<VirtualTime>(options_.start)),
      endpoints_(model::BackendConfiguration{options_.platformBaseURL, options_.platformBaseURL}),
      store_(std::make_shared<store::CommerceStore>(main_.executor(),
                                                    platform::AppPaths(dir_.path()))) {}

AppHarness::~AppHarness() {
  releaseState();
  if (!closed_) main_.run(store_->db()->close());
  poll();
}

void AppHarness::releaseState() {
  if (state_) {
    // The state's tasks end before the store they read closes. The ending holds the state
    // until its tasks have finished; some of them may be inside a store call on the store's
    // threads, so it is driven below with the rest.
    boost::asio::co_spawn(
        main_.executor(), [state = state_] { return state->endTasks(); }, boost::asio::detached);
    poll();
    std::weak_ptr<AppState> ending = state_;
    state_.reset();
    // The tasks without a handle (toast removals above all) wait in virtual time, and some hold
    // the state: cancel every wait, and what those tasks wait for next, until none is left, so
    // that every task of the state ends and the state goes with the last of them.
    // Real time: a task still inside a store call finishes on the store's threads, which a
    // loaded machine (or a sanitizer build) can hold up for a while.
    const auto giveUp = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (std::chrono::steady_clock::now() < giveUp) {
      poll();
      if (time_->cancelAll() > 0) continue;
      if (ending.expired()) break;
      // A task still inside a store call finishes on the store's threads.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    poll();
    EXPECT_TRUE(ending.expired()) << "a task of the app state still holds it";
  }
}

void AppHarness::closeDatabase() {
  main_.run(store_->db()->close());
  closed_ = true;
}

AppState& AppHarness::state() { return *statePtr(); }

std::shared_ptr<AppState> AppHarness::statePtr() {
  if (!state_) {
    AppRuntime runtime{
        .mainExecutor = main_.executor(),
        .now = [time = time_] { return time->now(); },
        .sleeper = time_,
        .preferences = preferences_,
        .applicationSupport = platform::AppPaths(dir_.path()).applicationSupport(),
        .endpoints = &endpoints_,
        .http = engine::http::HttpSession::shared(),
        .reachability = std::move(networkOwned_),
        .keychain = keychain_,
        .webLogin = options_.webLogin ? options_.webLogin
                                      : [](const platform::WebLoginAnchor&) {
                                          return std::unique_ptr<platform::WebLoginSession>();
                                        },
        .imageCodec = options_.imageCodec ? options_.imageCodec
                                          : std::make_shared<NoImageCodec>(),
        .deviceName = "test-device",
    };
    state_ = AppState::create(std::move(runtime), store_, options_.autoStart);
  }
  return state_;
}

void AppHarness::addRosterEntry(const services::auth::EnrolledRep& rep) {
  nlohmann::ordered_json json;
  to_json(json, rep);
  const std::string text = json.dump();
  services::auth::KeychainStore(keychain_).set({text.begin(), text.end()},
                                               services::auth::KeychainStore::Item::roster, rep.id);
  if (state_) state_->auth->reloadRoster();
}

void AppHarness::advance(std::chrono::steady_clock::duration duration) {
  const auto target = time_->elapsed() + duration;
  poll();
  for (;;) {
    const auto next = time_->nextDeadline();
    if (!next || *next > target) break;
    time_->advanceTo(*next);
    poll();
  }
  time_->advanceTo(target);
  poll();
}

void AppHarness::exec(const std::string& sql) { main_.run(store_->db()->execute(sql)); }

std::vector<std::string> AppHarness::texts(const std::string& sql) {
  return main_.run(store_->db()->getAll(sql, [](const engine::SqlCursor& c) {
    return c.getStringOptional(0).value_or("NULL");
  }));
}

bool AppHarness::waitUntil(const std::function<bool()>& done, std::string_view what,
                           std::source_location where) {
  return dz::testing::pollUntil(done, [this] { poll(); }, what, dz::testing::waitLimit(), where);
}

bool AppHarness::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                           std::source_location where) {
  return dz::testing::pollUntil(done, [this] { poll(); }, {},
                                dz::testing::stretchedWaitLimit(limit), where);
}

std::vector<std::string> AppHarness::toastTexts() {
  std::vector<std::string> texts;
  for (const auto& toast : state().toasts.get()) texts.push_back(toast.msg);
  return texts;
}

}  // namespace dz::state::testing
