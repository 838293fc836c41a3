#include "tools/screens/screen_renderer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <memory>

#include <cstdlib>

#include "ui/admin/admin_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/theme.h"
#include "ui/testing/screen_audit.h"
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

// Event-loop turns a screen is given at the least to lay out and load, and the time it is given
// at the most to end its animations, before the frame is grabbed.
constexpr int kSettleTurns = 40;
constexpr int kSettleLimitMs = 5000;

// True while an animation that ends (not a spinner's endless loop) runs among `objects`'s
// descendants, or an asynchronous load (an image, a loader) is under way.
bool busy(const QList<const QObject*>& objects) {
  constexpr int kLoading = 2;  // Image.Loading, Loader.Loading
  for (const QObject* root : objects) {
    QList<QObject*> all = root->findChildren<QObject*>();
    all.append(const_cast<QObject*>(root));
    for (const QObject* object : all) {
      if (object->inherits("QQuickAbstractAnimation")) {
        if (object->property("running").toBool() && object->property("loops").toInt() >= 0 &&
            !object->property("paused").toBool()) {
          return true;
        }
      } else if (object->inherits("QQuickImageBase") || object->inherits("QQuickLoader")) {
        if (object->property("status").toInt() == kLoading) return true;
      }
    }
  }
  return false;
}

}  // namespace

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
      // Settles for a number of turns, then until every animation that ends has ended (a sheet
      // risen, a popover faded in, a row added), however long a loaded machine takes to get there.
      QElapsedTimer settling;
      settling.start();
      const QList<const QObject*> watched{item, window.contentItem()};
      for (int turn = 0; turn < kSettleTurns || (busy(watched) && settling.elapsed() < kSettleLimitMs);
           ++turn) {
        QCoreApplication::processEvents();
        if (request.pump) request.pump();
        if (turn >= kSettleTurns) QThread::msleep(4);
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
