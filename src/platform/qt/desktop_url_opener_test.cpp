#include "platform/qt/desktop_url_opener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

#include "testing/wait_limit.h"

namespace dz::platform {
namespace {

using namespace std::chrono_literals;

// Puts a directory holding a stand-in for the desktop's launcher (xdg-open) first on PATH while
// it exists; the stand-in notes the file it was asked for and exits with `status`.
class LauncherOnPath {
 public:
  LauncherOnPath(int status, const char* message) : oldPath_(qgetenv("PATH")) {
    QFile script(directory_.filePath(QStringLiteral("xdg-open")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\necho '%2' >&2\nexit %3\n")
                     .arg(askedFile(), QString::fromUtf8(message))
                     .arg(status)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ExeOwner);
    qputenv("PATH", directory_.path().toUtf8() + ':' + oldPath_);
  }
  ~LauncherOnPath() { qputenv("PATH", oldPath_); }
  LauncherOnPath(const LauncherOnPath&) = delete;
  LauncherOnPath& operator=(const LauncherOnPath&) = delete;

  // The file the launcher was asked to open; empty when it never ran.
  QString asked() const {
    QFile file(askedFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  QString askedFile() const { return directory_.filePath(QStringLiteral("asked")); }

  QTemporaryDir directory_;
  QByteArray oldPath_;
};

// A file handed to the desktop counts as opened only when the launcher found an app for it: a
// launcher that runs but has none ("no method available", status 3) is a failure.
TEST(OpenFileWithoutViewer, AFileCountsAsOpenedOnlyWhenTheLauncherFoundAnApp) {
  int argc = 1;
  char name[] = "desktop_url_opener_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QTemporaryDir files;
  const QString pdf = files.filePath(QStringLiteral("إيصال 1.pdf"));
  {
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  struct Case {
    const char* name;
    int status;
    const char* message;
    bool opened;
  };
  const Case cases[] = {
      {"no viewer", 3, "xdg-open: no method available for opening the file", false},
      {"the launcher failed otherwise", 4, "xdg-open: the application failed", false},
      {"a viewer took it", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherOnPath launcher(c.status, c.message);
    DesktopUrlOpener opener;
    std::optional<bool> answer;
    QEventLoop loop;
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);  // fails rather than hangs
    opener.openChecked(QUrl::fromLocalFile(pdf).toString(QUrl::FullyEncoded).toStdString(),
                       [&](bool opened) {
      EXPECT_FALSE(answer.has_value()) << "answered twice";
      answer = opened;
      loop.quit();
    });
    if (!answer) loop.exec();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.opened);
    EXPECT_EQ(launcher.asked(), pdf);
  }
}

// A web address opens as the page wrote it, a "%" that starts no escape included ("/a%zz" is
// not "/a%25zz", another resource); what is no web address stays refused.
TEST(OpenWebAddress, AStrayPercentReachesTheLauncherAsItStands) {
  int argc = 1;
  char name[] = "desktop_url_opener_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.test/a%zz", true},
      {"http://example.test/a%2?q=%zz#%", true},
      {"https://example.test/a b%zz", false},  // a space: no address the engine writes
      {"ftp://example.test/a%zz", false},
      {"https:///a%zz", false},                 // no host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    LauncherOnPath launcher(0, "");
    DesktopUrlOpener opener;
    EXPECT_EQ(opener.open(c.url), c.opened);
    if (!c.opened) continue;
    // The launcher runs on its own: wait for it to note what it was asked.
    QEventLoop loop;
    const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (launcher.asked().isEmpty() && std::chrono::steady_clock::now() < deadline) {
      QTimer::singleShot(20ms, &loop, &QEventLoop::quit);
      loop.exec();
    }
    EXPECT_EQ(launcher.asked().toStdString(), c.url);
  }
}

}  // namespace
}  // namespace dz::platform
