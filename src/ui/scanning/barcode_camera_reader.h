#pragma once
// BarcodeCameraReader ("BarcodeCameraReader" in Dz.Scanning): the live camera reader of a
// BarcodeCameraView, as a QML element. Once its QML is complete it makes the coordinator
// (not consumed) and the reader over a frame source of `camera`, shows the frames in
// `videoSink`, and starts reading; every later change of `oneShot` updates the coordinator
// (and restarts a stopped reader). Each delivered code arrives as scanned(code), on the GUI
// thread, in its own event-loop turn. When the element goes, the reader stops.
//
// `camera` is the CameraBackend to read; null reads the device's cameras (Qt Multimedia).
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "platform/barcode/barcode_coordinator.h"
#include "platform/qt/camera/camera_backend.h"
#include "platform/qt/camera/camera_barcode_scanner.h"

class QVideoSink;

namespace dz::ui {

// The backend a screen reads: `camera` when it is one, else the device's (one per process,
// owned by the application object).
platform::qtcam::CameraBackend& cameraBackendOr(QObject* camera);

class BarcodeCameraReader : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* camera READ camera WRITE setCamera NOTIFY cameraChanged)
  // false: continuous; true: one shot.
  Q_PROPERTY(bool oneShot READ oneShot WRITE setOneShot NOTIFY oneShotChanged)
  // The VideoOutput's sink the frames are shown in.
  Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
  // The reader is reading frames.
  Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)

 public:
  explicit BarcodeCameraReader(QObject* parent = nullptr);
  ~BarcodeCameraReader() override;

  QObject* camera() const { return camera_; }
  void setCamera(QObject* camera);
  bool oneShot() const { return oneShot_; }
  void setOneShot(bool oneShot);
  QObject* videoSink() const { return videoSink_; }
  void setVideoSink(QObject* sink);
  bool scanning() const { return scanner_ && scanner_->isScanning(); }

  void classBegin() override {}
  void componentComplete() override;

  // For tests: the reader, once made.
  platform::qtcam::CameraBarcodeScanner* scanner() const { return scanner_.get(); }

 signals:
  void cameraChanged();
  void oneShotChanged();
  void videoSinkChanged();
  void scanningChanged();
  void scanned(const QString& code);

 private:
  platform::BarcodeCameraView view();
  void make();
  void update();

  QPointer<QObject> camera_;
  QPointer<QObject> videoSink_;
  bool oneShot_ = false;
  bool complete_ = false;
  std::unique_ptr<platform::BarcodeCoordinator> coordinator_;
  // After the coordinator: destroyed first, as it calls the coordinator.
  std::unique_ptr<platform::qtcam::CameraBarcodeScanner> scanner_;
};

}  // namespace dz::ui
