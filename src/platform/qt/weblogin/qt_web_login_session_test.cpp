/*
 * Drives sign-in sessions in a WebEngine view: one test submits the form of a DevServer page and
 * waits for the redirect to the callback scheme, the other closes the window. Both go through
 * runUntilDone(), which starts the session and runs the event loop until the completion or a timer
 * quits it. An empty result means that no completion arrived.
 */
#include "platform/qt/weblogin/qt_web_login_session.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "devserver/dev_server.h"

namespace dz::platform::qt {
namespace {

using namespace std::chrono_literals;

// WebEngine needs a widgets application; the offscreen platform keeps the test headless, and
// the sandbox cannot run as root in CI containers.
class QtWebLoginSessionTest : public ::testing::Test {
 protected:
  // Runs the event loop until the session completes (or a generous time-out ends the test).
  std::optional<WebLoginResult> runUntilDone(QtWebLoginSession& session, const std::string& url,
                                             std::function<void()> whenShown = nullptr) {
    std::optional<WebLoginResult> result;
    const bool started = session.start(url, "dazoruacommerce", [&](WebLoginResult r) {
      result = std::move(r);
      QCoreApplication::quit();
    });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(started);
    // Queued after start() has shown the view, and run once the loop below turns.
    if (whenShown) QTimer::singleShot(0, whenShown);
    QTimer::singleShot(30s, [] { QCoreApplication::quit(); });
    if (started) QApplication::exec();
    return result;
  }

  // Declared before app_, since members are initialised in order and QApplication keeps references
  // to argc_ and argv_.
  int argc_ = 1;
  char name_[16] = "weblogin_test";
  char* argv_[2] = {name_, nullptr};
  // The comma operator runs these from left to right and keeps only the last value. The
  // environment, the attribute and the scheme must all be set before QApplication is constructed.
  std::unique_ptr<QApplication> app_ =
      (qputenv("QT_QPA_PLATFORM", "offscreen"),
       qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu"),
       QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts),
       registerWebLoginCallbackScheme("dazoruacommerce"),
       std::make_unique<QApplication>(argc_, argv_));
};

TEST_F(QtWebLoginSessionTest, TheServersRedirectToTheCallbackSchemeEndsTheSession) {
  devserver::DevServer server;
  boost::urls::url page(server.baseUrl() + "/oauth/authorize");
  page.params().append({"response_type", "code"});
  page.params().append({"client_id", "dazoru-commerce-ios-acme"});
  // append() percent-encodes what a query value cannot hold as it stands, so the nested URL is
  // given in plain form.
  page.params().append({"redirect_uri", "dazoruacommerce://oauth/callback"});
  page.params().append({"code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"});
  page.params().append({"code_challenge_method", "S256"});
  page.params().append({"state", "the-state"});

  QtWebLoginSession session(WebLoginAnchor{});
  // The rep submits the login form once it has loaded.
  QTimer poll;
  // Tries again at each tick: while the document has no form, the script's length test is 0 and
  // nothing is submitted. The session does not expose its view, so it is looked up among the
  // top-level widgets.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
        view->page()->runJavaScript("document.forms.length && document.forms[0].submit()");
      }
    }
  });
  poll.start(200ms);
  const auto result = runUntilDone(session, std::string(page.buffer()));
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<std::string>(*result));
  // A url_view does not own its text; it points into the string held by result, which must outlive
  // it.
  const boost::urls::url_view callback(std::get<std::string>(*result));
  EXPECT_EQ(callback.scheme(), "dazoruacommerce");
  // The state must come back just as it was sent in the request.
  EXPECT_EQ((*callback.params().find("state")).value, "the-state");
  EXPECT_FALSE((*callback.params().find("code")).value.empty());
}

TEST_F(QtWebLoginSessionTest, ClosingTheWindowCancels) {
  QtWebLoginSession session(WebLoginAnchor{});
  // Closing the view triggers its close handler, which completes the session with the cancelled
  // code and so ends the loop.
  const auto result = runUntilDone(session, "about:blank", [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  });
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<WebLoginError>(*result));
  EXPECT_EQ(std::get<WebLoginError>(*result).code, WebLoginError::kCancelledCode);
  // A session starts once.
  EXPECT_FALSE(session.start("about:blank", "dazoruacommerce", [](WebLoginResult) {}));
}

}  // namespace
}  // namespace dz::platform::qt
