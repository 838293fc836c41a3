#pragma once
// QtCameraBackend: the device's default camera through Qt Multimedia. Supported everywhere Qt
// Multimedia runs; available while at least one video input exists. The desktop has no camera
// permission for applications (Qt 6.4 asks none), so the camera counts as authorised, and
// there is no application settings page: openSettings only logs that it has nothing to open.
// GUI thread only.
#include "platform/qt/camera/camera_backend.h"

namespace dz::platform::qtcam {

class QtCameraBackend final : public CameraBackend {
  Q_OBJECT

 public:
  using CameraBackend::CameraBackend;

  bool isSupported() const override;
  bool isAvailable() const override;
  CameraAuthorization authorization() const override;
  std::unique_ptr<FrameSource> makeFrameSource() override;
  void openSettings() override;
};

}  // namespace dz::platform::qtcam
