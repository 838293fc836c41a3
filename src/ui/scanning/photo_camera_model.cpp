/*
 * Takes one still picture from a running camera, or sends the presenter to the photo library.
 * componentComplete() probes the backend and starts the source, whose frames each replace frame_.
 * take() converts the latest frame and cancel() supplies a null picture; both end in finish(),
 * which sets done_ so that neither can deliver a second result.
 */
#include "ui/scanning/photo_camera_model.h"

#include <QMetaObject>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <stdexcept>

#include "platform/barcode/barcode_types.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/scanning_texts.h"

namespace dz::ui {

namespace {

// The frame as a picture: RGB frames are copied as they lie; other formats are converted by
// Qt Multimedia.
QImage pictureOf(QVideoFrame frame) {
  const QImage::Format format =
      QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
  // Pixel formats without a QImage counterpart, such as planar YUV, and frames that cannot be
  // mapped take the conversion path.
  if (format == QImage::Format_Invalid || !frame.map(QVideoFrame::ReadOnly)) return frame.toImage();
  // This QImage constructor only wraps the mapped memory, so the deep copy must be made before
  // unmap(). The stride is passed because rows may be padded.
  QImage picture =
      QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), format).copy();
  frame.unmap();
  return picture;
}

}  // namespace

PhotoCameraModel::PhotoCameraModel(QObject* parent) : QObject(parent) {}

PhotoCameraModel::~PhotoCameraModel() {
  if (source_) source_->stop();
}

void PhotoCameraModel::setCamera(QObject* camera) {
  if (camera_ == camera) return;
  camera_ = camera;
  emit cameraChanged();
}

void PhotoCameraModel::setVideoSink(QObject* sink) {
  if (videoSink_ == sink) return;
  videoSink_ = sink;
  emit videoSinkChanged();
  // A sink set before the source exists is picked up in componentComplete(); a later one is passed
  // on here.
  if (source_) source_->setVideoSink(qobject_cast<QVideoSink*>(sink));
}

QString PhotoCameraModel::shutterLabel() const {
  return QString::fromUtf8(scanning_texts::kTakePhoto);
}

QString PhotoCameraModel::cancelLabel() const { return QString::fromUtf8(scanning_texts::kCancel); }

void PhotoCameraModel::componentComplete() {
  auto& backend = cameraBackendOr(camera_);
  const auto askForLibrary = [this] {
    // Queued, so the request is delivered from the event loop after componentComplete() has
    // returned.
    QMetaObject::invokeMethod(this, &PhotoCameraModel::libraryRequested, Qt::QueuedConnection);
  };
  if (backend.currentAvailability() != platform::BarcodeScannerAvailability::available) {
    askForLibrary();
    return;
  }
  source_ = backend.makeFrameSource();
  source_->setVideoSink(qobject_cast<QVideoSink*>(videoSink_.data()));
  connect(source_.get(), &platform::qtcam::FrameSource::frameArrived, this,
          [this](const QVideoFrame& frame) {
            // Read before frame_ is overwritten, so that later frames do not signal again.
            const bool first = !frame_.isValid();
            frame_ = frame;
            if (first) emit hasFrameChanged();
          });
  try {
    source_->start();
  } catch (const std::runtime_error&) {
    // A source that failed to start is dropped, so later calls find none to stop.
    source_.reset();
    askForLibrary();
  }
}

void PhotoCameraModel::take() {
  if (done_ || !frame_.isValid()) return;
  const QImage picture = pictureOf(frame_);
  if (picture.isNull()) {
    failure_ = QString::fromUtf8(scanning_texts::kPhotoFailed);
    emit failureChanged();
    return;
  }
  finish(picture);
}

void PhotoCameraModel::cancel() {
  if (done_) return;
  finish(QImage());
}

void PhotoCameraModel::finish(const QImage& picture) {
  // Set before captured is emitted, so a handler that calls take() or cancel() again returns at
  // once.
  done_ = true;
  if (source_) source_->stop();
  emit captured(picture);
}

}  // namespace dz::ui
