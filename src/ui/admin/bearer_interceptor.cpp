/*
 * Keeps one Authorization value for one address; arm and interceptRequest share both under a
 * mutex, so a request sees the pair from a single arm.
 */
#include "ui/admin/bearer_interceptor.h"

#include <QWebEngineUrlRequestInfo>

namespace dz::ui {

void BearerInterceptor::arm(const QUrl& url, const std::optional<std::string>& token) {
  std::lock_guard lock(mutex_);
  url_ = url;
  if (token) {
    authorization_ = QByteArrayLiteral("Bearer ") + QByteArray::fromStdString(*token);
  } else {
    authorization_.reset();
  }
}

void BearerInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  std::lock_guard lock(mutex_);
  if (!authorization_ || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
      info.requestUrl() != url_) {
    return;
  }
  info.setHttpHeader(QByteArrayLiteral("Authorization"), *authorization_);
  // Spent on the first match, so a reload of the same address goes without it.
  authorization_.reset();
}

}  // namespace dz::ui
