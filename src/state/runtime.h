#pragma once
// AppRuntime: everything the app state takes from its surroundings, in one value, so that whole
// flows run headless and fast in tests: the main executor, the wall clock, the sleeper behind
// every timed wait (toast lifetimes, retry back-offs), the preference store, the
// application-support directory, the HTTP session and platform base URL, the reachability
// source, the keychain and web login for the sign-in model, the image codec and the device's
// name.
//
// The app fills it with the real services; tests fill it from AppHarness with an io_context on
// the test thread, virtual time and in-memory stores. Log lines go through
// platform::Log, which tests capture with platform::LogCapture.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/http/http_session.h"
#include "model/day_text.h"
#include "model/endpoints.h"
#include "platform/image_codec.h"
#include "platform/keychain.h"
#include "platform/network_path.h"
#include "platform/preferences.h"
#include "platform/web_login_session.h"

namespace dz::state {

// The timed waits of the app state. sleep() resumes the caller on its own executor after
// `duration`, and throws engine::CancellationError when the calling task is cancelled before or
// during the wait. Safe to use from any thread.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual boost::asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration) = 0;
};

// Real time: a steady_timer wait (engine::sleep).
class SystemSleeper final : public Sleeper {
 public:
  boost::asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration) override;
};

struct AppRuntime {
  // Where every property is read and written and every operation of the app state runs.
  boost::asio::any_io_executor mainExecutor;
  // The current wall-clock time (business days, ids, sync times).
  std::function<model::Instant()> now;
  std::shared_ptr<Sleeper> sleeper;
  std::shared_ptr<platform::Preferences> preferences;
  // The application-support directory (pending photos, image and logo caches).
  std::filesystem::path applicationSupport;
  // The platform API: its endpoints and the session every platform request goes through.
  const model::PlatformEndpoints* endpoints = nullptr;
  std::shared_ptr<engine::http::HttpSession> http;
  // The operating system's network path; the network monitor owns it once the state exists.
  std::unique_ptr<platform::NetworkPathSource> reachability;
  // The sign-in model's secret store and login page.
  std::shared_ptr<platform::Keychain> keychain;
  platform::WebLoginSessionFactory webLogin;
  // Decodes product images. Required.
  std::shared_ptr<const platform::ImageCodec> imageCodec;
  // The device's name, sent at sign-in.
  std::string deviceName;
};

}  // namespace dz::state
