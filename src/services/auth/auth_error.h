#pragma once
// AuthError: the error of sign-in, token handling and the platform calls made with a rep's
// token. It carries no user-facing text; screens choose their own. Compared by case and payload.
#include <exception>
#include <ostream>
#include <string>

namespace dz::services::auth {

class AuthError : public std::exception {
 public:
  enum class Kind {
    network,         // no HTTP reply arrived; message() says why
    server,          // an HTTP status outside 200–299; status() is it
    notConfigured,   // this build has no backend
    decoding,        // a 2xx reply whose body could not be read
    noRefreshToken,  // the server sent no refresh token where one was needed
    userCancelled,   // the rep cancelled the sign-in
    sessionExpired,  // the server refused the grant; the rep must sign in again
  };

  static AuthError network(std::string message) { return {Kind::network, std::move(message), 0}; }
  static AuthError server(int status) { return {Kind::server, {}, status}; }
  static AuthError notConfigured() { return {Kind::notConfigured, {}, 0}; }
  static AuthError decoding() { return {Kind::decoding, {}, 0}; }
  static AuthError noRefreshToken() { return {Kind::noRefreshToken, {}, 0}; }
  static AuthError userCancelled() { return {Kind::userCancelled, {}, 0}; }
  static AuthError sessionExpired() { return {Kind::sessionExpired, {}, 0}; }

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }  // network only
  int status() const { return status_; }                   // server only

  // "network(<message>)", "server(<status>)" or the case's name.
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const AuthError& a, const AuthError& b) {
    return a.kind_ == b.kind_ && a.message_ == b.message_ && a.status_ == b.status_;
  }

 private:
  AuthError(Kind kind, std::string message, int status);

  Kind kind_;
  std::string message_;
  int status_;
  std::string description_;
};

const char* toString(AuthError::Kind kind);

inline std::ostream& operator<<(std::ostream& out, const AuthError& error) {
  return out << error.what();
}

}  // namespace dz::services::auth
