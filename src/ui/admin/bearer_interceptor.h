#pragma once
// BearerInterceptor: puts "Authorization: Bearer <token>" on exactly one request, the next
// main-frame request for the address it was armed with, so that the platform signs the web view
// in once; every later request (the redirect it answers with, the page's resources, links) goes
// without it. Installed on one web view's profile and owned by that profile.
#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <mutex>
#include <optional>
#include <string>

namespace dz::ui {

class BearerInterceptor : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  explicit BearerInterceptor(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}

  // The next main-frame request for `url` carries `token` (nothing when nullopt: the request
  // then goes without the header). Replaces what an earlier arm left unused.
  void arm(const QUrl& url, const std::optional<std::string>& token);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  std::mutex mutex_;
  QUrl url_;                              // under mutex_
  std::optional<QByteArray> authorization_;  // under mutex_
};

}  // namespace dz::ui
