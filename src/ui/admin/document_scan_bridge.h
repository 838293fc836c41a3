#pragma once
// DocumentScanBridge: fills the file inputs of an admin page from the document camera. Its
// page half (document_scan_page.js, injected into the main frame of every page) intercepts taps
// on file inputs and asks this object for a scan ("scanDocument" with the input's `accept` and
// the tap's `scanId`). The scan becomes one file: a PDF of every page when the input accepts
// PDF, else a JPEG of the first page (scan_files.h); it is handed to the page's
// window.__fillScannedFile, which puts it into the input and fires its change event. Inputs
// that accept CSV, a device without a camera, a failed or empty scan and a fill the page
// refuses all fall back to the page's own file picker (window.__openNativeFilePicker).
//
// The page half runs in the page's own script world, beside the page's scripts, as the page's
// functions must; it reaches this object only through a relay in the app's own world
// (document_scan_relay.js), which holds the channel, so the page's scripts can ask for a scan
// and answer a fill but can reach nothing else of the app.
//
// Made by the platform web view for one web view; holds the view weakly. GUI thread only,
// except the Base64 encoding of a delivery, which runs on the blocking-work pool.
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <boost/asio/any_io_executor.hpp>

#include "platform/document_camera.h"

namespace dz::ui {

class DocumentScanBridge : public QObject {
  Q_OBJECT

 public:
  // The name the page half finds this object under on the web view's channel.
  static constexpr const char* kChannelName = "scanBridge";

  // `camera` may be null (no camera: the page never intercepts); it must outlive the bridge.
  // `executor` is the main executor, where a delivery's encoding is awaited.
  DocumentScanBridge(platform::DocumentCamera* camera, boost::asio::any_io_executor executor,
                     QObject* parent = nullptr);

  // Installs the page half into `webView` (a QML WebEngineView), before anything is loaded:
  // the camera flag at document start and the page script at document end in the page's world,
  // then the relay at document end in the app's world; main frame only. The web view has
  // installed the channel's scripts (window.__dzChannelObjects) in the app's world before it.
  void install(QObject* webView);
  // Stops answering the page: later scan requests are ignored. The scripts stay installed.
  void detach();

  // A scan request from the page: {accept: string, scanId: integer}; anything else reads as
  // an empty accept and id 0.
  Q_INVOKABLE void scanDocument(const QJsonValue& body);
  // The page's answer to fillScannedFile: false (or an error) asks for the page's own picker.
  Q_INVOKABLE void fillCompleted(const QJsonValue& scanId, const QJsonValue& filled);

  // What the last request asked for.
  QString pendingAccept() const { return pendingAccept_; }
  qint64 pendingScanId() const { return pendingScanId_; }

  // The page half, as injected (for tests that look at it).
  static QString pageScript();

 signals:
  // To the page half: put this file into the input of tap `scanId`.
  void fillScannedFile(qint64 scanId, const QString& base64, const QString& mime,
                       const QString& name);

 private:
  void deliverScan(const platform::DocumentScan& scan);
  void sendToPage(QByteArray bytes, qint64 scanId, const QString& mime, const QString& name);
  void openNativeFilePicker(qint64 scanId);

  platform::DocumentCamera* camera_;
  boost::asio::any_io_executor executor_;
  QPointer<QObject> webView_;
  bool detached_ = false;
  bool scanning_ = false;  // a scan is on screen; a request meanwhile gets the native picker
  QString pendingAccept_;
  qint64 pendingScanId_ = 0;
};

}  // namespace dz::ui
