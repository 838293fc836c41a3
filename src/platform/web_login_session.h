#pragma once
// WebLoginSession: a web page shown over the app's window for one sign-in at the platform's
// login page, in an ephemeral browser session (no cookies or site data kept from or for any
// other sign-in). The session ends when the page navigates to a URL on the callback scheme,
// which it hands back, or when it fails or the user closes it.
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace dz::platform {

// The window a login page is shown over (a QWindow* in the desktop app; opaque here), and the
// title of the page's own window.
struct WebLoginAnchor {
  void* window = nullptr;
  std::string title;
};

// Why a session ended without a callback. `code` kCancelledCode is the user closing the page;
// kUnreachableCode is the page failing to load (no network, the server not answering).
struct WebLoginError {
  static constexpr int kCancelledCode = 1;
  static constexpr int kUnreachableCode = 2;
  int code = 0;
  std::string description;
};

// The callback URL, or the error the session ended with.
using WebLoginResult = std::variant<std::string, WebLoginError>;

class WebLoginSession {
 public:
  using Completion = std::function<void(WebLoginResult)>;

  virtual ~WebLoginSession() = default;

  // Shows `url` and calls `completion` exactly once, on any thread, when the session ends. False
  // when the session cannot start; `completion` is then never called.
  virtual bool start(const std::string& url, const std::string& callbackScheme,
                     Completion completion) = 0;
};

// Makes the session of one sign-in over the given window.
using WebLoginSessionFactory =
    std::function<std::unique_ptr<WebLoginSession>(const WebLoginAnchor&)>;

}  // namespace dz::platform
