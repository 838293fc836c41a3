#pragma once
// HttpClient: the sync engine's HTTP transport, and the line stream of the sync service.
//
// Two operations: a streaming request whose body is read as text lines (the sync stream) and a
// plain request whose whole body is returned (the write checkpoint). Callers build every request
// completely and judge the status themselves; the client checks only the content type of a
// streaming response. Implementations may be called from any task; a line stream belongs to the
// task that reads it and is read once.
#include <boost/asio/awaitable.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/http_message.h"
#include "engine/http/http_session.h"

namespace dz::engine {

using http::HttpRequest;
using http::HttpResponse;
using http::HttpResult;

// One line of the sync stream, without its terminator. Every line is text.
struct SyncLine {
  std::string contents;
  friend bool operator==(const SyncLine&, const SyncLine&) = default;
};

class SyncLineResponseIterator {
 public:
  virtual ~SyncLineResponseIterator() = default;
  // The next line, or nullopt once the body has ended. Throws the transfer's error (a lost
  // connection, an idle time-out, CancellationError) unchanged.
  virtual boost::asio::awaitable<std::optional<SyncLine>> next() = 0;
  // The same as next().
  boost::asio::awaitable<std::optional<SyncLine>> nextLine() { return next(); }
  // The next line when it has already been received, handed over without suspending the
  // reader; nullopt when next() has to be awaited for it (or for the end). Lines come in order
  // whichever of the two a reader calls. Throws what next() would throw for that line (a line
  // over the length limit).
  virtual std::optional<SyncLine> nextReceived() { return std::nullopt; }
};

// The body of a streaming response as lines. The body is read as the iterator is advanced.
class SyncLineResponse {
 public:
  virtual ~SyncLineResponse() = default;
  // The iterator over the body; a body is read once, so this is called once.
  virtual std::unique_ptr<SyncLineResponseIterator> makeIterator() = 0;
};

// A streaming response whose content type is not "application/x-ndjson". The response stays
// available for the caller's status check; its body was not read.
class UnexpectedResponseError : public std::exception {
 public:
  UnexpectedResponseError(HttpResponse response, std::string message)
      : response(std::move(response)), message(std::move(message)) {}
  const char* what() const noexcept override { return message.c_str(); }

  HttpResponse response;
  std::string message;
};

struct StreamingResponse {
  HttpResponse response;
  std::unique_ptr<SyncLineResponse> lines;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Sends the request and returns once the response head has arrived and its media type is
  // "application/x-ndjson" (parameters such as a charset are not compared), whatever the
  // status. Throws UnexpectedResponseError for any other or a missing content type, and the
  // transport's errors unchanged.
  virtual boost::asio::awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) = 0;

  // Sends the request and returns the response with its whole body. No check of status or
  // content type. Throws the transport's errors unchanged.
  virtual boost::asio::awaitable<HttpResult> sendRequest(HttpRequest request) = 0;
};

}  // namespace dz::engine
