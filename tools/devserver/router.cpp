/*
 * Writes HTTP answers to a client connection through Beast and looks up the handler for a method
 * and path. An answer goes out either whole through respond(), or as beginChunks(), writeChunk()
 * and endChunks() in that order. A write that fails does not throw: it ends in drop(), after which
 * the chunk writers do nothing. The route table keeps exact paths and prefixes in separate maps
 * behind one reader-writer lock.
 */
#include "devserver/router.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;


}  // namespace

asio::awaitable<void> RouteContext::respond(
    int status, std::string contentType, std::string body,
    std::vector<std::pair<std::string, std::string>> headers) {
  bhttp::response<bhttp::string_body> response(static_cast<bhttp::status>(status),
                                               request.version());
  response.set(bhttp::field::server, "dazoru-devserver");
  if (!contentType.empty()) response.set(bhttp::field::content_type, contentType);
  for (const auto& [name, value] : headers) response.set(name, value);
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  // Derives Content-Length from the body, so the body has to be in place first.
  response.prepare_payload();
  // Set before the write, since a write that fails may already have sent part of the answer;
  // status_ waits until the write has succeeded.
  started_ = true;
  auto [error, written] = co_await bhttp::async_write(stream_, response, kTuple);
  if (error) {
    drop();
  } else {
    status_ = status;
  }
}

asio::awaitable<void> RouteContext::beginChunks(int status, std::string contentType) {
  bhttp::response<bhttp::empty_body> response(static_cast<bhttp::status>(status),
                                              request.version());
  response.set(bhttp::field::server, "dazoru-devserver");
  response.set(bhttp::field::content_type, contentType);
  response.chunked(true);
  response.keep_alive(request.keep_alive());
  bhttp::response_serializer<bhttp::empty_body> serializer(response);
  started_ = true;
  auto [error, written] = co_await bhttp::async_write_header(stream_, serializer, kTuple);
  if (error) {
    drop();
  } else {
    status_ = status;
  }
}

// The data is sent without a copy and must stay alive until the await completes. It must not be
// empty: in chunked coding a chunk of size zero ends the body.
asio::awaitable<bool> RouteContext::writeChunk(const std::string& data) {
  if (dropped_) co_return false;
  auto [error, written] =
      co_await asio::async_write(stream_, bhttp::make_chunk(asio::buffer(data)), kTuple);
  if (error) drop();
  co_return !error;
}

asio::awaitable<void> RouteContext::endChunks() {
  if (dropped_) co_return;
  auto [error, written] = co_await asio::async_write(stream_, bhttp::make_chunk_last(), kTuple);
  if (error) drop();
}

asio::awaitable<void> RouteContext::waitForClientClose() {
  // The client sends nothing more on a streaming request, so any read result means it has
  // closed or broken the connection (or pipelined, which no client of ours does).
  char byte;
  while (!dropped_) {
    auto [error, read] = co_await stream_.socket().async_read_some(asio::buffer(&byte, 1), kTuple);
    if (error) co_return;
  }
}

// Closing the socket makes a read still pending in waitForClientClose() complete with an error,
// which ends that wait too. Errors here are ignored because the peer may have closed first.
void RouteContext::drop() {
  if (dropped_) return;
  dropped_ = true;
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
}

std::optional<std::string> RouteContext::header(const std::string& name) const {
  auto found = request.find(name);
  if (found == request.end()) return std::nullopt;
  return std::string(found->value());
}

void Router::add(const std::string& method, const std::string& path, RouteHandler handler) {
  const std::unique_lock lock(mutex_);
  routes_[{method, path}] = std::move(handler);
}

void Router::addPrefix(const std::string& method, const std::string& prefix,
                       RouteHandler handler) {
  const std::unique_lock lock(mutex_);
  prefixRoutes_[{method, prefix}] = std::move(handler);
}

// Writes pathKnown whether or not a handler is found, so the pointer must not be null.
std::optional<RouteHandler> Router::find(const std::string& method, const std::string& path,
                                         bool* pathKnown) const {
  const std::shared_lock lock(mutex_);
  auto found = routes_.find({method, path});
  if (found != routes_.end()) {
    *pathKnown = true;
    return found->second;
  }
  *pathKnown = false;
  for (const auto& [key, handler] : routes_) {
    if (key.second == path) *pathKnown = true;
  }
  // Prefixes are tried in key order, so of two that fit under one method the shorter wins: with
  // /a/ and /a/b/ registered, the path /a/b/c goes to /a/.
  for (const auto& [key, handler] : prefixRoutes_) {
    if (path.size() <= key.second.size() || !path.starts_with(key.second)) continue;
    *pathKnown = true;
    if (key.first == method) return handler;
  }
  return std::nullopt;
}

}  // namespace dz::devserver
