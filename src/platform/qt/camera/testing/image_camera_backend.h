#pragma once
// Test support: a camera backend whose frames are images the test feeds, and whose probe
// answers are set by the test. Every running source it made shows the fed image in its video
// sink and announces it as a camera frame. Header only; GUI thread only.
#include <QImage>
#include <QPointer>
#include <QVideoSink>

#include <stdexcept>
#include <vector>

#include "platform/qt/camera/camera_backend.h"
#include "platform/qt/camera/video_frame_conversion.h"

namespace dz::platform::qtcam::testing {

class ImageFrameSource final : public FrameSource {
 public:
  explicit ImageFrameSource(const bool& failStart) : failStart_(failStart) {}

  bool isRunning() const override { return running_; }
  void start() override {
    if (failStart_) throw std::runtime_error("camera could not start");
    running_ = true;
  }
  void stop() override { running_ = false; }
  void setVideoSink(QVideoSink* sink) override { sink_ = sink; }

  void feed(const QVideoFrame& frame) {
    if (!running_) return;
    if (sink_) sink_->setVideoFrame(frame);
    emit frameArrived(frame);
  }

 private:
  const bool& failStart_;
  bool running_ = false;
  QPointer<QVideoSink> sink_;
};

class ImageCameraBackend final : public CameraBackend {
 public:
  using CameraBackend::CameraBackend;

  bool isSupported() const override { return supported; }
  bool isAvailable() const override { return available; }
  CameraAuthorization authorization() const override { return authorizationStatus; }
  std::unique_ptr<FrameSource> makeFrameSource() override {
    auto source = std::make_unique<ImageFrameSource>(failStart);
    sources_.emplace_back(source.get());
    return source;
  }
  void openSettings() override { ++settingsOpened; }

  // Shows `image` to every running source, as one camera frame.
  void feed(const QImage& image) {
    const QVideoFrame frame = videoFrameFromImage(image);
    std::erase_if(sources_, [](const QPointer<ImageFrameSource>& s) { return s.isNull(); });
    for (const auto& source : sources_) source->feed(frame);
  }
  // Shows `frame` as it is, for frames no image stands for (a format that cannot be converted).
  void feedFrame(const QVideoFrame& frame) {
    std::erase_if(sources_, [](const QPointer<ImageFrameSource>& s) { return s.isNull(); });
    for (const auto& source : sources_) source->feed(frame);
  }
  // Sources made and not yet destroyed that are running.
  int runningSources() const {
    int running = 0;
    for (const auto& source : sources_) running += (source && source->isRunning()) ? 1 : 0;
    return running;
  }

  bool supported = true;
  bool available = true;
  CameraAuthorization authorizationStatus = CameraAuthorization::authorized;
  bool failStart = false;
  int settingsOpened = 0;

 private:
  std::vector<QPointer<ImageFrameSource>> sources_;
};

}  // namespace dz::platform::qtcam::testing
