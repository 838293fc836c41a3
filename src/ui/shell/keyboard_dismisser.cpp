#include "ui/shell/keyboard_dismisser.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QTouchEvent>

namespace dz::ui {

namespace {

// A window's items include foreign ones built without run-time type information (Qt WebEngine's
// view delegate, a QQuickItem all the same): the undefined-behaviour sanitizer cannot read their
// dynamic type and reports every member call made on them. The two functions that look at any
// item of a window (never at one of ours alone) are exempt from that one check; every other
// check, and that check everywhere else, stays.
#if defined(__GNUC__)
#define DZ_ANY_WINDOW_ITEM __attribute__((no_sanitize("vptr")))
#else
#define DZ_ANY_WINDOW_ITEM
#endif

DZ_ANY_WINDOW_ITEM bool isTextItem(const QQuickItem* item) {
  // By the item's meta-object rather than QObject::inherits(), which is inline and so checked
  // wherever it is called.
  for (const QMetaObject* type = item->metaObject(); type != nullptr; type = type->superClass()) {
    if (qstrcmp(type->className(), "QQuickTextInput") == 0 ||
        qstrcmp(type->className(), "QQuickTextEdit") == 0) {
      return true;
    }
  }
  return false;
}

// Any visible text item under `scenePoint` in the tree of `item` (children may lie outside
// their parent's bounds, so every branch is searched).
DZ_ANY_WINDOW_ITEM bool textItemAt(const QQuickItem* item, QPointF scenePoint) {
  if (!item->isVisible() || !item->isEnabled()) return false;
  if (isTextItem(item) && item->contains(item->mapFromScene(scenePoint))) return true;
  const auto children = item->childItems();
  for (const QQuickItem* child : children) {
    if (textItemAt(child, scenePoint)) return true;
  }
  return false;
}

constexpr const char* kWindowProperty = "dzKeyboardDismisser";

}  // namespace

KeyboardDismisser::KeyboardDismisser(QQuickWindow* window) : QObject(window), window_(window) {
  window->installEventFilter(this);
}

KeyboardDismisser* KeyboardDismisser::installOn(QQuickWindow* window) {
  if (window == nullptr) return nullptr;
  if (auto* existing = window->property(kWindowProperty).value<KeyboardDismisser*>()) {
    return existing;
  }
  auto* dismisser = new KeyboardDismisser(window);  // owned by the window
  window->setProperty(kWindowProperty, QVariant::fromValue(dismisser));
  return dismisser;
}

void KeyboardDismisser::removeFrom(QQuickWindow* window) {
  if (window == nullptr) return;
  if (auto* existing = window->property(kWindowProperty).value<KeyboardDismisser*>()) {
    window->removeEventFilter(existing);
    window->setProperty(kWindowProperty, QVariant());
    delete existing;
  }
}

int KeyboardDismisser::countOn(const QQuickWindow* window) {
  if (window == nullptr) return 0;
  int count = 0;
  for (const QObject* child : window->children()) {
    if (qobject_cast<const KeyboardDismisser*>(child) != nullptr) ++count;
  }
  return count;
}

bool KeyboardDismisser::pressKeepsEditing(QQuickWindow* window, QPointF scenePoint) {
  return window != nullptr && textItemAt(window->contentItem(), scenePoint);
}

bool KeyboardDismisser::eventFilter(QObject* watched, QEvent* event) {
  std::optional<QPointF> press;
  if (event->type() == QEvent::MouseButtonPress) {
    press = static_cast<QMouseEvent*>(event)->scenePosition();
  } else if (event->type() == QEvent::TouchBegin) {
    const auto* touch = static_cast<QTouchEvent*>(event);
    if (!touch->points().isEmpty()) press = touch->points().first().scenePosition();
  }
  if (!press) return false;
  // The window itself, and whole: a window being destroyed still sends events (its hiding)
  // after it has stopped being a QQuickWindow, and is not to be used as one then.
  auto* window = qobject_cast<QQuickWindow*>(watched);
  if (window == nullptr || window != window_) return false;
  if (!pressKeepsEditing(window, *press)) endEditing();
  return false;  // the press goes on to the control under it
}

void KeyboardDismisser::endEditing() {
  QQuickItem* focused = window_->activeFocusItem();
  if (focused == nullptr || !isTextItem(focused)) return;
  QGuiApplication::inputMethod()->commit();
  focused->setFocus(false);
  // Focus leaves the field for the window's content, so typing no longer reaches the field.
  window_->contentItem()->forceActiveFocus();
  QGuiApplication::inputMethod()->hide();
}

KeyboardDismissInstaller::KeyboardDismissInstaller(QQuickItem* parent) : QQuickItem(parent) {
  setEnabled(false);  // never takes a press itself
}

KeyboardDismissInstaller::~KeyboardDismissInstaller() {
  if (installedWindow_) KeyboardDismisser::removeFrom(installedWindow_);
}

void KeyboardDismissInstaller::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  // Leaving its window, the dismisser goes at once, while the window is whole: a window being
  // destroyed unparents its items first, then stops being a QQuickWindow.
  if (installedWindow_ && data.window != installedWindow_) {
    KeyboardDismisser::removeFrom(installedWindow_);
    installedWindow_ = nullptr;
  }
  if (data.window == nullptr) return;
  // Installed later from the event loop, once the item sits in its window.
  QPointer<KeyboardDismissInstaller> self(this);
  QPointer<QQuickWindow> window(data.window);
  QMetaObject::invokeMethod(
      this, [self, window] { if (self) self->installOn(window); }, Qt::QueuedConnection);
}

void KeyboardDismissInstaller::installOn(QQuickWindow* window) {
  if (window == nullptr || window == installedWindow_) return;
  if (installedWindow_) KeyboardDismisser::removeFrom(installedWindow_);
  installedWindow_ = window;
  KeyboardDismisser::installOn(window);
}

}  // namespace dz::ui
