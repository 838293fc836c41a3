#include "platform/qt/desktop_url_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

namespace dz::platform {

namespace {

// A web address that QUrl holds only by changing it: a "%" that starts no escape ("/a%zz"), which
// browsers keep as it stands but QUrl rewrites as "%25" (another resource) or refuses. Anything
// else QUrl refuses stays refused: a scheme other than http(s), no host, or a character no
// address holds (a space, a control, a non-ASCII letter: the web engine escapes those itself).
bool isWebAddressWithStrayPercent(const std::string& url) {
  for (const char c : url) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  const QUrl tolerant(QString::fromStdString(url), QUrl::TolerantMode);
  const QString scheme = tolerant.scheme();
  return tolerant.isValid() && !tolerant.host().isEmpty() &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
         url.find('%') != std::string::npos;
}

}  // namespace

bool DesktopUrlOpener::open(const std::string& url) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  if (link.isValid()) return QDesktopServices::openUrl(link);
  if (!isWebAddressWithStrayPercent(url)) return false;
  // QDesktopServices takes only a QUrl, which cannot hold this address as it stands: the
  // desktop's launcher gets the text itself, as one argument (no shell reads it).
  const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  return !launcher.isEmpty() &&
         QProcess::startDetached(launcher, {QString::fromStdString(url)});
}

void DesktopUrlOpener::openChecked(const std::string& url, std::function<void(bool)> done) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!link.isValid() || !link.isLocalFile() || launcher.isEmpty()) {
    done(open(url));
    return;
  }
  // The launcher answers 0 once an app took the file, and another status when it found none
  // ("no method available", 3) or could not start it. It lives with the application, so that
  // it is not stopped when the caller goes while it runs.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(launcher);
  process->setArguments({link.toLocalFile()});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
  const auto finish = [process, report](bool opened) {
    if (!*report) return;
    const auto callback = std::exchange(*report, {});
    process->deleteLater();
    callback(opened);
  };
  QObject::connect(process, &QProcess::finished, process,
                   [finish](int exitCode, QProcess::ExitStatus status) {
                     finish(status == QProcess::NormalExit && exitCode == 0);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
    // A launcher that crashed reports through finished() as well.
    if (error == QProcess::FailedToStart) finish(false);
  });
  process->start();
}

}  // namespace dz::platform
