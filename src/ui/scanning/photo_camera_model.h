#pragma once
// PhotoCameraModel ("PhotoCameraModel" in Dz.Scanning): the picture taker of ImageCaptureView.
// Once its QML is complete it probes `camera`; when the camera can be used it starts a frame
// source that shows its frames in `videoSink` and keeps the latest one, and take() hands that
// frame on as a picture. When the camera cannot be used (or does not start) it asks for the
// photo library instead. The source stops when the model goes.
//
// `camera` is the CameraBackend to use; null uses the device's cameras. GUI thread only.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "platform/qt/camera/frame_source.h"

namespace dz::ui {

class PhotoCameraModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* camera READ camera WRITE setCamera NOTIFY cameraChanged)
  // The VideoOutput's sink the frames are shown in.
  Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
  // A frame has arrived since the camera started: the shutter can take it.
  Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
  Q_PROPERTY(QString shutterLabel READ shutterLabel CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
  // Why the last tap of the shutter took nothing (its frame could not be made a picture); ""
  // otherwise. The camera keeps running for another try.
  Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

 public:
  explicit PhotoCameraModel(QObject* parent = nullptr);
  ~PhotoCameraModel() override;

  QObject* camera() const { return camera_; }
  void setCamera(QObject* camera);
  QObject* videoSink() const { return videoSink_; }
  void setVideoSink(QObject* sink);
  bool hasFrame() const { return frame_.isValid(); }
  QString shutterLabel() const;
  QString cancelLabel() const;
  QString failure() const { return failure_; }

  void classBegin() override {}
  void componentComplete() override;

  // The shutter: the latest frame goes to captured(picture) and the camera stops. Nothing
  // before a frame has arrived or after a picture was taken. A frame that cannot be made a
  // picture sets `failure` and keeps the camera running.
  Q_INVOKABLE void take();
  // The rep cancels: captured with no picture, and the camera stops.
  Q_INVOKABLE void cancel();

 signals:
  void cameraChanged();
  void videoSinkChanged();
  void hasFrameChanged();
  void failureChanged();
  // The picture taken; a null picture when the rep cancelled. At most once.
  void captured(const QImage& picture);
  // The camera cannot be used: the presenter offers the photo library instead. Queued.
  void libraryRequested();

 private:
  void finish(const QImage& picture);

  QPointer<QObject> camera_;
  QPointer<QObject> videoSink_;
  std::unique_ptr<platform::qtcam::FrameSource> source_;
  QVideoFrame frame_;
  QString failure_;
  bool done_ = false;
};

}  // namespace dz::ui
