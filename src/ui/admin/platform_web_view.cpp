#include "ui/admin/platform_web_view.h"

#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>

#include <utility>

#include "platform/url_opener.h"
#include "ui/admin/bearer_interceptor.h"
#include "ui/admin/document_scan_bridge.h"
#include "ui/admin/navigation_policy.h"
#include "ui/bridge/guarded_task.h"

namespace dz::ui {

PlatformWebViewController::PlatformWebViewController(QObject* parent) : QObject(parent) {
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
  if (options_.enableDocumentScan) {
    bridge_ = std::make_unique<DocumentScanBridge>(options_.documentCamera);
    channel_ = std::make_unique<QQmlWebChannel>();
    channel_->registerObject(QString::fromLatin1(DocumentScanBridge::kChannelName), bridge_.get());
  }
}

void PlatformWebViewController::attachView(QObject* webView) {
  if (!configured_ || !view_.isNull() || webView == nullptr) return;
  view_ = webView;
  if (bridge_) {
    bridge_->install(webView);
    webView->setProperty("webChannel", QVariant::fromValue(static_cast<QObject*>(channel_.get())));
  }
  // The first load starts after the view is made, from the event loop.
  QTimer::singleShot(0, this, [this] { load(); });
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
    if (interceptor_) interceptor_->arm(options_.url, std::nullopt);
    if (view_) view_->setProperty("url", options_.url);
    return;
  }
  spawnGuarded(options_.executor, this, options_.tokenProvider(),
               [this](std::optional<std::string> token) {
                 if (interceptor_) interceptor_->arm(options_.url, token);
                 if (view_) view_->setProperty("url", options_.url);
               });
}

void PlatformWebViewController::decideNavigation(QWebEngineNavigationRequest* request) {
  if (request == nullptr) return;
  const bool tapped =
      request->navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation;
  switch (ui::decideNavigation(request->url(), options_.url, tapped)) {
    case NavigationDecision::allow:
      request->accept();
      return;
    case NavigationDecision::openExternally: {
      request->reject();
      const std::string url = request->url().toString(QUrl::FullyEncoded).toStdString();
      QPointer<PlatformWebViewController> guard(this);
      QTimer::singleShot(0, this, [guard, url] {
        if (guard && guard->options_.urlOpener) guard->options_.urlOpener->open(url);
      });
      return;
    }
    case NavigationDecision::cancel:
      request->reject();
      return;
  }
}

void PlatformWebViewController::loadingChanged(const QWebEngineLoadingInfo& info) {
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      setIsLoading(false);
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
