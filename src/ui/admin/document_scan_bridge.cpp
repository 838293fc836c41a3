/*
 * Turns a page's scan request into one file for that page, or into a call for the page's own file
 * picker. install puts the scripts into the web view and must come first, since without a view
 * neither a file nor a picker call reaches the page. scanDocument then starts the camera,
 * deliverScan builds a PDF or JPEG from the result, and sendToPage encodes it and emits
 * fillScannedFile, which the page answers through fillCompleted.
 */
#include "ui/admin/document_scan_bridge.h"

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QWebEngineScript>

#include <utility>

#include "engine/async/run_blocking.h"
#include "ui/admin/scan_files.h"
#include "ui/bridge/guarded_task.h"

namespace dz::ui {
namespace {

// A resource that cannot be opened gives an empty string, so its script is installed without
// source and no error is raised.
QString resourceText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QWebEngineScript mainFrameScript(const QString& name, const QString& source,
                                 QWebEngineScript::InjectionPoint point,
                                 QWebEngineScript::ScriptWorldId world) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(point);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  return script;
}

// The bytes are the coroutine's own (taken by value): it outlives the call that starts it.
boost::asio::awaitable<QString> base64Of(QByteArray bytes) {
  // The closure owns the bytes, so the encoding on the pool touches nothing of the bridge.
  auto encode = [bytes = std::move(bytes)] { return QString::fromLatin1(bytes.toBase64()); };
  co_return co_await engine::runBlocking(std::move(encode));
}

}  // namespace

DocumentScanBridge::DocumentScanBridge(platform::DocumentCamera* camera,
                                       boost::asio::any_io_executor executor, QObject* parent)
    : QObject(parent), camera_(camera), executor_(std::move(executor)) {}

QString DocumentScanBridge::pageScript() {
  return resourceText(QStringLiteral(":/dz/admin/document_scan_page.js"));
}

void DocumentScanBridge::install(QObject* webView) {
  webView_ = webView;
  // The view is known only as a QObject, so its script collection is reached by property name; a
  // null view or a missing property installs nothing.
  auto* scripts = webView ? webView->property("userScripts").value<QObject*>() : nullptr;
  if (scripts == nullptr) return;
  const bool supported = camera_ != nullptr && camera_->isSupported();
  // Set at document creation so that the value is already there when the page script runs at
  // document ready.
  const QWebEngineScript flag = mainFrameScript(
      QStringLiteral("documentScanFlag"),
      QStringLiteral("window.__documentScanEnabled = ") +
          (supported ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(';'),
      QWebEngineScript::DocumentCreation, QWebEngineScript::MainWorld);
  const QWebEngineScript page =
      mainFrameScript(QStringLiteral("documentScanPage"), pageScript(),
                      QWebEngineScript::DocumentReady, QWebEngineScript::MainWorld);
  // The relay talks to this object over the channel, in the app's world; the web view installed
  // the channel's scripts there before it.
  const QWebEngineScript relay = mainFrameScript(
      QStringLiteral("documentScanRelay"),
      resourceText(QStringLiteral(":/dz/admin/document_scan_relay.js")),
      QWebEngineScript::DocumentReady, QWebEngineScript::ApplicationWorld);
  for (const QWebEngineScript& script : {flag, page, relay}) {
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
  }
}

void DocumentScanBridge::detach() { detached_ = true; }

void DocumentScanBridge::scanDocument(const QJsonValue& body) {
  if (detached_) return;
  const QJsonObject request = body.isObject() ? body.toObject() : QJsonObject();
  const QJsonValue accept = request.value(QLatin1String("accept"));
  const QJsonValue id = request.value(QLatin1String("scanId"));
  pendingAccept_ = accept.isString() ? accept.toString() : QString();
  // toInteger gives 0 for a number that is not whole, so 7 passes the comparison while 7.5 fails
  // it and becomes id 0.
  const bool integral = id.isDouble() && id.toDouble() == static_cast<double>(id.toInteger());
  pendingScanId_ = integral ? id.toInteger() : 0;

  if (camera_ == nullptr || !camera_->isSupported() || scanning_) {
    openNativeFilePicker(pendingScanId_);
    return;
  }
  scanning_ = true;
  // The camera may answer after the bridge is destroyed; the callback then finds the guard null
  // and does nothing.
  QPointer<DocumentScanBridge> guard(this);
  camera_->scan([guard](platform::DocumentScan scan) {
    if (guard.isNull()) return;
    guard->scanning_ = false;
    guard->deliverScan(scan);
  });
}

void DocumentScanBridge::deliverScan(const platform::DocumentScan& scan) {
  using Outcome = platform::DocumentScan::Outcome;
  if (scan.outcome == Outcome::cancelled) return;  // the input stays as it was
  QList<QImage> pages;
  for (const std::string& bytes : scan.pages) {
    QImage page = QImage::fromData(QByteArray::fromStdString(bytes));
    if (page.isNull()) {  // a page that cannot be read fails the scan
      // Drops the pages already decoded too: an unreadable second page of three leads to the
      // picker, not to a one-page file.
      pages.clear();
      break;
    }
    pages.append(std::move(page));
  }
  if (scan.outcome == Outcome::failed || pages.isEmpty()) {
    openNativeFilePicker(pendingScanId_);
    return;
  }
  // Copied because scanning_ is already false here, so a new request may change pendingScanId_
  // while this file is still being encoded.
  const qint64 scanId = pendingScanId_;
  if (pendingAccept_.toLower().contains(QLatin1String("pdf"))) {
    sendToPage(makeScanPdf(pages), scanId, QStringLiteral("application/pdf"),
               QStringLiteral("scan.pdf"));
  } else {
    sendToPage(jpegWithinLimit(pages.first()), scanId, QStringLiteral("image/jpeg"),
               QStringLiteral("scan.jpg"));
  }
}

void DocumentScanBridge::sendToPage(QByteArray bytes, qint64 scanId, const QString& mime,
                                    const QString& name) {
  // Base64 of several megabytes is encoded on the blocking-work pool, off the GUI thread; the
  // bridge and its view are looked at again once it is done, back on the main executor.
  spawnGuarded(executor_, this, base64Of(std::move(bytes)),
               [this, scanId, mime, name](QString base64) {
                 // detach may have been called during the encoding, so it is checked again before
                 // the signal.
                 if (webView_.isNull() || detached_) return;
                 emit fillScannedFile(scanId, base64, mime, name);
               });
}

void DocumentScanBridge::fillCompleted(const QJsonValue& scanId, const QJsonValue& filled) {
  if (detached_) return;
  // Only a boolean false opens the picker; true or a value of another type does nothing.
  if (filled.isBool() && !filled.toBool()) openNativeFilePicker(scanId.toInteger());
}

void DocumentScanBridge::openNativeFilePicker(qint64 scanId) {
  if (webView_.isNull()) return;
  // The && makes this a no-op on a page that does not define the function. The id is an integer,
  // so it needs no quoting: 7 ends the script with (7).
  const QString script =
      QStringLiteral("window.__openNativeFilePicker && window.__openNativeFilePicker(%1)")
          .arg(scanId);
  QMetaObject::invokeMethod(webView_.data(), "runJavaScript", Q_ARG(QString, script));
}

}  // namespace dz::ui
