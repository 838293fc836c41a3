#include "ui/admin/link_tap_bridge.h"

#include <QFile>

namespace dz::ui {

QString LinkTapBridge::pageScript() {
  QFile file(QStringLiteral(":/dz/admin/link_tap_page.js"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void LinkTapBridge::linkClicked(const QString& href) {
  const QUrl url(href, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || !handler_) return;
  handler_(url);
}

}  // namespace dz::ui
