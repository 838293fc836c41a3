#pragma once
// RestartableServer: a development server that can go away and come back, as the platform does
// for a van whose line drops. Its data set lives in a file, so that a server started again on the
// same port serves the same data. stop() ends the server: every open connection is closed and
// the port refuses new ones; start() serves again on that port.
//
// Test-only; header-only (the test programs that use it link the development server).
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/system/system_error.hpp>

#include "devserver/dev_server.h"
#include "testing/wait_limit.h"

namespace dz::state::testing {

class RestartableServer {
 public:
  // Starts serving the seed, its data set kept in `databaseFile`, on an ephemeral port.
  explicit RestartableServer(const std::filesystem::path& databaseFile) {
    options_.databasePath = databaseFile.string();
    start();
  }

  // The server now; stop() ends it.
  devserver::DevServer& operator*() { return running(); }
  devserver::DevServer* operator->() { return &running(); }
  bool isRunning() const { return server_ != nullptr; }

  // The base URL, the same across restarts.
  std::string baseUrl() const {
    return "http://" + options_.host + ":" + std::to_string(options_.port);
  }

  // Destroying the server closes its connections (an open sync stream ends at once) and frees
  // the port: a request then finds the connection refused.
  void stop() { server_.reset(); }

  // Serves again on the same port, from the same file. Another program may hold the port for a
  // moment (a connection it opened from that port), so binding is tried until it succeeds, within
  // the tests' wait limit.
  void start() {
    if (server_) return;
    const auto giveUp = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    for (;;) {
      try {
        server_ = std::make_unique<devserver::DevServer>(options_);
        break;
      } catch (const boost::system::system_error&) {
        if (options_.port == 0 || std::chrono::steady_clock::now() > giveUp) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    options_.port = server_->port();
  }

 private:
  devserver::DevServer& running() {
    if (!server_) throw std::logic_error("the development server is stopped");
    return *server_;
  }

  devserver::DevServerOptions options_;
  std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace dz::state::testing
