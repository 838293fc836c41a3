#pragma once
// CameraBackend: what the screens need of the device's camera to read barcodes: the facts the
// availability probe reads, frame sources for live readers, and the way to the application's
// settings page. QtCameraBackend (the device's cameras through Qt Multimedia) is the app's;
// tests use a backend fed with images (testing/image_camera_backend.h). GUI thread only.
#include <QObject>

#include <memory>

#include "platform/barcode/barcode_types.h"
#include "platform/qt/camera/frame_source.h"

namespace dz::platform::qtcam {

class CameraBackend : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Whether this platform can read barcodes with a camera at all.
  virtual bool isSupported() const = 0;
  // Whether a camera can be used now.
  virtual bool isAvailable() const = 0;
  virtual CameraAuthorization authorization() const = 0;
  // A new source of camera frames, stopped.
  virtual std::unique_ptr<FrameSource> makeFrameSource() = 0;
  // Opens the application's page of the system settings, where the platform has one.
  virtual void openSettings() = 0;

  // The availability probe: reads the backend, changes nothing.
  BarcodeScannerAvailability currentAvailability() const;
};

}  // namespace dz::platform::qtcam
