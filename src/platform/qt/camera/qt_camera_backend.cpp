/*
 * Feeds barcode readers from the default camera and answers the availability probe. Frames travel
 * from the camera through the capture session into one video sink, and that sink's change signal
 * is forwarded as frameArrived. Since announcements depend on a sink, a private one stands in
 * whenever no view supplies its own.
 */
#include "platform/qt/camera/qt_camera_backend.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoSink>

#include <stdexcept>

#include "platform/log.h"

namespace dz::platform::qtcam {

namespace {

// The default camera feeding a capture session whose sink is the view's (or our own when the
// view gives none); each frame that reaches the sink is announced.
class QtCameraFrameSource final : public FrameSource {
 public:
  QtCameraFrameSource() {
    session_.setCamera(&camera_);
    useSink(&ownSink_);
  }

  bool isRunning() const override { return camera_.isActive(); }

  void start() override {
    if (camera_.cameraDevice().isNull()) throw std::runtime_error("no camera");
    camera_.start();
    // QCamera reports a failed start through its error state rather than by throwing, so it is
    // turned into the exception callers of start expect.
    if (camera_.error() != QCamera::NoError) {
      throw std::runtime_error(camera_.errorString().toStdString());
    }
  }

  void stop() override { camera_.stop(); }

  void setVideoSink(QVideoSink* sink) override { useSink(sink != nullptr ? sink : &ownSink_); }

 private:
  void useSink(QVideoSink* sink) {
    // Setting the same sink twice would otherwise connect it twice and announce each frame two
    // times.
    if (sink_ == sink) return;
    // Null when the former sink has been destroyed, in which case Qt has already dropped its
    // connections.
    if (sink_) disconnect(sink_, nullptr, this, nullptr);
    sink_ = sink;
    session_.setVideoSink(sink);
    connect(sink, &QVideoSink::videoFrameChanged, this, &FrameSource::frameArrived);
  }

  // The device is chosen when the source is made; a source made without a camera holds a null
  // device, which start rejects.
  QCamera camera_{QMediaDevices::defaultVideoInput()};
  QMediaCaptureSession session_;
  QVideoSink ownSink_;
  QPointer<QVideoSink> sink_;
};

}  // namespace

bool QtCameraBackend::isSupported() const { return true; }

bool QtCameraBackend::isAvailable() const { return !QMediaDevices::videoInputs().isEmpty(); }

CameraAuthorization QtCameraBackend::authorization() const {
  return CameraAuthorization::authorized;
}

std::unique_ptr<FrameSource> QtCameraBackend::makeFrameSource() {
  return std::make_unique<QtCameraFrameSource>();
}

void QtCameraBackend::openSettings() {
  Log("dazoru.platform", "Camera").info("no application settings page on this platform; nothing opened");
}

}  // namespace dz::platform::qtcam
