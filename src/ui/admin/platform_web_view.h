#pragma once
// PlatformWebViewController: the logic of one embedded platform web view (PlatformWebView.qml,
// a QML WebEngineView). It opens one start address with a bearer token on the first request
// only, keeps the user on the start host (links the rep taps towards other web addresses go to
// the desktop's browser, see navigation_policy.h), reports loading and failure through
// `isLoading` and `loadFailed`, reloads the start address whenever the reload counter changes,
// and, when asked, attaches the document scan bridge to the view.
//
// Links the rep activates: a navigation towards another host, from any frame, is refused. It opens
// outside only when it is the link navigation of a link the rep activated (tapped, clicked, or
// Enter on it), once: every frame of every page, whatever its origin (another port, a sandboxed
// frame, a frame the page filled itself), runs the link tap script in a script world of the app's
// own, which reports the rep's presses as its documents receive them and each trusted click (the
// user's own input, never a page script's click) with the press that brought it and the link it
// activated (link_tap_bridge.h). Which of those open is decided in one place, LinkOpenings: the
// first link of each act of the rep (a double click or tap, also across frames of two origins, is
// one act), with the press that brought it still in hand, and its own navigation refused while it
// was. The address opens outside as the engine wrote it, with only the characters a URL may not
// hold escaped.
//
// Addresses the engine commits without asking the app (about:blank, about:srcdoc: a link the
// page's script cannot see, a form, a script) are cancelled in the page before they begin
// (link_tap_page.js); where one reaches the top frame all the same, or a "javascript:" address's
// result replaces the top document (a document made that no navigation of the view brought), the
// page is brought back at once to the last address it loaded on the start host. A page that
// cannot be kept (none loaded yet, or it keeps replacing itself) shows the failure, never a blank
// view.
//
// Each controller has its own off-the-record profile: cookies, cache and site data live in
// memory for as long as this web view and are never written to disk, so every opening of a
// screen starts a new web session.
//
// A request of the top frame waits at most its time-out (60 seconds unless set otherwise) for its
// answer: the start request, each hop of a redirect, each page of the site the view goes to. One
// still unanswered then is stopped and fails as any other load. Once the answer has begun to
// arrive (the engine made the page's document), the page is the rep's: no time-out ends it,
// whatever its images and scripts do, however long it keeps arriving.
//
// While failed, the page is hidden under the host's failure card (which takes the view's input
// away): it opens nothing, neither a page of its own (every navigation of any frame is refused)
// nor a link outside, until the next load.
//
// Lifecycle: configure() once, then the view calls attachView() when it is made (the first
// load starts after that, asynchronously) and dismantle() when it goes. setReloadToken() with a
// new value reloads. GUI thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "ui/admin/link_openings.h"

class QQuickWebEngineProfile;
class QQmlWebChannel;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;

namespace dz::platform {
class DocumentCamera;
class UrlOpener;
}  // namespace dz::platform

namespace dz::ui {

class BearerInterceptor;
class DocumentScanBridge;
class LinkTapBridge;

class PlatformWebViewController : public QObject {
  Q_OBJECT
  // True from the start of a load until a navigation finishes or fails.
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // True once a navigation failed, until the next load starts.
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
  // The view's profile (a WebEngineProfile), made with the controller.
  Q_PROPERTY(QObject* profile READ profile CONSTANT)

 public:
  // Gives the bearer token of the first request; nullopt sends none. Awaited on `executor`.
  using TokenProvider = std::function<boost::asio::awaitable<std::optional<std::string>>()>;

  // How many times in a row a page that replaces itself is brought back before the failure shows
  // instead; the rep's next press starts the count again.
  static constexpr int kMostBringBacks = 3;

  // How long a request of the top frame may wait for its answer before it is stopped and fails.
  static constexpr std::chrono::milliseconds kDefaultLoadTimeout{60'000};

  struct Options {
    QUrl url;  // the start address
    TokenProvider tokenProvider;
    boost::asio::any_io_executor executor;
    qint64 reloadToken = 0;
    bool enableDocumentScan = false;
    // Both may be null; when given they must outlive the controller.
    platform::UrlOpener* urlOpener = nullptr;
    platform::DocumentCamera* documentCamera = nullptr;
  };

  // `isLoading` starts true and `loadFailed` false, as a screen opens.
  explicit PlatformWebViewController(QObject* parent = nullptr);
  ~PlatformWebViewController() override;

  // Takes the view's settings; only the first call counts (later changes have no effect).
  void configure(Options options);
  bool configured() const { return configured_; }

  // The view was made: installs the bridge when asked, then starts the first load. Once.
  Q_INVOKABLE void attachView(QObject* webView);
  // The view goes: the bridge stops answering.
  Q_INVOKABLE void dismantle();
  // The host's reload counter: a value other than the last one loads the start address again.
  Q_INVOKABLE void setReloadToken(qint64 token);
  // Answers a navigation request of any frame of the view: allowed on the start host, refused
  // elsewhere and while failed; a refused link navigation opens outside when the rep activated
  // that link (see link_openings.h).
  Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest* request);
  // A link of the page asks for a new window (target="_blank"): none is opened; a link towards
  // another host opens outside as a link navigation would.
  Q_INVOKABLE void decideNewWindow(QWebEngineNewWindowRequest* request);
  // A console message of any frame of the page; the link tap script's reports among them go to
  // the link openings.
  Q_INVOKABLE void consoleMessage(const QString& message);
  // A main-frame load of the view started, finished or failed. An address of a scheme other than
  // the web's, which the engine committed without asking, brings the page back.
  Q_INVOKABLE void loadingChanged(const QWebEngineLoadingInfo& info);

  bool isLoading() const { return isLoading_; }
  bool loadFailed() const { return loadFailed_; }
  QObject* profile() const;
  // The time-out of a request (kDefaultLoadTimeout unless set). Setting it applies to a request
  // already waiting too, counted from when it went out.
  std::chrono::milliseconds loadTimeout() const { return loadTimeout_; }
  void setLoadTimeout(std::chrono::milliseconds timeout);
  QUrl startUrl() const { return options_.url; }
  DocumentScanBridge* documentScanBridge() const { return bridge_.get(); }
  // The channel the app's scripts in the page talk over, in the app's script world; null until
  // configured.
  QQmlWebChannel* channel() const { return channel_.get(); }

 signals:
  void isLoadingChanged();
  void loadFailedChanged();

 private:
  void load();
  // The start address goes to the view, its request carrying `token`; the time-out runs from now.
  void sendStartRequest(const std::optional<std::string>& token);
  // A request of the top frame for `url` went out: it waits for its answer from now, at most the
  // time-out.
  void awaitAnswer(const QUrl& url);
  // The awaited answer began to arrive, or the load ended: nothing is waited for.
  void answered();
  // The request went unanswered for its time-out: the load is stopped and fails.
  void loadTimedOut();
  void setIsLoading(bool value);
  void setLoadFailed(bool value);
  // A document of the page received a press of the rep, which it names `press`.
  void pressBegun(const QString& press);
  // The page dispatched a click of the rep: its link opens outside when LinkOpenings says so.
  void clicked(const LinkClick& click);
  // A top document at `url` was made: one that no navigation of the view brought replaced the
  // page.
  void documentMade(const QUrl& url);
  // Brings the page back to the last address it loaded, or shows the failure when it cannot.
  void bringBack();

  Options options_;
  bool configured_ = false;
  qint64 lastReloadToken_ = 0;
  bool isLoading_ = true;
  bool loadFailed_ = false;
  // The profile is released with deleteLater, after the view that uses it has gone.
  QPointer<QQuickWebEngineProfile> profile_;
  QPointer<BearerInterceptor> interceptor_;  // owned by the profile
  std::unique_ptr<DocumentScanBridge> bridge_;
  std::unique_ptr<LinkTapBridge> linkTaps_;
  std::unique_ptr<QQmlWebChannel> channel_;
  QPointer<QObject> view_;
  // Which of the rep's link activations open outside.
  LinkOpenings openings_;
  // Top-frame navigations the view allowed whose documents have not been made yet.
  std::vector<QUrl> awaitedDocuments_;
  // The last address the top frame loaded on the start host, and how many times in a row the page
  // was brought back to it.
  QUrl lastLoaded_;
  int bringBacks_ = 0;
  // The time-out of a request, armed while the top frame waits for an answer, the address of the
  // page it waits for (empty when none), and the time since the request went out.
  std::chrono::milliseconds loadTimeout_ = kDefaultLoadTimeout;
  QTimer* loadTimer_;  // a child
  QUrl answerAwaited_;
  QElapsedTimer loadClock_;
};

}  // namespace dz::ui
