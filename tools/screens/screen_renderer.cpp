#include "tools/screens/screen_renderer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QThread>

#include <memory>

#include <cstdlib>

#include "ui/admin/admin_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/theme.h"
#include "ui/testing/screen_audit.h"
#include "testing/wait_limit.h"
#include "ui/testing/warnings/qt_warning_collector.h"

namespace dz::screens {

namespace {

// The item that mirrors layouts for right-to-left, under the screen, on the app's background.
QByteArray wrapperSource(bool rightToLeft) {
  return QByteArrayLiteral("import QtQuick\n"
                           "import Dz.Kit\n"
                           "Rectangle {\n"
                           "  color: Theme.paper\n"
                           "  LayoutMirroring.enabled: ") +
         (rightToLeft ? "true" : "false") +
         QByteArrayLiteral("\n  LayoutMirroring.childrenInherit: true\n}\n");
}

// Puts the app-wide accent back as it was when a screen's rendering began: an arrangement may
// switch it to move mode, and the screens drawn after it must keep their own.
class AccentRestorer {
 public:
  AccentRestorer() : moving_(ui::Theme::instance().accentMoveMode()) {}
  ~AccentRestorer() { ui::Theme::instance().setAccentMoveMode(moving_); }
  AccentRestorer(const AccentRestorer&) = delete;
  AccentRestorer& operator=(const AccentRestorer&) = delete;

 private:
  const bool moving_;
};

// Event-loop turns a screen is given at the least to lay out and load before the frame is
// grabbed; past them it is given until nothing in it moves, within the tests' wait limit.
constexpr int kSettleTurns = 40;

// One line naming an object that still moves: its class and, where it has one, its name.
QString describeMoving(const QObject* object, const char* how) {
  QString line = QString::fromLatin1(object->metaObject()->className());
  if (!object->objectName().isEmpty()) line += QLatin1Char('#') + object->objectName();
  return line + QLatin1Char(' ') + QLatin1String(how);
}

// Appends to `moving` what of `object` still moves, then looks at its children, QObject
// children and child items both (a view's delegates hang in the item tree only).
void collectMoving(const QObject* object, QSet<const QObject*>& seen, QStringList& moving) {
  if (seen.contains(object)) return;
  seen.insert(object);
  constexpr int kLoading = 2;  // Image.Loading, Loader.Loading
  if (object->inherits("QQuickAbstractAnimation")) {
    // A spinner's endless loop (loops -1) never ends: it is at rest as far as a frame goes.
    if (object->property("running").toBool() && object->property("loops").toInt() >= 0 &&
        !object->property("paused").toBool()) {
      moving << describeMoving(object, "running");
    }
  } else if (object->inherits("QQuickImageBase") || object->inherits("QQuickLoader")) {
    if (object->property("status").toInt() == kLoading) moving << describeMoving(object, "loading");
  } else if (object->inherits("QQuickFlickable")) {
    if (object->property("moving").toBool()) moving << describeMoving(object, "moving");
  } else if (object->inherits("QQuickPopup")) {
    // Shown but not yet (or no longer) opened: its enter or exit transition runs.
    if (object->property("visible").toBool() && !object->property("opened").toBool()) {
      moving << describeMoving(object, "entering or leaving");
    }
  }
  for (const QObject* child : object->children()) collectMoving(child, seen, moving);
  if (const auto* item = qobject_cast<const QQuickItem*>(object)) {
    for (const QQuickItem* child : item->childItems()) collectMoving(child, seen, moving);
  }
}

}  // namespace

QStringList stillMoving(const QQuickWindow& window) {
  QSet<const QObject*> seen;
  QStringList moving;
  collectMoving(window.contentItem(), seen, moving);
  return moving;
}

QStringList screenNames() { return {QStringLiteral("KitGallery")}; }

std::optional<QUrl> screenSource(const QString& nameOrPath) {
  if (screenNames().contains(nameOrPath)) {
    return QUrl(QStringLiteral("qrc:/screens/%1.qml").arg(nameOrPath));
  }
  const QFileInfo file(nameOrPath);
  if (file.isFile() && file.suffix() == QLatin1String("qml")) {
    return QUrl::fromLocalFile(file.absoluteFilePath());
  }
  return std::nullopt;
}

void useSoftwareRendering() {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  // The admin screens' web views: Chromium without a sandbox or GPU, set up before the
  // application object.
  if (std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") == nullptr) {
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 1);
  }
  ui::initializeAdminWebEngine();
}

RenderResult renderScreen(const RenderRequest& request) {
  // WebEngine warns about some of its own QML types when first imported, and about the
  // graphics of the offscreen platform when its first view starts; neither is the screen's
  // doing, so both happen once, before anything is collected. (The collector drops both as
  // well: the graphics notice may come later, from one of WebEngine's threads.)
  static const bool webEngineImported = [] {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtWebEngine\nWebEngineView {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    return object != nullptr;
  }();
  (void)webEngineImported;
  RenderResult result;
  ui::testing::QtWarningCollector collector;
  const AccentRestorer accent;
  {
    const Qt::LayoutDirection previousDirection = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(request.direction);

    // The app's default font, so that a Text without a font of its own draws as in the app.
    ui::installAppFont();
    QQmlEngine engine;
    if (request.prepareEngine) {
      request.prepareEngine(engine);
    } else {
      ui::prepareKitEngine(engine);
    }
    QQmlComponent wrapperComponent(&engine);
    wrapperComponent.setData(wrapperSource(request.direction == Qt::RightToLeft),
                             QUrl(QStringLiteral("qrc:/screens/wrapper.qml")));
    std::unique_ptr<QObject> wrapperObject(wrapperComponent.create());
    QQmlComponent component(&engine, request.source);
    std::unique_ptr<QObject> root(component.createWithInitialProperties(request.initialProperties));
    auto* wrapper = qobject_cast<QQuickItem*>(wrapperObject.get());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (wrapper == nullptr || item == nullptr) {
      for (const QQmlError& error : wrapperComponent.errors()) collector.add(error.toString());
      for (const QQmlError& error : component.errors()) collector.add(error.toString());
    } else {
      QQuickWindow window;
      window.resize(request.size);
      wrapper->setParentItem(window.contentItem());
      wrapper->setSize(request.size);
      item->setParentItem(wrapper);
      item->setSize(request.size);
      window.show();
      if (request.arrange) request.arrange(item);
      // Settles for a number of turns, then until nothing moves (a sheet risen, a popover faded
      // in, a row added, a list come to rest), however long a loaded machine takes to get there;
      // a screen still moving after the tests' wait limit is a warning, which fails its drawing.
      QElapsedTimer settling;
      settling.start();
      const auto limit = dz::testing::waitLimit();
      for (int turn = 0;; ++turn) {
        QCoreApplication::processEvents();
        if (request.pump) request.pump();
        if (turn < kSettleTurns) continue;
        const QStringList moving = stillMoving(window);
        if (moving.isEmpty()) break;
        if (settling.elapsed() > limit.count()) {
          collector.add(QString::fromStdString(dz::testing::waitFailure(
                            "the screen at rest before its frame is grabbed", limit)) +
                        QStringLiteral(" (still moving: ") + moving.join(QStringLiteral(", ")) +
                        QLatin1Char(')'));
          break;
        }
        QThread::msleep(4);
      }
      QCoreApplication::processEvents();
      result.image = window.grabWindow();
      // The audit reads the frame just grabbed, before anything looks at (or touches) the screen.
      if (request.audit) {
        for (const auto& finding :
             ui::testing::auditWindow(window, request.direction, result.image)) {
          result.findings.append(finding.toString());
        }
      }
      if (request.inspect) request.inspect(window, item);
      QList<QQuickItem*> items = item->findChildren<QQuickItem*>();
      items += window.contentItem()->findChildren<QQuickItem*>();  // popups, overlays
      items.append(item);
      for (const QQuickItem* named : items) {
        if (named->objectName().isEmpty()) continue;
        result.namedItems.insert(named->objectName(),
                                 named->mapRectToScene(QRectF(0, 0, named->width(), named->height())));
      }
      item->setParentItem(nullptr);
      wrapper->setParentItem(nullptr);
    }
    root.reset();
    wrapperObject.reset();
    QGuiApplication::setLayoutDirection(previousDirection);
  }
  result.warnings = collector.messages();
  return result;
}

}  // namespace dz::screens
