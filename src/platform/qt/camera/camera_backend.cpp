/*
 * Condenses the backend's three probe answers into one availability value, asked anew each call.
 */
#include "platform/qt/camera/camera_backend.h"

namespace dz::platform::qtcam {

BarcodeScannerAvailability CameraBackend::currentAvailability() const {
  return barcodeScannerAvailability(isSupported(), isAvailable(), authorization());
}

}  // namespace dz::platform::qtcam
