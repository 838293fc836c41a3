#pragma once
// Ends text editing when the user presses anywhere outside a text field, the way a phone drops
// its keyboard on a tap elsewhere. One KeyboardDismisser watches one window; the press still
// reaches the control under it (a tap on a button both ends editing and presses the button). A
// press inside a single-line or multi-line text field, or on anything inside one, keeps editing.
//
// KeyboardDismissInstaller is the QML item the root view places once behind its content: it
// installs the dismisser on whatever window it is in, moves it when the window changes and
// removes it as soon as the item leaves its window or goes. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class KeyboardDismisser : public QObject {
  Q_OBJECT

 public:
  // The dismisser of `window`, made and installed on the first call; later calls return the
  // same one, so a window never has two.
  static KeyboardDismisser* installOn(QQuickWindow* window);
  // Removes the dismisser of `window`, if any.
  static void removeFrom(QQuickWindow* window);
  // The number of dismissers installed on `window` (0 or 1), for tests.
  static int countOn(const QQuickWindow* window);

  // True when `scenePoint` lies on a text input or text edit of `window` (or on an item inside
  // one).
  static bool pressKeepsEditing(QQuickWindow* window, QPointF scenePoint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyboardDismisser(QQuickWindow* window);
  void endEditing();

  QPointer<QQuickWindow> window_;
};

class KeyboardDismissInstaller : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit KeyboardDismissInstaller(QQuickItem* parent = nullptr);
  ~KeyboardDismissInstaller() override;

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void installOn(QQuickWindow* window);
  QPointer<QQuickWindow> installedWindow_;
};

}  // namespace dz::ui
