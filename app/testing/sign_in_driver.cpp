// A person at the keyboard and mouse, for the test that starts the real app binary: loaded into
// the app with LD_PRELOAD, it waits for the app's window, asks to enrol a new rep (the new-rep
// row, the organisation "acme", the PIN 2580, the button), reports the sign-in window the app
// then opens and the form's message once the sign-in has ended, and ends the app. Every line it
// reports starts with "driver: "; it ends the app with status 0 when it got that far, 3 when it
// gave up waiting.
//
// The sign-in window is seen by its show event, not by looking for it on a tick: the binary's
// platform address is a placeholder whose name lookup may fail within a few milliseconds, and
// the window then closes again (the form shows the network error) long before the next tick.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <QApplication>

#include <cstdio>

namespace {

QQuickWindow* appWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible()) return quick;
  }
  return nullptr;
}

QQuickItem* findItem(QQuickItem* under, const QString& name) {
  if (under == nullptr) return nullptr;
  if (under->objectName() == name && under->isVisible()) return under;
  for (QQuickItem* child : under->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

void report(const QString& line) {
  std::printf("driver: %s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void tap(QQuickWindow* window, QQuickItem* item) {
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void type(QQuickWindow* window, const QString& text) {
  for (const QChar ch : text) {
    const int key = int(ch.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(window, &release);
  }
}

QWebEngineView* signInWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* view = qobject_cast<QWebEngineView*>(widget); view && view->isVisible()) return view;
  }
  return nullptr;
}

// The title of the first sign-in window the app showed, however briefly; null until then.
QString shownSignInTitle;

// Notes the first sign-in window (a top-level web view) to be shown.
//
// An application-wide filter sees every object's events, the web engine's own among them, whose
// types the undefined-behaviour checker cannot resolve (a member call on one is reported), and
// events the main executor posts from pool threads under locks the thread checker cannot see.
// So nothing of `watched` or `event` is read until `watched` is known to be one of the app's
// top-level widgets, by its address alone.
class SignInWindowWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!shownSignInTitle.isNull()) return false;
    QWidget* widget = nullptr;
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
      if (static_cast<QObject*>(topLevel) == watched) widget = topLevel;
    }
    if (widget == nullptr || event->type() != QEvent::Show) return false;
    if (auto* view = dynamic_cast<QWebEngineView*>(widget); view && view->isWindow()) {
      shownSignInTitle = view->windowTitle();
    }
    return false;
  }
};

// One step per tick, each once what it needs is on screen.
void drive() {
  static int step = 0;
  static int ticks = 0;
  if (++ticks > 900) {  // 3 minutes
    report(QStringLiteral("gave up at step %1").arg(step));
    QCoreApplication::exit(3);
    return;
  }
  QQuickWindow* window = appWindow();
  if (window == nullptr) return;
  QQuickItem* root = window->contentItem();
  switch (step) {
    case 0:
      if (QQuickItem* row = findItem(root, QStringLiteral("newRepRow"))) {
        tap(window, row);
        ++step;
      }
      return;
    case 1:
      if (QQuickItem* field = findItem(root, QStringLiteral("slugField"))) {
        if (auto* input = field->property("input").value<QQuickItem*>()) {
          input->forceActiveFocus();
          type(window, QStringLiteral("acme"));
          for (const char* key : {"enrollKey2", "enrollKey5", "enrollKey8", "enrollKey0"}) {
            if (QQuickItem* button = findItem(root, QString::fromLatin1(key))) tap(window, button);
          }
          ++step;
        }
      }
      return;
    case 2:
      if (QQuickItem* submit = findItem(root, QStringLiteral("enrollSubmit"));
          submit && !submit->property("disabled").toBool()) {
        tap(window, submit);
        ++step;
      }
      return;
    case 3:
      if (!shownSignInTitle.isNull()) {
        report(QStringLiteral("sign-in window: ") + shownSignInTitle);
        ++step;
      }
      return;
    case 4:
      if (QQuickItem* message = findItem(root, QStringLiteral("enrollMessage"));
          message && message->opacity() > 0 && signInWindow() == nullptr) {
        report(QStringLiteral("form message: ") + message->property("text").toString());
        QCoreApplication::exit(0);
        ++step;
      }
      return;
    default:
      return;
  }
}

void startDriver() {
  if (!QCoreApplication::applicationFilePath().endsWith(QStringLiteral("/dazoru-commerce"))) return;
  qunsetenv("LD_PRELOAD");  // not into the processes the app starts (the web engine's)
  QCoreApplication::instance()->installEventFilter(
      new SignInWindowWatch(QCoreApplication::instance()));
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, &drive);
  timer->start(200);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
