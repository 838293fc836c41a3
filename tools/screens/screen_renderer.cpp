#include "tools/screens/screen_renderer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <memory>

#include "ui/kit/kit_resources.h"

namespace dz::screens {

namespace {

// Collects what Qt reports while one screen renders, and passes it on to the previous handler.
class WarningCollector {
 public:
  WarningCollector() {
    active_ = this;
    previous_ = qInstallMessageHandler(&WarningCollector::handle);
  }
  ~WarningCollector() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
  }
  WarningCollector(const WarningCollector&) = delete;
  WarningCollector& operator=(const WarningCollector&) = delete;

  QStringList warnings;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) active_->warnings.append(message);
    if (active_->previous_ != nullptr) active_->previous_(type, context, message);
  }

  static inline WarningCollector* active_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

// The screen inside an item that mirrors layouts for right-to-left, on the app's background.
QByteArray wrapperSource(const QUrl& source, bool rightToLeft) {
  return QByteArrayLiteral("import QtQuick\n"
                           "import Dz.Kit\n"
                           "Rectangle {\n"
                           "  color: Theme.paper\n"
                           "  LayoutMirroring.enabled: ") +
         (rightToLeft ? "true" : "false") +
         QByteArrayLiteral("\n  LayoutMirroring.childrenInherit: true\n"
                           "  Loader { anchors.fill: parent; asynchronous: false; source: \"") +
         source.toString().toUtf8() + QByteArrayLiteral("\" }\n}\n");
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

void useSoftwareRendering() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

RenderResult renderScreen(const RenderRequest& request) {
  RenderResult result;
  WarningCollector collector;
  {
    const Qt::LayoutDirection previousDirection = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(request.direction);

    // The app's default font, so that a Text without a font of its own draws as in the app.
    ui::installAppFont();
    QQmlEngine engine;
    ui::prepareKitEngine(engine);
    QQmlComponent component(&engine);
    component.setData(wrapperSource(request.source, request.direction == Qt::RightToLeft),
                      QUrl(QStringLiteral("qrc:/screens/wrapper.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (item == nullptr) {
      for (const QQmlError& error : component.errors()) collector.warnings.append(error.toString());
    } else {
      QQuickWindow window;
      window.resize(request.size);
      item->setParentItem(window.contentItem());
      item->setSize(request.size);
      window.show();
      QCoreApplication::processEvents();
      result.image = window.grabWindow();
      for (const QQuickItem* named : item->findChildren<QQuickItem*>()) {
        if (named->objectName().isEmpty()) continue;
        result.namedItems.insert(named->objectName(),
                                 named->mapRectToScene(QRectF(0, 0, named->width(), named->height())));
      }
      item->setParentItem(nullptr);
    }
    root.reset();
    QGuiApplication::setLayoutDirection(previousDirection);
  }
  result.warnings = collector.warnings;
  return result;
}

}  // namespace dz::screens
