#pragma once
// HttpError: a failure of the HTTP transport itself (the request never got an answer, or its
// body broke off). Answers with any status code are not errors of the transport.
//
// Cancellation is not an HttpError: a cancelled request throws the engine's CancellationError.
#include <stdexcept>
#include <string>

namespace dz::engine::http {

class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    badRequest,        // the request cannot be sent as given (URL, scheme, plain http off loopback)
    cannotConnect,     // host not found or connection refused
    secureConnection,  // the TLS handshake or the server's certificate failed
    timedOut,          // a step waited longer than the request's timeout
    connectionLost,    // the connection closed or broke before the message was complete
    badResponse,       // the answer is not valid HTTP
  };

  HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace dz::engine::http
