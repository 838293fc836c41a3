#pragma once
// QtWebLoginSession: the sign-in page of one enrolment in a Qt WebEngine view of its own, over
// the app's window. The page runs in an off-the-record profile made for this session only, so
// no cookies, cache or site data are shared with any other sign-in and nothing is written to
// disk. Navigation to the callback scheme (a link, a form or a server redirect) is not followed
// but ends the session with that URL; closing the window ends it as cancelled; a page that cannot
// be loaded (no network, the server not answering) ends it as unreachable. The window carries the
// anchor's title and is sized and centred over the anchor's window.
//
// Made, started and destroyed on the Qt main thread; the completion runs there too.
#include <memory>
#include <string>

#include "platform/web_login_session.h"

class QWindow;

namespace dz::platform::qt {

class QtWebLoginSession : public WebLoginSession {
 public:
  // `anchor.window` is the QWindow the page is shown over, or null for a window of its own.
  explicit QtWebLoginSession(const WebLoginAnchor& anchor);
  ~QtWebLoginSession() override;

  bool start(const std::string& url, const std::string& callbackScheme,
             Completion completion) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes `scheme` known to WebEngine so that a session can catch its URLs, the server's redirect
// to the callback included. Call it once, before the QApplication is made; a session on a scheme
// that was not registered does not start.
void registerWebLoginCallbackScheme(const std::string& scheme);

// Chromium refuses to sandbox its pages for the root user and aborts the whole process (a
// container, a virtual machine, CI). When the effective user is root, and only then, turns the
// sandbox off for every web view of this process. Call it before the first web view is made.
// Returns true when it turned the sandbox off.
bool turnOffWebSandboxForRoot();

// A WebLoginSessionFactory that makes QtWebLoginSession objects.
WebLoginSessionFactory qtWebLoginSessionFactory();

}  // namespace dz::platform::qt
