#pragma once
// For the login screens' tests: the login screen's QML in an offscreen window over an app state,
// and a sign-in page the test ends by hand (cancelled, failed, or answered with the callback a
// real page would give). Test-only; GUI thread only.
#include <QQmlEngine>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/url/url_view.hpp>

#include "platform/web_login_session.h"
#include "ui/bridge/app_context.h"
#include "ui/login/login_resources.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// A text of the screens, from its UTF-8 bytes.
inline QString q(const char* text) { return QString::fromUtf8(text); }

// The login screen (or another QML file of Dz.Login taking `context`) over `context`, pumping
// `pump` while it waits.
inline ScreenWindow loginWindow(AppContext* context, std::function<void()> pump,
                                QSize size = {1024, 768},
                                const QString& file = QStringLiteral("LoginView.qml")) {
  ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Login/") + file);
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context)}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareLoginEngine(engine); };
  options.pump = std::move(pump);
  return ScreenWindow(std::move(options));
}

// The root view (which lays the window out right to left) over `context`.
inline ScreenWindow rootWindow(AppContext* context, std::function<void()> pump,
                               QSize size = {1024, 768}) {
  ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context)}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = std::move(pump);
  return ScreenWindow(std::move(options));
}

// The sign-in pages the app opened, for the test to end. Each start() records its URL and
// completion; the test then calls one of the endings.
struct ManualWebLogin {
  struct Pending {
    std::string url;
    platform::WebLoginSession::Completion completion;
  };
  int started = 0;
  std::shared_ptr<Pending> pending;

  // The session factory the harness takes.
  platform::WebLoginSessionFactory factory() {
    return [this](const platform::WebLoginAnchor&) -> std::unique_ptr<platform::WebLoginSession> {
      return std::make_unique<Session>(*this);
    };
  }
  bool waiting() const { return pending && pending->completion; }
  // The rep closes the page.
  void cancel() { finish(platform::WebLoginError{platform::WebLoginError::kCancelledCode, "closed"}); }
  // The page fails to load.
  void fail() { finish(platform::WebLoginError{2, "The host could not be reached"}); }
  // The page redirects to the callback with a code and the request's own state.
  void answerWithCode() {
    const boost::urls::url_view request(pending->url);
    const std::string state((*request.params().find("state")).value);
    finish("dazoruacommerce://oauth/callback?code=code-1&state=" + state);
  }

 private:
  struct Session final : platform::WebLoginSession {
    explicit Session(ManualWebLogin& owner) : owner(owner) {}
    bool start(const std::string& url, const std::string&, Completion completion) override {
      ++owner.started;
      owner.pending = std::make_shared<Pending>(Pending{url, std::move(completion)});
      return true;
    }
    ManualWebLogin& owner;
  };

  void finish(platform::WebLoginResult result) {
    auto done = std::move(pending->completion);
    pending->completion = nullptr;
    done(std::move(result));
  }
};

}  // namespace dz::ui::testing
