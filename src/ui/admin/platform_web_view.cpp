#include "ui/admin/platform_web_view.h"

#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/url_opener.h"
#include "ui/admin/bearer_interceptor.h"
#include "ui/admin/document_scan_bridge.h"
#include "ui/admin/link_tap_bridge.h"
#include "ui/admin/navigation_policy.h"
#include "ui/bridge/guarded_task.h"

namespace dz::ui {
namespace {

QString webViewResourceText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A script of the app's own, run in the app's script world: the page's scripts share the
// document with it but none of its variables, and cannot reach the web channel, which lives in
// that world alone.
QWebEngineScript appWorldScript(const QString& name, const QString& source, bool subFrames,
                                QWebEngineScript::InjectionPoint injection =
                                    QWebEngineScript::DocumentReady) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(injection);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(subFrames);
  return script;
}

// The text an address the engine wrote is handed to the desktop's browser as: the same address,
// with the characters a URL may not hold (spaces, controls, non-ASCII, "<>\"\\^`{|}") escaped as
// UTF-8 bytes. The engine's text already escapes what its reading of a URL escapes. A "%" stays
// as it is: escaping it would name another resource ("/a%zz" is not "/a%25zz").
std::string addressToOpen(const QString& written) {
  static constexpr std::string_view kEscaped = "\"<>\\^`{|}";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address;
  for (const char c : written.toStdString()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || kEscaped.find(c) != std::string_view::npos) {
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0xF];
    } else {
      address += c;
    }
  }
  return address;
}

// The longest time from one click's release to the next click's press within one act of the rep:
// the platform's double-click time, and never less than the engine's own double-tap time, with
// room for the times' rounding.
double actGapMs() {
  const int platform = qGuiApp != nullptr ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
                                          : 0;
  return std::max(platform, 500) + 100.0;
}

bool isWebAddress(const QUrl& url) {
  return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

}  // namespace

PlatformWebViewController::PlatformWebViewController(QObject* parent)
    : QObject(parent), openings_(actGapMs()), loadTimer_(new QTimer(this)) {
  // Precise: a coarse timer may fire a little before its time.
  loadTimer_->setSingleShot(true);
  loadTimer_->setTimerType(Qt::PreciseTimer);
  connect(loadTimer_, &QTimer::timeout, this, [this] { loadTimedOut(); });
  // No storage name: the profile is off the record, everything stays in memory.
  profile_ = new QQuickWebEngineProfile();
  profile_->setOffTheRecord(true);
  interceptor_ = new BearerInterceptor(profile_);
  profile_->setUrlRequestInterceptor(interceptor_);
}

PlatformWebViewController::~PlatformWebViewController() {
  dismantle();
  // WebEngine wants a profile to outlive its pages; the view goes with the same QML tree, so
  // the profile is released once control returns to the event loop.
  if (profile_) profile_->deleteLater();
}

QObject* PlatformWebViewController::profile() const { return profile_.data(); }

void PlatformWebViewController::configure(Options options) {
  if (configured_) return;
  configured_ = true;
  options_ = std::move(options);
  lastReloadToken_ = options_.reloadToken;
  channel_ = std::make_unique<QQmlWebChannel>();
  LinkTapBridge::Handlers reports;
  reports.pressBegun = [this](const QString& press) { pressBegun(press); };
  reports.clicked = [this](const LinkClick& click) { clicked(click); };
  reports.pressHandled = [this](const QString& press) { openings_.pressHandled(press); };
  reports.documentMade = [this](const QUrl& url) { documentMade(url); };
  linkTaps_ = std::make_unique<LinkTapBridge>(std::move(reports));
  if (options_.enableDocumentScan) {
    bridge_ = std::make_unique<DocumentScanBridge>(options_.documentCamera, options_.executor);
    channel_->registerObject(QString::fromLatin1(DocumentScanBridge::kChannelName), bridge_.get());
  }
}

void PlatformWebViewController::attachView(QObject* webView) {
  if (!configured_ || !view_.isNull() || webView == nullptr) return;
  view_ = webView;
  // The channel's client, the one channel every script of the app shares, then the link tap
  // script, before anything is loaded, all in the app's world: nothing of them is in the page's
  // reach. The scan bridge's scripts follow when it is asked for. The link tap script runs in
  // every frame, so that a link the rep taps inside a frame of the page counts as well, and from
  // the moment a document is made, so that its listener comes before any of the page's.
  if (auto* scripts = webView->property("userScripts").value<QObject*>()) {
    const QWebEngineScript appScripts[] = {
        appWorldScript(QStringLiteral("webChannelClient"),
                       webViewResourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                       /*subFrames=*/false),
        appWorldScript(QStringLiteral("webChannelObjects"),
                       webViewResourceText(QStringLiteral(":/dz/admin/web_channel_page.js")),
                       /*subFrames=*/false),
        appWorldScript(QStringLiteral("linkTapPage"), linkTaps_->pageScript(),
                       /*subFrames=*/true, QWebEngineScript::DocumentCreation),
    };
    for (const QWebEngineScript& script : appScripts) {
      QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
    }
  }
  if (bridge_) bridge_->install(webView);
  webView->setProperty("webChannelWorld",
                       QVariant::fromValue(static_cast<uint>(QWebEngineScript::ApplicationWorld)));
  webView->setProperty("webChannel", QVariant::fromValue(static_cast<QObject*>(channel_.get())));
  // The first load starts after the view is made, from the event loop.
  QTimer::singleShot(0, this, [this] { load(); });
}

void PlatformWebViewController::pressBegun(const QString& press) {
  openings_.pressBegun(press);
  // The rep acts on the page: a page brought back before may be brought back again.
  bringBacks_ = 0;
}

void PlatformWebViewController::dismantle() {
  if (bridge_) bridge_->detach();
}

void PlatformWebViewController::setReloadToken(qint64 token) {
  if (token == lastReloadToken_) return;
  lastReloadToken_ = token;
  load();
}

void PlatformWebViewController::load() {
  setIsLoading(true);
  setLoadFailed(false);
  if (!options_.tokenProvider || !options_.executor) {
    sendStartRequest(std::nullopt);
    return;
  }
  spawnGuarded(options_.executor, this, options_.tokenProvider(),
               [this](std::optional<std::string> token) { sendStartRequest(token); });
}

void PlatformWebViewController::sendStartRequest(const std::optional<std::string>& token) {
  if (interceptor_) interceptor_->arm(options_.url, token);
  if (!view_) return;
  awaitAnswer(options_.url);
  view_->setProperty("url", options_.url);
}

void PlatformWebViewController::setLoadTimeout(std::chrono::milliseconds timeout) {
  loadTimeout_ = std::max(timeout, std::chrono::milliseconds(0));
  if (!loadTimer_->isActive()) return;
  const auto left = loadTimeout_ - std::chrono::milliseconds(loadClock_.elapsed());
  loadTimer_->start(std::max(left, std::chrono::milliseconds(0)));
}

void PlatformWebViewController::awaitAnswer(const QUrl& url) {
  answerAwaited_ = url.adjusted(QUrl::RemoveFragment);
  loadClock_.start();
  loadTimer_->start(loadTimeout_);
}

void PlatformWebViewController::answered() {
  answerAwaited_.clear();
  loadTimer_->stop();
}

void PlatformWebViewController::loadTimedOut() {
  // The engine sets no limit of its own: the request would wait for ever. Stopped, the load
  // reports its end, which changes nothing more.
  answerAwaited_.clear();
  if (view_) QMetaObject::invokeMethod(view_.data(), "stop");
  setIsLoading(false);
  setLoadFailed(true);
}

void PlatformWebViewController::decideNavigation(QWebEngineNavigationRequest* request) {
  if (request == nullptr) return;
  // Under the failure card the page is hidden: nothing it asks for goes anywhere.
  if (loadFailed_) {
    request->reject();
    return;
  }
  // A link activated in a frame still on its first, empty document (an about:blank frame the
  // page filled by script) leaves it as the engine's "other" navigation, not as a link's: in a
  // frame, that is taken for a link's navigation too. Either kind is the rep's only with its
  // report (see link_openings.h), which a page cannot make.
  const auto type = request->navigationType();
  const bool linkActivated =
      type == QWebEngineNavigationRequest::LinkClickedNavigation ||
      (type == QWebEngineNavigationRequest::OtherNavigation && !request->isMainFrame());
  switch (ui::decideNavigation(request->url(), options_.url, linkActivated)) {
    case NavigationDecision::allow:
      request->accept();
      if (request->isMainFrame()) {
        // The request of the top frame goes out now (each hop of a redirect is asked for again):
        // it waits for its answer from here.
        awaitAnswer(request->url());
        awaitedDocuments_.push_back(request->url().adjusted(QUrl::RemoveFragment));
        // Bounded: navigations that made no document (a download, one superseded) are forgotten.
        constexpr std::size_t kMostAwaited = 16;
        if (awaitedDocuments_.size() > kMostAwaited) awaitedDocuments_.erase(awaitedDocuments_.begin());
      }
      return;
    case NavigationDecision::openExternally:
      // A page's script navigates as a link does: it is the rep's only with its report.
      request->reject();
      openings_.linkNavigationRefused(request->url());
      return;
    case NavigationDecision::cancel:
      request->reject();
      return;
  }
}

void PlatformWebViewController::decideNewWindow(QWebEngineNewWindowRequest* request) {
  // Never a new window: the request is left unanswered, so none opens.
  if (request == nullptr || !request->isUserInitiated() || loadFailed_) return;
  if (ui::decideNavigation(request->requestedUrl(), options_.url, /*linkActivated=*/true) ==
      NavigationDecision::openExternally) {
    openings_.linkNavigationRefused(request->requestedUrl());
  }
}

void PlatformWebViewController::consoleMessage(const QString& message) {
  // The pages' console is theirs: nothing of it goes to the app's log.
  if (linkTaps_) linkTaps_->consoleMessage(message);
}

void PlatformWebViewController::clicked(const LinkClick& click) {
  // A hidden page under the failure card opens nothing.
  if (openings_.clicked(click) && !loadFailed_ && options_.urlOpener) {
    options_.urlOpener->open(addressToOpen(click.written));
  }
}

void PlatformWebViewController::documentMade(const QUrl& url) {
  // The page that had the rep's presses is gone: what it had not answered for, it never will.
  openings_.documentMade();
  // The view's first empty document and error pages are no page of the site.
  if (!isWebAddress(url)) return;
  const QUrl page = url.adjusted(QUrl::RemoveFragment);
  // The answer the top frame waited for has begun to arrive: the page is the rep's, whatever its
  // images and scripts do. This report is the sign: the engine makes a top document when its
  // navigation commits, as the answer begins to arrive (before the page's images are asked for),
  // and the link tap script reports it from the app's world as it is made, where a page's script
  // can neither forge nor delay it. (The view's load progress and address move before any answer
  // for a load the app starts, and its load events wait for every image.)
  if (!answerAwaited_.isEmpty() && page == answerAwaited_) answered();
  const auto awaited = std::find(awaitedDocuments_.begin(), awaitedDocuments_.end(), page);
  if (awaited != awaitedDocuments_.end()) {
    awaitedDocuments_.erase(awaited);
    return;
  }
  bringBack();
}

void PlatformWebViewController::bringBack() {
  // Under the failure card the page stays as it is until the rep retries.
  if (!view_ || loadFailed_) return;
  if (lastLoaded_.isEmpty() || bringBacks_ >= kMostBringBacks) {
    answered();
    setIsLoading(false);
    setLoadFailed(true);
    return;
  }
  ++bringBacks_;
  view_->setProperty("url", lastLoaded_);
}

void PlatformWebViewController::loadingChanged(const QWebEngineLoadingInfo& info) {
  // The view reports one load from when it begins loading until nothing of it loads any more,
  // however many navigations follow one another within it: once one ended, no request waits.
  if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) answered();
  // The engine committed (or tried) an address the app never decided on: the page comes back.
  if (!isWebAddress(info.url()) && info.status() != QWebEngineLoadingInfo::LoadStoppedStatus) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) bringBack();
    return;
  }
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      setIsLoading(false);
      if (ui::decideNavigation(info.url(), options_.url, false) == NavigationDecision::allow) {
        lastLoaded_ = info.url();
      }
      return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      setIsLoading(false);
      // An HTTP error status is still a page the platform answered with: it is shown, as any
      // other page. Only a load that brought no page fails.
      if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) setLoadFailed(true);
      return;
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      return;
  }
}

void PlatformWebViewController::setIsLoading(bool value) {
  if (isLoading_ == value) return;
  isLoading_ = value;
  emit isLoadingChanged();
}

void PlatformWebViewController::setLoadFailed(bool value) {
  if (loadFailed_ == value) return;
  loadFailed_ = value;
  emit loadFailedChanged();
}

}  // namespace dz::ui
