#pragma once
// Router: the development server's table of routes, and RouteContext, what a route handler
// gets: the request and the means to answer it whole, as a chunked stream, or not at all.
//
// Each route family registers itself from its own file (see routes.h). Handlers run on the
// server's single I/O thread, one coroutine per connection.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace dz::devserver {

// Awaited operations complete with (error, results...) instead of throwing.
inline constexpr auto kTuple = boost::asio::as_tuple(boost::asio::use_awaitable);

using ServerRequest = boost::beast::http::request<boost::beast::http::string_body>;

class RouteContext {
  boost::beast::tcp_stream& stream_;

 public:
  RouteContext(boost::beast::tcp_stream& stream, ServerRequest request, std::string path,
               std::map<std::string, std::string> query)
      : stream_(stream),
        request(std::move(request)),
        path(std::move(path)),
        query(std::move(query)) {}

  // A whole response with Content-Length, and any further headers given.
  boost::asio::awaitable<void> respond(
      int status, std::string contentType, std::string body,
      std::vector<std::pair<std::string, std::string>> headers = {});
  // A 302 answer that sends the client on to `location`.
  boost::asio::awaitable<void> redirect(std::string location) {
    return respond(302, "", "", {{"Location", std::move(location)}});
  }
  // A JSON response.
  boost::asio::awaitable<void> respondJson(int status, std::string json) {
    return respond(status, "application/json", std::move(json));
  }

  // Starts a chunked response; then writeChunk() any number of times and endChunks().
  boost::asio::awaitable<void> beginChunks(int status, std::string contentType);
  // Sends one chunk. False when the client has gone (the connection is closed then).
  boost::asio::awaitable<bool> writeChunk(const std::string& data);
  boost::asio::awaitable<void> endChunks();

  // Resolves once the client closes its side of the connection (or it breaks). Used by
  // streaming handlers that otherwise only write.
  boost::asio::awaitable<void> waitForClientClose();

  // Closes the connection at once, mid-message if need be.
  void drop();

  bool keepAlive() const { return !dropped_ && request.keep_alive(); }
  bool dropped() const { return dropped_; }
  // True once a status line has been written (or the connection dropped).
  bool responseStarted() const { return started_ || dropped_; }
  // The status of the answer whose status line was written whole; 0 while none was.
  int status() const { return status_; }

  // The value of a request header, if present.
  std::optional<std::string> header(const std::string& name) const;

  ServerRequest request;
  std::string path;                          // decoded path, without the query
  std::map<std::string, std::string> query;  // decoded query items

 private:
  bool dropped_ = false;
  bool started_ = false;
  int status_ = 0;
};

using RouteHandler = std::function<boost::asio::awaitable<void>(RouteContext&)>;

// Safe to use from any thread: a test may register a route while the I/O thread serves.
class Router {
 public:
  // Registers `handler` for the method and the exact path. A later registration replaces.
  void add(const std::string& method, const std::string& path, RouteHandler handler);

  // Registers `handler` for the method and every path that begins with `prefix` and has more
  // after it; exact paths are tried first.
  void addPrefix(const std::string& method, const std::string& prefix, RouteHandler handler);

  // A copy of the handler for the request, or nullopt (the server answers 404, or 405 when
  // only the method differs). A copy, so that a later registration cannot replace it under its
  // caller.
  std::optional<RouteHandler> find(const std::string& method, const std::string& path,
                                   bool* pathKnown) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::pair<std::string, std::string>, RouteHandler> routes_;
  std::map<std::pair<std::string, std::string>, RouteHandler> prefixRoutes_;
};

}  // namespace dz::devserver
