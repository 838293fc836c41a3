#pragma once
// ScriptedHttpServer: a loopback TCP server for tests that need a peer doing something precise
// (a given content type, a stall, a TLS certificate): each accepted connection is handed to the
// test's script, which talks on the blocking socket, one connection after another, on the
// server's own thread. Reads time out after the tests' wait limit (testing/wait_limit.h) so a
// script never hangs a test.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace dz::testing {

class ScriptedHttpServer {
 public:
  using Script = std::function<void(boost::asio::ip::tcp::socket&)>;

  explicit ScriptedHttpServer(Script script);
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  unsigned short port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

  // Reads up to the end of a request head (the blank line) and returns it; "" when the peer
  // closes first. Request bodies are read by the script itself.
  static std::string readRequestHead(boost::asio::ip::tcp::socket& socket);
  static void writeAll(boost::asio::ip::tcp::socket& socket, const std::string& bytes);
  // Blocks until the peer closes the connection; false when it does not within the read limit.
  static bool waitForPeerClose(boost::asio::ip::tcp::socket& socket);

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace dz::testing
