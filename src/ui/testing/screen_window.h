#pragma once
// ScreenWindow: one screen's real QML in an offscreen window, for tests that use it as a person
// would. It loads the QML with its initial properties (a screen's `context`, or a view-model),
// finds items by objectName, clicks and types with QTest, waits for a condition with a bound
// (pumping the Qt event loop and, when given, the app state's executor), and collects every QML
// warning. Needs the test program's QGuiApplication (ui/testing/gui_test_main.h). Not
// thread-safe; GUI thread only.
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <string_view>

#include "testing/wait_limit.h"

namespace dz::ui::testing {

struct ScreenOptions {
  QUrl source;                  // the screen's QML
  QVariantMap initialProperties;
  QSize size{1024, 768};
  Qt::LayoutDirection direction = Qt::RightToLeft;
  // Prepares the engine (the screen family's prepare*Engine); the kit's alone by default.
  std::function<void(QQmlEngine&)> prepareEngine;
  // Runs between event-loop turns while waiting (the harness's poll()).
  std::function<void()> pump;
};

// The first visible item named `name`, in the order the items stand, whose box lies wholly in
// `window` (a list keeps spare rows out of view); null when there is none.
QQuickItem* shownItem(QQuickWindow& window, const QString& name);

// `item` is visible and drawn at full opacity: neither it nor any item above it is fading (a
// dialog's card sits in an opaque layer under the scrim whose opacity is the fade).
bool atFullOpacity(const QQuickItem* item);

class ScreenWindow {
 public:
  explicit ScreenWindow(ScreenOptions options);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // False (with the errors in warnings()) when the QML could not be created.
  bool loaded() const { return root_ != nullptr; }
  QQuickItem* root() const { return root_; }
  QQuickWindow& window() { return *window_; }
  QQmlEngine& engine() { return *engine_; }

  // The visible item with that objectName, else any item with it; null (and a test failure
  // when `required`) when there is none. Popups' content and the delegates of views and
  // repeaters (visual children without a QObject parent) are searched too.
  QQuickItem* find(const QString& objectName, bool required = true) const;
  // Clicks the middle of the item (or `offset` from its top-left corner), holding `modifiers`,
  // then pumps. By name: false (and a test failure) when there is no such item.
  bool click(const QString& objectName);
  void click(QQuickItem* item, std::optional<QPointF> offset = std::nullopt,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Presses and lets go of `key` (carrying `text`, as a keyboard does for Tab "\t" or Return
  // "\r") over the window, delivered to whatever has the focus, then pumps. Unlike QTest's key
  // clicks it never takes the application for a widgets one.
  void pressKey(Qt::Key key, const QString& text = QString());
  // Gives the item focus and types `text` as key presses, then pumps.
  void type(const QString& objectName, const QString& text);
  // The same into a kit text field, whose keys go to the text input it keeps inside
  // (UIKitTextField's `input`, FramedTextField's `field` and its `input`); a test failure when
  // the field or its input is missing.
  void typeIntoField(const QString& fieldName, const QString& text);
  void typeIntoField(QQuickItem* field, const QString& text);
  void resize(QSize size);

  // The item's text property (Text, TextField ...), or "" when it has none.
  QString textOf(const QString& objectName) const;
  // Where the item lies in the window.
  QRectF geometryOf(const QString& objectName) const;

  // Scrolls the vertical Flickables around the item (a list, a scrolling footer) so that it
  // shows, as the rep's swipe would before a tap; nothing happens for an item that shows already.
  void reveal(const QString& objectName);

  // Runs the event loop and the pump once.
  void pump();
  // Pumps until `done()` holds; after the tests' wait limit (testing/wait_limit.h) fails the
  // test at the calling line, naming `what`, and returns false. A named `limit` only lengthens
  // the wait (stretchedWaitLimit).
  bool waitFor(const std::function<bool()>& done, std::string_view what = {},
               std::source_location where = std::source_location::current());
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::source_location where = std::source_location::current());

  QImage grab();
  // Every warning or error Qt or QML reported since the window was made.
  QStringList warnings() const;

 private:
  // Focuses `item` and types `text` as key presses, then pumps.
  void typeInto(QQuickItem* item, const QString& text);

  ScreenOptions options_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  std::unique_ptr<QQuickItem> mirror_;  // mirrors the screen's layouts right to left
  std::unique_ptr<QObject> rootObject_;
  QPointer<QQuickItem> root_;
  Qt::LayoutDirection previousDirection_;
  struct Warnings;
  std::unique_ptr<Warnings> warnings_;
};

}  // namespace dz::ui::testing
