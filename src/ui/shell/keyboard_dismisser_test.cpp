// The window's keyboard dismisser: a press outside a text field ends editing and still reaches
// the control under it; a press in a field keeps editing; one dismisser per window however
// often the root is updated or moved.
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

#include "ui/shell/keyboard_dismisser.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

class WindowDismisser : public ::testing::Test {
 protected:
  void SetUp() override {
    const QByteArray qml =
        "import QtQuick\nimport QtQuick.Controls\nimport Dz.Shell\n"
        "Item {\n"
        "  property int presses: 0\n"
        "  KeyboardDismissInstaller {}\n"
        "  TextField { objectName: 'field'; x: 10; y: 10; width: 200; height: 40 }\n"
        "  TextArea { objectName: 'area'; x: 10; y: 60; width: 200; height: 80 }\n"
        "  Button { objectName: 'button'; x: 10; y: 160; width: 120; height: 40; text: 'ok'\n"
        "           onClicked: parent.presses++ }\n"
        "}\n";
    path_ = QDir::temp().filePath(QStringLiteral("dismisser_%1.qml").arg(QCoreApplication::applicationPid()));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qml);
    file.close();
    testing::ScreenOptions options;
    options.source = QUrl::fromLocalFile(path_);
    options.size = {300, 240};
    options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    window_ = std::make_unique<testing::ScreenWindow>(std::move(options));
    ASSERT_TRUE(window_->loaded());
    window_->pump();
  }
  void TearDown() override {
    window_.reset();
    QFile::remove(path_);
  }

  bool editing(const char* name) { return window_->find(QString::fromLatin1(name))->hasActiveFocus(); }

  QString path_;
  std::unique_ptr<testing::ScreenWindow> window_;
};

TEST_F(WindowDismisser, APressInAFieldKeepsEditingAndAButtonEndsItAndStillPresses) {
  auto& w = *window_;
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 1);
  w.click(QStringLiteral("field"));
  ASSERT_TRUE(editing("field"));
  w.click(QStringLiteral("field"));  // a second press inside the field
  EXPECT_TRUE(editing("field"));

  w.click(QStringLiteral("button"));
  EXPECT_FALSE(editing("field"));
  EXPECT_EQ(w.root()->property("presses").toInt(), 1);

  // From one field to the other: editing moves, it does not end.
  w.click(QStringLiteral("area"));
  EXPECT_TRUE(editing("area"));
  w.click(w.root(), QPointF(280, 220));  // empty space
  EXPECT_FALSE(editing("area"));
}

TEST_F(WindowDismisser, OneDismisserPerWindowWhateverTheUpdates) {
  auto& w = *window_;
  for (int i = 0; i < 20; ++i) KeyboardDismisser::installOn(&w.window());
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 1);

  // The installer moved into another window follows it and leaves the first one clean.
  auto* installer = w.root()->findChild<KeyboardDismissInstaller*>();
  ASSERT_NE(installer, nullptr);
  QQuickWindow other;
  other.resize(100, 100);
  installer->setParentItem(other.contentItem());
  w.pump();
  EXPECT_EQ(KeyboardDismisser::countOn(&other), 1);
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 0);
  installer->setParentItem(w.root());
  w.pump();
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 1);
  EXPECT_EQ(KeyboardDismisser::countOn(&other), 0);
}

TEST_F(WindowDismisser, TheDismisserLeavesWithTheInstallerAndAWindowGoesCleanlyWithIt) {
  auto& w = *window_;
  auto* installer = w.root()->findChild<KeyboardDismissInstaller*>();
  ASSERT_NE(installer, nullptr);
  // Taken out of the window: the window keeps no dismisser, at once and after the event loop.
  installer->setParentItem(nullptr);
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 0);
  w.pump();
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 0);
  installer->setParentItem(w.root());
  w.pump();
  EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 1);

  // A window destroyed with its items in it, or with a dismisser installed directly, goes
  // cleanly: its last events (its hiding) find no half-destroyed window to read.
  for (const bool withInstaller : {true, false}) {
    SCOPED_TRACE(withInstaller ? "through the installer" : "installed directly");
    auto other = std::make_unique<QQuickWindow>();
    other->resize(100, 100);
    other->show();
    if (withInstaller) {
      installer->setParentItem(other->contentItem());
      w.pump();
    } else {
      KeyboardDismisser::installOn(other.get());
    }
    ASSERT_EQ(KeyboardDismisser::countOn(other.get()), 1);
    other.reset();
    w.pump();
    if (withInstaller) {
      installer->setParentItem(w.root());
      w.pump();
      EXPECT_EQ(KeyboardDismisser::countOn(&w.window()), 1);
    }
  }
}

}  // namespace
}  // namespace dz::ui
