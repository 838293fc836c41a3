// The named screens of the scanning family: the barcode capture sheet in each state of the
// camera (live, permission denied, no camera). The camera is one fed by no frames, whose probe
// answers as each picture needs.
#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include "platform/qt/camera/testing/image_camera_backend.h"
#include "tools/screens/screen_catalog.h"
#include "ui/scanning/scanner_panels.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

using platform::qtcam::testing::ImageCameraBackend;

const QUrl kCapture(QStringLiteral("qrc:/qt/qml/Dz/Scanning/BarcodeCaptureSheet.qml"));

// A camera whose probe gives `availability`; it lives as long as the program.
QObject* cameraAnswering(platform::BarcodeScannerAvailability availability) {
  auto* camera = new ImageCameraBackend(QCoreApplication::instance());
  camera->supported = availability != platform::BarcodeScannerAvailability::unsupported;
  if (availability == platform::BarcodeScannerAvailability::permissionDenied) {
    camera->authorizationStatus = platform::CameraAuthorization::denied;
  }
  return camera;
}

ScreenEntry captureSheet(const char* name, platform::BarcodeScannerAvailability availability) {
  return {QString::fromLatin1(name), kCapture,
          [](QQmlEngine& engine) { ui::prepareScanningEngine(engine); }, QStringLiteral("empty"),
          [availability](ui::testing::ScreenFixture&, QObject* screen) {
            screen->setProperty("camera", QVariant::fromValue(cameraAnswering(availability)));
            // The sheet probes when it is made and when it shows; this camera came after.
            if (auto* capture = screen->findChild<ui::BarcodeCaptureModel*>()) capture->reprobe();
          }};
}

}  // namespace

void appendScanningScreens(QList<ScreenEntry>& entries) {
  entries.append(captureSheet("BarcodeCaptureSheet", platform::BarcodeScannerAvailability::available));
  entries.append(captureSheet("BarcodeCaptureSheetDenied",
                              platform::BarcodeScannerAvailability::permissionDenied));
  entries.append(captureSheet("BarcodeCaptureSheetUnsupported",
                              platform::BarcodeScannerAvailability::unsupported));
}

}  // namespace dz::screens
