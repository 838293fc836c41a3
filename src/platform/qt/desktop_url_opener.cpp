#include "platform/qt/desktop_url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace dz::platform {

bool DesktopUrlOpener::open(const std::string& url) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  if (!link.isValid()) return false;
  return QDesktopServices::openUrl(link);
}

}  // namespace dz::platform
