/*
 * Runs a camera scanner for a QML element and re-emits the codes it delivers as signals. Setters
 * called before componentComplete just store and announce their values; make then builds the
 * coordinator and the scanner from them. After that a new camera rebuilds both, a new sink is
 * handed to the existing frame source, and a new mode goes through update.
 */
#include "ui/scanning/barcode_camera_reader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVideoSink>

#include "platform/qt/camera/qt_camera_backend.h"

namespace dz::ui {

platform::qtcam::CameraBackend& cameraBackendOr(QObject* camera) {
  // Null and an object of another type both fail the cast and fall through to the device backend.
  if (auto* backend = qobject_cast<platform::qtcam::CameraBackend*>(camera)) return *backend;
  // The device's backend holds no state of its own; the application object owns it.
  static QPointer<platform::qtcam::QtCameraBackend> device;
  // The QPointer turns null when the application object deletes the backend, so a later call does
  // not use a dangling pointer.
  if (!device) device = new platform::qtcam::QtCameraBackend(QCoreApplication::instance());
  return *device;
}

BarcodeCameraReader::BarcodeCameraReader(QObject* parent) : QObject(parent) {}

BarcodeCameraReader::~BarcodeCameraReader() {
  if (scanner_) scanner_->stopScanning();
}

void BarcodeCameraReader::setCamera(QObject* camera) {
  if (camera_ == camera) return;
  camera_ = camera;
  emit cameraChanged();
  if (complete_) make();
}

void BarcodeCameraReader::setOneShot(bool oneShot) {
  if (oneShot_ == oneShot) return;
  oneShot_ = oneShot;
  emit oneShotChanged();
  update();
}

void BarcodeCameraReader::setVideoSink(QObject* sink) {
  if (videoSink_ == sink) return;
  videoSink_ = sink;
  emit videoSinkChanged();
  if (scanner_) scanner_->source().setVideoSink(qobject_cast<QVideoSink*>(sink));
}

void BarcodeCameraReader::componentComplete() {
  complete_ = true;
  make();
}

platform::BarcodeCameraView BarcodeCameraReader::view() {
  // The callback may be held longer than the reader lives; the guard then makes it do nothing.
  QPointer<BarcodeCameraReader> guard(this);
  return {oneShot_ ? platform::BarcodeScanMode::oneShot : platform::BarcodeScanMode::continuous,
          [guard](const std::string& code) {
            if (guard) emit guard->scanned(QString::fromStdString(code));
          }};
}

void BarcodeCameraReader::make() {
  // The old scanner must go before the assignment below destroys the coordinator it refers to.
  scanner_.reset();
  // One main-thread task per delivery; Qt drops the ones still queued when the reader goes.
  coordinator_ = std::make_unique<platform::BarcodeCoordinator>(
      view(), [this](std::function<void()> task) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
      });
  scanner_ = std::make_unique<platform::qtcam::CameraBarcodeScanner>(
      cameraBackendOr(camera_).makeFrameSource(), *coordinator_);
  scanner_->source().setVideoSink(qobject_cast<QVideoSink*>(videoSink_.data()));
  update();
}

void BarcodeCameraReader::update() {
  // Covers setOneShot before make, whose own view() call picks up the stored mode.
  if (!coordinator_ || !scanner_) return;
  const bool was = scanning();
  coordinator_->update(view(), *scanner_);
  if (was != scanning()) emit scanningChanged();
}

}  // namespace dz::ui
