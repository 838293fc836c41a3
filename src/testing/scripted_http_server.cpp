/*
 * Runs one thread that accepts loopback connections and calls the test's script on each, so a
 * second client waits until the first script returns. The destructor raises `stopping_`, then
 * connects to the server itself to get the thread out of accept(), and joins it. The static
 * helpers work on the socket that the script is given.
 */
#include "testing/scripted_http_server.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "testing/wait_limit.h"

namespace dz::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

void limitReads(tcp::socket& socket) {
  const auto limit = waitLimit();
  timeval timeout{};
  timeout.tv_sec = static_cast<decltype(timeout.tv_sec)>(
      std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

}  // namespace

// Port 0 lets the system pick a free port, which is read back into `port_`; that works because
// `acceptor_` is declared before it. The acceptor is already listening when the thread starts, so
// a client may connect at once.
ScriptedHttpServer::ScriptedHttpServer(Script script)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      port_(acceptor_.local_endpoint().port()) {
  thread_ = std::thread([this, script = std::move(script)] {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      // The flag is checked after accept() so that the destructor's own connection never reaches
      // the script.
      if (error || stopping_) return;
      limitReads(socket);
      script(socket);
    }
  });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // A connection of our own wakes the blocking accept, which then sees the flag.
  stopping_ = true;
  try {
    tcp::socket waker(io_);
    waker.connect(acceptor_.local_endpoint());
  } catch (const std::exception&) {
  }
  // The join waits for a script that is still running, so whatever the script uses must outlive
  // the server.
  thread_.join();
}

std::string ScriptedHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Reads one byte at a time so that nothing after the blank line is taken from the socket: a
// request body is still there for the script to read.
std::string ScriptedHttpServer::readRequestHead(tcp::socket& socket) {
  std::string head;
  char byte;
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    boost::system::error_code error;
    if (socket.read_some(asio::buffer(&byte, 1), error) == 0 || error) return "";
    head += byte;
  }
  return head;
}

void ScriptedHttpServer::writeAll(tcp::socket& socket, const std::string& bytes) {
  boost::system::error_code ignored;
  asio::write(socket, asio::buffer(bytes), ignored);
}

bool ScriptedHttpServer::waitForPeerClose(tcp::socket& socket) {
  char buffer[256];
  for (;;) {
    boost::system::error_code error;
    // Bytes that the peer still sends are dropped, and the loop reads on.
    socket.read_some(asio::buffer(buffer), error);
    if (error == asio::error::eof || error == asio::error::connection_reset) return true;
    if (error) return false;  // the read limit
  }
}

}  // namespace dz::testing
