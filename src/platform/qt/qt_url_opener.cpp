/*
 * Passes a URL to the desktop; strict parsing rejects malformed text instead of repairing it.
 */
#include "platform/qt/qt_url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace dz::platform::qt {

void QtUrlOpener::open(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace dz::platform::qt
