#pragma once
// FrameSource: where a barcode reader's frames come from (the camera, or images a test
// feeds). It shows its frames in the video sink it is given and announces each one.
// GUI thread only.
#include <QObject>
#include <QVideoFrame>

class QVideoSink;

namespace dz::platform::qtcam {

class FrameSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool isRunning() const = 0;
  // Starts delivering frames; throws std::runtime_error when the source cannot start.
  virtual void start() = 0;
  // Stops delivering frames; does nothing when stopped.
  virtual void stop() = 0;
  // The sink that displays the frames (a QML VideoOutput's); null for none. The source does
  // not own it and stops using it when it is destroyed.
  virtual void setVideoSink(QVideoSink* sink) = 0;

 signals:
  // One frame, while running.
  void frameArrived(const QVideoFrame& frame);
};

}  // namespace dz::platform::qtcam
