#pragma once
// DevServer: the loopback stand-in for the platform API and the sync service, for end-to-end
// tests (in process) and for running the app on one machine (the dazoru-devserver program).
//
// It listens on a loopback address (an ephemeral port unless one is given) and serves plain
// HTTP/1.1 on its own I/O thread. Routes come in families, one file each (routes.h); they share
// the data set (ServerData), the fault switches and the request recorder.
//
// Construction binds and starts serving; destruction (or stop()) closes every connection and
// joins the thread. The accessors are safe to use from any thread while it runs.
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devserver/fault_switches.h"
#include "devserver/grant_store.h"
#include "devserver/request_recorder.h"
#include "devserver/router.h"
#include "devserver/server_data.h"

namespace dz::devserver {

struct DevServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 0;  // 0: an ephemeral port
  std::string databasePath = ":memory:";
  // Loaded when the data set is still empty; nullopt starts empty.
  std::optional<std::string> seedPath = defaultSeedPath();
  // Time between two token_expires_in lines of an open sync stream, busy or idle (the line is
  // both the token's notice and the keepalive).
  std::chrono::milliseconds keepaliveInterval{std::chrono::seconds(15)};
  // Validity of a sync token, counted from the opening of the stream that presents it.
  std::chrono::seconds tokenLifetime{3600};
  // Validity of an access token the OAuth routes issue ("expires_in" of the token reply). Tests
  // set 0 to be handed tokens that have already expired.
  std::chrono::seconds accessTokenLifetime{3600};
  // Sync tokens accepted; empty accepts any non-empty token.
  std::set<std::string> syncTokens;
  // How often an open sync stream reads the file for operations that another server on the same
  // file logged; this server's own writes wake it at once.
  std::chrono::milliseconds followInterval{500};
  // Operations per data line of the sync stream.
  std::int64_t opsPerDataLine = 200;

  // The fixture shipped with the server (tools/devserver/fixtures/seed.json).
  static std::string defaultSeedPath();
};

class DevServer {
 public:
  explicit DevServer(DevServerOptions options = {});
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  unsigned short port() const { return port_; }
  // "http://127.0.0.1:<port>": the base URL of both the platform API and the sync service.
  std::string baseUrl() const;

  ServerData& data() { return *data_; }
  // What the OAuth routes issued, in the same file as the data set.
  GrantStore& grants() { return *grants_; }
  FaultSwitches& faults() { return faults_; }
  RequestRecorder& recorder() { return recorder_; }
  const DevServerOptions& options() const { return options_; }
  Router& router() { return router_; }

  // Wakes the open sync streams so they send what changed. Writes through data() from outside a
  // route call it afterwards.
  void notifyChanged();

  // True when `authorization` is "Token " followed by an accepted sync token.
  bool acceptsSyncToken(const std::optional<std::string>& authorization) const;
  // Lets a token through even when syncTokens restricts them.
  void allowSyncToken(const std::string& token);
  // Records an access token issued to `subject` in the rotation family `family` (one sign-in
  // and every refresh that follows from it), valid for accessTokenLifetime from now.
  void rememberAccessToken(const std::string& token, const std::string& subject,
                           const std::string& family);
  // Revokes every access token of `family`.
  void revokeTokenFamily(const std::string& family);
  // The rep a valid access token was issued to, as the platform knows who calls it; nullopt for
  // a token the server did not issue or that has expired or been revoked.
  std::optional<std::string> accessTokenSubject(const std::string& token) const;
  // False when `authorization` is "Bearer " followed by an access token the server issued that
  // has expired or been revoked; every request presenting one is answered 401. Tokens the
  // server did not issue are not checked (tests call the platform routes with made-up ones).
  bool acceptsBearer(const std::optional<std::string>& authorization) const;

  // The number of sync streams being served now.
  int openStreams() const;
  // Waits until openStreams() == count; false when `timeout` passes first.
  bool waitForOpenStreams(int count, std::chrono::milliseconds timeout) const;

  // Stops serving and frees the port; later calls do nothing.
  void stop();

  // For route handlers, on the I/O thread: the change counter, and a wait that ends when it
  // moves past `seen` or after `timeout` (true when it moved).
  std::uint64_t changeVersion() const { return changeVersion_.load(); }
  boost::asio::awaitable<bool> waitForChange(std::uint64_t seen,
                                             std::chrono::steady_clock::duration timeout);

  // Counts a stream as open for as long as the returned guard lives.
  std::shared_ptr<void> trackStream();

 private:
  boost::asio::awaitable<void> acceptLoop();
  boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket);
  // Answers one request; true when the connection stays open for the next.
  boost::asio::awaitable<bool> handle(boost::beast::tcp_stream& stream, ServerRequest request);

  DevServerOptions options_;
  std::unique_ptr<ServerData> data_;
  std::unique_ptr<GrantStore> grants_;
  FaultSwitches faults_;
  RequestRecorder recorder_;
  Router router_;
  mutable std::mutex tokensMutex_;
  std::set<std::string> allowedTokens_;
  std::atomic<std::uint64_t> changeVersion_{0};
  std::vector<boost::asio::steady_timer*> changeWaiters_;  // I/O thread only
  mutable std::mutex streamsMutex_;
  mutable std::condition_variable streamsChanged_;
  int openStreams_ = 0;
  unsigned short port_ = 0;
  std::once_flag stopped_;
  // Last, so that pending handlers are destroyed before what they refer to.
  boost::asio::io_context io_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  std::thread thread_;
};

}  // namespace dz::devserver
