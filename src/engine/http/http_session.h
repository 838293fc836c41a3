#pragma once
// HttpSession: the engine's HTTP(S) client, and HttpExchange, one request in flight.
//
// A session sends a prepared HttpRequest over a fresh connection: https:// with TLS, the
// server's certificate verified against the trusted roots and its host name checked (SNI is
// sent); plain http:// only to loopback addresses, so no token ever crosses a network in clear.
// `start` returns as soon as the response head has arrived; the body is then read piece by
// piece from the exchange, which is how streamed bodies and whole bodies share one code path
// (`send` is `start` followed by reading to the end). Redirects are not followed.
//
// Time-outs: every step (connect, handshake, write, each read) waits at most the request's
// `timeout`; a stream that keeps delivering data never times out.
// Cancellation: cancelling the awaiting task (TaskHandle::cancel or any terminal cancellation
// of the coroutine) ends the pending step at once, closes the socket and throws
// CancellationError. Transport failures throw HttpError.
//
// A session is immutable after construction and may be shared by any number of tasks and
// threads. An exchange belongs to one task at a time.
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/http_error.h"
#include "engine/http/http_message.h"

namespace boost::asio::ssl {
class context;
}

namespace dz::engine::http {

struct HttpSessionOptions {
  // PEM certificates trusted as roots besides the system's store (tests trust their own CA).
  std::vector<std::string> extraTrustedCertificates;
};

// A response with its whole body.
struct HttpResult {
  HttpResponse response;
  std::string body;
};

// One request whose response head has arrived. Closing (or destroying) it closes the connection.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  const HttpResponse& response() const { return response_; }

  // Reads the next bytes of the body, as they arrive, into `data` (room for `capacity` > 0
  // bytes): returns how many were read, never 0 while the body goes on, and 0 once it has
  // ended. Throws HttpError (connectionLost when the body breaks off, timedOut after an idle
  // read) or CancellationError; the connection is closed then. `data` must stay valid until the
  // read returns.
  virtual boost::asio::awaitable<std::size_t> readInto(char* data, std::size_t capacity) = 0;

  // The next bytes of the body, as they arrive (never empty), or nullopt once the body has
  // ended; throws as readInto.
  boost::asio::awaitable<std::optional<std::string>> readSome();

  // Closes the connection now; a read after it throws HttpError connectionLost.
  virtual void close() noexcept = 0;

  // Reads the rest of the body.
  boost::asio::awaitable<std::string> readAll();

 protected:
  HttpExchange() = default;
  HttpResponse response_;
};

class HttpSession {
 public:
  explicit HttpSession(const HttpSessionOptions& options = {});

  // The process-wide session over the system's trusted roots, made on first use.
  static std::shared_ptr<HttpSession> shared();

  // Sends the request and waits for the response head. The exchange's operations run on the
  // calling coroutine's executor.
  boost::asio::awaitable<std::unique_ptr<HttpExchange>> start(HttpRequest request) const;

  // Sends the request and reads the whole body.
  boost::asio::awaitable<HttpResult> send(HttpRequest request) const;

 private:
  std::shared_ptr<boost::asio::ssl::context> tls_;
};

}  // namespace dz::engine::http
