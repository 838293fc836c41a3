#include "platform/qt/weblogin/qt_web_login_session.h"

#include <QCloseEvent>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>

namespace dz::platform::qt {
namespace {

// Ends the session instead of following a navigation to the callback scheme.
class LoginPage : public QWebEnginePage {
 public:
  LoginPage(QWebEngineProfile* profile, QString scheme, std::function<void(QUrl)> onCallback)
      : QWebEnginePage(profile), scheme_(std::move(scheme)), onCallback_(std::move(onCallback)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (url.scheme().compare(scheme_, Qt::CaseInsensitive) != 0) return true;
    onCallback_(url);
    return false;
  }

 private:
  QString scheme_;
  std::function<void(QUrl)> onCallback_;
};

// Answers every request on the callback scheme (a server redirect included) by ending the
// session with its URL; the request itself fails, so the page never shows it.
class CallbackSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit CallbackSchemeHandler(std::function<void(QUrl)> onCallback)
      : onCallback_(std::move(onCallback)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    job->fail(QWebEngineUrlRequestJob::RequestAborted);
    onCallback_(url);
  }

 private:
  std::function<void(QUrl)> onCallback_;
};

// A view whose window, when the user closes it, cancels the sign-in.
class LoginView : public QWebEngineView {
 public:
  explicit LoginView(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (onClose_) onClose_();
    QWebEngineView::closeEvent(event);
  }

 private:
  std::function<void()> onClose_;
};

// The sign-in window's size: a phone-like page, never larger than the window it covers.
constexpr QSize kPageSize{480, 640};
constexpr int kMargin = 24;

}  // namespace

struct QtWebLoginSession::Impl {
  QPointer<QWindow> anchor;
  QString title;
  // Declared before the page and view so it is destroyed after them, as WebEngine requires.
  std::unique_ptr<CallbackSchemeHandler> handler;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<LoginPage> page;
  std::unique_ptr<LoginView> view;
  Completion completion;

  void finish(WebLoginResult result) {
    if (!completion) return;
    auto done = std::move(completion);
    completion = nullptr;
    if (view) view->hide();
    done(std::move(result));
  }
};

QtWebLoginSession::QtWebLoginSession(const WebLoginAnchor& anchor) : impl_(std::make_unique<Impl>()) {
  impl_->anchor = static_cast<QWindow*>(anchor.window);
  impl_->title = QString::fromStdString(anchor.title);
}

QtWebLoginSession::~QtWebLoginSession() {
  // The page must go before its profile; the view's close no longer reports anything.
  impl_->completion = nullptr;
  impl_->view.reset();
  impl_->page.reset();
  impl_->profile.reset();
  impl_->handler.reset();
}

bool turnOffWebSandboxForRoot() {
  if (geteuid() != 0) return false;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  return true;
}

void registerWebLoginCallbackScheme(const std::string& scheme) {
  QWebEngineUrlScheme callback(QByteArray::fromStdString(scheme));
  callback.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  callback.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(callback);
}

bool QtWebLoginSession::start(const std::string& url, const std::string& callbackScheme,
                              Completion completion) {
  const QUrl target(QString::fromStdString(url));
  if (impl_->view || !completion || !target.isValid()) return false;
  if (QWebEngineUrlScheme::schemeByName(QByteArray::fromStdString(callbackScheme)).name().isEmpty()) {
    return false;  // the scheme was not registered before the application was made
  }
  impl_->completion = std::move(completion);
  // A profile without a storage name is off the record: everything stays in memory.
  impl_->profile = std::make_unique<QWebEngineProfile>();
  Impl* impl = impl_.get();
  const auto onCallback = [impl](const QUrl& callback) {
    impl->finish(callback.toString(QUrl::FullyEncoded).toStdString());
  };
  impl_->handler = std::make_unique<CallbackSchemeHandler>(onCallback);
  impl_->profile->installUrlSchemeHandler(QByteArray::fromStdString(callbackScheme),
                                          impl_->handler.get());
  impl_->page = std::make_unique<LoginPage>(
      impl_->profile.get(), QString::fromStdString(callbackScheme), onCallback);
  impl_->view = std::make_unique<LoginView>([impl] {
    impl->finish(WebLoginError{WebLoginError::kCancelledCode, "the sign-in window was closed"});
  });
  // A page that cannot be loaded (no network, the platform down) ends the sign-in: the rep gets
  // the app's own message and the form back instead of the browser's error page. A load that
  // fails after the callback was caught changes nothing, the session having ended.
  QObject::connect(impl_->page.get(), &QWebEnginePage::loadingChanged, impl_->page.get(),
                   [impl](const QWebEngineLoadingInfo& info) {
                     if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
                     impl->finish(WebLoginError{WebLoginError::kUnreachableCode,
                                                info.errorString().toStdString()});
                   });
  impl_->view->setPage(impl_->page.get());
  impl_->view->setWindowTitle(impl_->title);
  QSize size = kPageSize;
  if (impl_->anchor) {
    const QSize room = impl_->anchor->geometry().size() - QSize(2 * kMargin, 2 * kMargin);
    size = size.boundedTo(room).expandedTo(QSize(320, 400));
  }
  impl_->view->resize(size);
  impl_->view->winId();  // creates the native window, so it can be placed over the anchor
  if (impl_->anchor && impl_->view->windowHandle()) {
    impl_->view->windowHandle()->setTransientParent(impl_->anchor);
    const QRect over = impl_->anchor->geometry();
    impl_->view->move(over.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  impl_->view->setWindowModality(Qt::ApplicationModal);
  impl_->page->load(target);
  impl_->view->show();
  return true;
}

WebLoginSessionFactory qtWebLoginSessionFactory() {
  return [](const WebLoginAnchor& anchor) -> std::unique_ptr<WebLoginSession> {
    return std::make_unique<QtWebLoginSession>(anchor);
  };
}

}  // namespace dz::platform::qt
