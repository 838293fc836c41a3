/*
 * Loads one screen's QML into a window of its own and drives it with mouse and key events. The
 * constructor builds a chain of engine, window, mirroring item and screen root, and a root that
 * fails to load leaves `root_` null, which the other methods check for. Lookups by name go through
 * `find`, and input and scrolling end in `pump`, so bindings and app state have had a turn before
 * the caller looks again. The waits repeat that same `pump` until their condition holds. Two free
 * functions at the end answer whether an item is really on view or still fading.
 */
#include "ui/testing/screen_window.h"

#include <algorithm>
#include <vector>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QKeyEvent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <thread>

#include <gtest/gtest.h>

#include "ui/kit/kit_resources.h"
#include "ui/testing/warnings/qt_warning_collector.h"

namespace dz::ui::testing {

// Collects what Qt reports, from any thread, while the window lives.
struct ScreenWindow::Warnings {
  QtWarningCollector collector;
};

// The collector is made in the initializer list, before the engine exists, so warnings raised
// while the engine is prepared and the QML loads are already caught.
ScreenWindow::ScreenWindow(ScreenOptions options)
    : options_(std::move(options)),
      previousDirection_(QGuiApplication::layoutDirection()),
      warnings_(std::make_unique<Warnings>()) {
  // The layout direction belongs to the whole application, not to this window, so it is set before
  // any QML is created and the destructor puts the earlier value back for the next test.
  QGuiApplication::setLayoutDirection(options_.direction);
  engine_ = std::make_unique<QQmlEngine>();
  if (options_.prepareEngine) {
    // A given prepareEngine replaces the kit's preparation rather than adding to it, and it has to
    // run before the screen's component is loaded from this engine.
    options_.prepareEngine(*engine_);
  } else {
    prepareKitEngine(*engine_);
  }
  window_ = std::make_unique<QQuickWindow>();
  window_->resize(options_.size);
  // The screen lies in an item that mirrors its layouts in the window's direction, as the app's
  // root view does for the screens it shows.
  QQmlComponent mirror(engine_.get());
  mirror.setData(QByteArrayLiteral("import QtQuick\nItem {\n  LayoutMirroring.enabled: ") +
                     (options_.direction == Qt::RightToLeft ? "true" : "false") +
                     QByteArrayLiteral("\n  LayoutMirroring.childrenInherit: true\n}\n"),
                 QUrl(QStringLiteral("qrc:/testing/ScreenMirror.qml")));
  mirror_.reset(qobject_cast<QQuickItem*>(mirror.create()));
  if (mirror_ != nullptr) {
    mirror_->setParentItem(window_->contentItem());
    mirror_->setSize(options_.size);
  }
  QQmlComponent component(engine_.get(), options_.source);
  // Qt 6.4 crashes when asked to create a component that failed to load: report it instead.
  if (!component.isError()) {
    rootObject_.reset(component.createWithInitialProperties(options_.initialProperties));
  }
  // `rootObject_` owns what was created and `root_` only watches it. The cast is also null for QML
  // whose root is not an Item, so that case is reported as a failed load too.
  root_ = qobject_cast<QQuickItem*>(rootObject_.get());
  if (root_ == nullptr) {
    // A component keeps its load errors to itself instead of sending them through Qt's message
    // handler, so they are added to the collector by hand for warnings() to show them.
    for (const QQmlError& error : component.errors()) warnings_->collector.add(error.toString());
    ADD_FAILURE() << "cannot load " << options_.source.toString().toStdString() << ": "
                  << component.errorString().toStdString();
    return;
  }
  root_->setParentItem(mirror_ != nullptr ? mirror_.get() : window_->contentItem());
  root_->setSize(options_.size);
  window_->show();
  pump();
}

ScreenWindow::~ScreenWindow() {
  // Items leave their visual parent before they are deleted, the screen before the mirror that
  // holds it. The engine goes last because the objects it created may still use it while they are
  // destroyed.
  if (root_) root_->setParentItem(nullptr);
  rootObject_.reset();
  if (mirror_) mirror_->setParentItem(nullptr);
  mirror_.reset();
  window_.reset();
  engine_.reset();
  QGuiApplication::setLayoutDirection(previousDirection_);
}

// Runs three searches, from the root's QObject children to the whole item tree. The first visible
// match ends the search; the first hidden one is kept in `any` as the fallback. A root that bears
// the name itself is returned even when hidden.
QQuickItem* ScreenWindow::find(const QString& objectName, bool required) const {
  QQuickItem* any = nullptr;
  if (root_ != nullptr) {
    if (root_->objectName() == objectName) return root_;
    for (QQuickItem* item : root_->findChildren<QQuickItem*>(objectName)) {
      if (item->isVisible()) return item;
      if (any == nullptr) any = item;
    }
    // Popups and drawers live under the window's overlay, outside the root's children.
    for (QQuickItem* item : window_->contentItem()->findChildren<QQuickItem*>(objectName)) {
      if (item->isVisible()) return item;
      if (any == nullptr) any = item;
    }
    // Delegates of views are visual children only (no QObject parent): walk the item tree.
    std::vector<QQuickItem*> pending{window_->contentItem()};
    // The last child added is taken first, so among several visible delegates of one name the
    // later sibling wins. Use shownItem where the first in order matters.
    while (!pending.empty()) {
      QQuickItem* item = pending.back();
      pending.pop_back();
      if (item->objectName() == objectName) {
        if (item->isVisible()) return item;
        if (any == nullptr) any = item;
      }
      const auto children = item->childItems();
      pending.insert(pending.end(), children.begin(), children.end());
    }
  }
  if (any == nullptr && required) {
    ADD_FAILURE() << "no item named " << objectName.toStdString();
  }
  return any;
}

bool ScreenWindow::click(const QString& objectName) {
  QQuickItem* item = find(objectName);
  if (item == nullptr) return false;
  click(item);
  return true;
}

// `item` must not be null. The point is mapped to the scene because the mouse event is sent to the
// window, so whatever lies on top at that point receives the click.
void ScreenWindow::click(QQuickItem* item, std::optional<QPointF> offset,
                         Qt::KeyboardModifiers modifiers) {
  // A person taps what a frame shows: a layout still pending (a menu's rows just created all lie
  // at its top until their column places them) is done before the point is read.
  QQuickTest::qWaitForPolish(window_.get(), 1000);
  const QPointF local = offset.value_or(QPointF(item->width() / 2, item->height() / 2));
  const QPoint point = item->mapToScene(local).toPoint();
  QTest::mouseClick(window_.get(), Qt::LeftButton, modifiers, point);
  pump();
}

void ScreenWindow::type(const QString& objectName, const QString& text) {
  if (QQuickItem* item = find(objectName)) typeInto(item, text);
}

void ScreenWindow::typeIntoField(const QString& fieldName, const QString& text) {
  if (QQuickItem* field = find(fieldName)) typeIntoField(field, text);
}

void ScreenWindow::typeIntoField(QQuickItem* field, const QString& text) {
  // A field without a `field` property gives a null pointer here and is then asked for `input`
  // directly.
  if (auto* inner = field->property("field").value<QQuickItem*>()) field = inner;
  auto* input = field->property("input").value<QQuickItem*>();
  if (input == nullptr) {
    ADD_FAILURE() << "no text input inside " << field->objectName().toStdString();
    return;
  }
  typeInto(input, text);
}

void ScreenWindow::typeInto(QQuickItem* item, const QString& text) {
  item->forceActiveFocus();
  pump();
  // One press and release per character, carrying the character as its text, as a keyboard
  // (or an input method, for Arabic) delivers it.
  for (const QChar ch : text) {
    // Qt's key codes for letters equal their upper-case ASCII values: 'a' (0x61) becomes 0x41,
    // Qt::Key_A. Characters from 0x80 up have only their text to go by.
    const int key = ch.unicode() < 0x80 ? int(QChar(ch).toUpper().unicode()) : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(window_.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(window_.get(), &release);
  }
  pump();
}

void ScreenWindow::pressKey(Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(window_.get(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(window_.get(), &release);
  pump();
}

// The mirror and the screen got fixed sizes in the constructor and do not follow the window, so
// each is resized here.
void ScreenWindow::resize(QSize size) {
  window_->resize(size);
  if (mirror_) mirror_->setSize(size);
  if (root_) root_->setSize(size);
  pump();
}

// A missing item also fails the test, since `find` is called with `required` on.
QString ScreenWindow::textOf(const QString& objectName) const {
  QQuickItem* item = find(objectName);
  return item == nullptr ? QString() : item->property("text").toString();
}

QRectF ScreenWindow::geometryOf(const QString& objectName) const {
  QQuickItem* item = find(objectName);
  if (item == nullptr) return {};
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void ScreenWindow::reveal(const QString& objectName) {
  QQuickItem* target = find(objectName);
  if (target == nullptr) return;
  for (QQuickItem* around = target->parentItem(); around != nullptr; around = around->parentItem()) {
    if (!around->inherits("QQuickFlickable")) continue;
    auto* content = around->property("contentItem").value<QQuickItem*>();
    if (content == nullptr) continue;
    const double top = target->mapToItem(content, QPointF(0, 0)).y();
    const double bottom = top + target->height();
    const double shownTop = around->property("contentY").toDouble();
    if (top >= shownTop && bottom <= shownTop + around->height()) continue;
    // The furthest the content can scroll, held at 0 when it is shorter than the view so that the
    // clamp's bounds stay in order. With content 2000 high in a view of 500 it is 1500: an item at
    // 600 scrolls to 592, leaving 8 above it, and one at 1900 stops at 1500.
    const double end =
        std::max(0.0, around->property("contentHeight").toDouble() - around->height());
    around->setProperty("contentY", std::clamp(top - 8, 0.0, end));
  }
  pump();
}

// Events run on both sides of the app's pump: the first turn delivers input that may queue work
// for it, the second delivers what that work posted.
void ScreenWindow::pump() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (options_.pump) options_.pump();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ScreenWindow::waitFor(const std::function<bool()>& done, std::string_view what,
                           std::source_location where) {
  return dz::testing::pollUntil(done, [this] { pump(); }, what, dz::testing::waitLimit(), where);
}

bool ScreenWindow::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
                           std::source_location where) {
  return dz::testing::pollUntil(done, [this] { pump(); }, {},
                                dz::testing::stretchedWaitLimit(limit), where);
}

QImage ScreenWindow::grab() {
  pump();
  return window_->grabWindow();
}

QStringList ScreenWindow::warnings() const { return warnings_->collector.messages(); }

QQuickItem* shownItem(QQuickWindow& window, const QString& name) {
  const QRectF shown(QPointF(0, 0), QSizeF(window.size()));
  std::vector<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    // The box must fit entirely: in a window 768 high, a row at 740 that is 48 high ends at 788
    // and is passed over. An item of zero width or height never matches, as QRectF does not count
    // an empty rectangle as contained.
    if (item->objectName() == name && item->isVisible() &&
        shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) {
      return item;
    }
    const QList<QQuickItem*> children = item->childItems();
    // Pushed in reverse so that the first child is popped first, which makes the walk follow the
    // order of the children.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
  return nullptr;
}

bool atFullOpacity(const QQuickItem* item) {
  if (item == nullptr || !item->isVisible()) return false;
  // An item's opacity property does not include its parents', so an item at 1 inside a layer at
  // 0.5 is found out only by climbing to the top.
  for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
    if (up->opacity() < 1) return false;
  }
  return true;
}

}  // namespace dz::ui::testing
