#pragma once
// For view tests: an exposed offscreen window whose root mirrors layouts right to left (or
// not) and passes that on to everything inside it, as the app's root does. It holds the QML
// body under test; items are found by objectName and measured in window coordinates. Needs the
// GUI test environment (ui/kit/gui_test_environment.h); GUI thread only.
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>
#include <string_view>

#include "testing/wait_limit.h"

namespace dz::ui::testing {

class KitWindow {
 public:
  // `body`: QML object declarations placed inside the root (which imports QtQuick and Dz.Kit
  // and fills the window).
  KitWindow(QQmlEngine& engine, const QByteArray& body, Qt::LayoutDirection direction,
            QSize size = {400, 300})
      : previousDirection_(QGuiApplication::layoutDirection()) {
    QGuiApplication::setLayoutDirection(direction);
    const bool rtl = direction == Qt::RightToLeft;
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\nimport Dz.Kit\nItem {\n"
                                 "  LayoutMirroring.enabled: ") +
                          (rtl ? "true" : "false") +
                          "\n  LayoutMirroring.childrenInherit: true\n" + body + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test/KitWindow.qml")));
    root_.reset(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_NE(root_, nullptr) << component.errorString().toStdString();
    window.resize(size);
    if (root_) {
      root_->setParentItem(window.contentItem());
      root_->setSize(size);
    }
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
  }
  ~KitWindow() {
    if (root_) root_->setParentItem(nullptr);
    root_.reset();
    QGuiApplication::setLayoutDirection(previousDirection_);
  }
  KitWindow(const KitWindow&) = delete;
  KitWindow& operator=(const KitWindow&) = delete;

  bool ok() const { return root_ != nullptr; }
  QQuickItem* root() const { return root_.get(); }

  // The item named `name` (objectName) anywhere in the window, popups parented to the window
  // and repeated delegates included; fails the test when there is none.
  QQuickItem* item(const char* name) const {
    QQuickItem* found = find(window.contentItem(), QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << "no item named " << name;
    return found;
  }
  // Whether an item of that name exists now (created content comes and goes).
  bool has(const char* name) const {
    return find(window.contentItem(), QString::fromUtf8(name)) != nullptr;
  }

  // Where `item` lies in the window.
  static QRectF rect(const QQuickItem* item) {
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
  }
  // Where the text of a Text item is drawn (its alignment applied), in the window.
  static QRectF inkRect(const QQuickItem* text) {
    return text ? text->mapRectToScene(text->boundingRect()) : QRectF();
  }

  // Runs pending layout (positioners, layouts, polish) by drawing one frame.
  void settle() { window.grabWindow(); }

  void click(QPointF at) {
    QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
    settle();
  }

  // Processes events (animations, deferred deletes) until `done`; after the tests' limit of real
  // time fails the test at the calling line, naming `what`, and returns false.
  static bool waitFor(const std::function<bool()>& done, std::string_view what = {},
                      std::source_location where = std::source_location::current()) {
    return dz::testing::pollUntil(
        done,
        [] {
          QCoreApplication::processEvents(QEventLoop::AllEvents);
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        what, dz::testing::waitLimit(), where);
  }

  QQuickWindow window;

 private:
  static QQuickItem* find(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }

  Qt::LayoutDirection previousDirection_;
  std::unique_ptr<QQuickItem> root_;
};

}  // namespace dz::ui::testing
