#pragma once
// PlatformWebViewController: the logic of one embedded platform web view (PlatformWebView.qml,
// a QML WebEngineView). It opens one start address with a bearer token on the first request
// only, keeps the user on the start host (links the rep taps towards other web addresses go to
// the desktop's browser, see navigation_policy.h), reports loading and failure through
// `isLoading` and `loadFailed`, reloads the start address whenever the reload counter changes,
// and, when asked, attaches the document scan bridge to the view.
//
// Which link the rep tapped is learnt from the page: every frame of every page runs the link tap
// script, which reports the link a trusted click (the user's own input) hit when it leaves the
// frame's host (link_tap_bridge.h). The script and the web channel it reports over live in a
// script world of the app's own, which the page's scripts cannot reach, so only the rep's click
// makes a report. A report opens the link outside only with the view's own tap just before it;
// a navigation the page starts towards another host, a script's click on a link included, is
// cancelled silently. Nothing else of the app is put into the page's own world, but for the
// document scan bridge's page half when it is asked for.
//
// Each controller has its own off-the-record profile: cookies, cache and site data live in
// memory for as long as this web view and are never written to disk, so every opening of a
// screen starts a new web session.
//
// Lifecycle: configure() once, then the view calls attachView() when it is made (the first
// load starts after that, asynchronously) and dismantle() when it goes. setReloadToken() with a
// new value reloads. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

class QQuickWebEngineProfile;
class QQmlWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;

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

  // How soon after a tap the page's report of the link it hit reaches the view; a later one is
  // not the tap's.
  static constexpr std::chrono::milliseconds kTapNavigationWindow{500};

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
  // Answers a navigation request of the view: allowed on the start host, cancelled elsewhere
  // (a link the rep tapped towards another host comes through linkTapped instead).
  Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest* request);
  // The link tap script reported a trusted click on the link to `url`: opened outside (or loaded inside,
  // when the policy allows it there) only when it came within kTapNavigationWindow of a tap the
  // view itself took, which it uses up. A tap that led nowhere, or on an item lying over the
  // view, lends itself to nothing.
  void linkTapped(const QUrl& url);
  // A main-frame load of the view started, finished or failed.
  Q_INVOKABLE void loadingChanged(const QWebEngineLoadingInfo& info);

  bool isLoading() const { return isLoading_; }
  bool loadFailed() const { return loadFailed_; }
  QObject* profile() const;
  QUrl startUrl() const { return options_.url; }
  DocumentScanBridge* documentScanBridge() const { return bridge_.get(); }
  // The channel the app's scripts in the page talk over, in the app's script world; null until
  // configured.
  QQmlWebChannel* channel() const { return channel_.get(); }

 signals:
  void isLoadingChanged();
  void loadFailedChanged();

 protected:
  // Notes the user's taps on the view (pointer or touch released over it) in its window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindowOf(QObject* webView);
  void load();
  void setIsLoading(bool value);
  void setLoadFailed(bool value);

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
  // The window whose input is watched for taps on the view.
  QPointer<QObject> watchedWindow_;
  // When the user last tapped the view, while no link report has taken that tap yet.
  std::optional<std::chrono::steady_clock::time_point> tapAt_;
};

}  // namespace dz::ui
