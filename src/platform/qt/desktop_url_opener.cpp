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

bool DesktopUrlOpener::open(const std::string& url) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  if (!link.isValid()) return false;
  return QDesktopServices::openUrl(link);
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
