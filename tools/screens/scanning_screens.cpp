// The named screens of the scanning family: the scanner as the main shell shows it after a
// scan, with the card of the product found or with the not-found sheet of an unknown code, and
// the barcode capture sheet in each state of the camera (live, permission denied, no camera).
// The camera is one whose probe answers as each picture needs; the scanner's sees a printed
// code, which its reader decodes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QVariant>

#include <memory>
#include <string>

#include "platform/barcode/testing/barcode_images.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/scanner_model.h"
#include "ui/scanning/scanner_panels.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

using platform::qtcam::testing::ImageCameraBackend;

const QUrl kCapture(QStringLiteral("qrc:/qt/qml/Dz/Scanning/BarcodeCaptureSheet.qml"));
const QUrl kScanner(QStringLiteral("qrc:/qt/qml/Dz/Scanning/ScannerView.qml"));

// A code the seed prints on one of its products, and one no product carries.
constexpr const char* kSeededCode = "6290000000001";
constexpr const char* kUnknownCode = "6291234500017";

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

// Runs the event loop and the fixture for `milliseconds` of real time, or until `done`.
template <typename Done>
void pumpFor(ui::testing::ScreenFixture& fixture, int milliseconds, Done done) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds && !done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    fixture.pump();
  }
}

// The scanner of the main shell's scan cover: the active customer's, over the window's camera,
// which sees `code` printed as Code 128 (the seed's codes carry no valid EAN-13 check digit).
// The reader decodes it and the scanner takes it: the card of its product, or the not-found
// sheet, rises.
void scanned(ui::testing::ScreenFixture& fixture, QObject* screen, const char* code) {
  auto camera = std::make_shared<ImageCameraBackend>();
  fixture.context()->setCamera(camera);
  const auto shop = fixture.app().activeShop();
  screen->setProperty("shopId", shop ? QString::fromStdString(shop->id) : QString());
  screen->setProperty("camera", QVariant::fromValue(fixture.context()->camera()));
  auto* scanner = screen->findChild<ui::ScannerModel*>();
  if (scanner == nullptr) return;
  fixture.pumpUntil([&] { return camera->runningSources() > 0; }, "the camera running");
  const platform::Frame grey =
      platform::testing::barcodeFrame(platform::BarcodeSymbology::code128, code, 1280, 720);
  const QImage frame = QImage(grey.bytes.data(), grey.width, grey.height, grey.rowStride,
                              QImage::Format_Grayscale8)
                           .copy();
  const auto taken = [scanner] { return scanner->cardShown() || scanner->notFoundOpen(); };
  for (int attempt = 0; attempt < 10 && !taken(); ++attempt) {
    camera->feed(frame);
    if (auto* reader = screen->findChild<ui::BarcodeCameraReader*>(); reader && reader->scanner()) {
      reader->scanner()->waitForDecoding();
    }
    pumpFor(fixture, 100, taken);
  }
  // The card moves in for a quarter of a second; the sheet rises as long.
  pumpFor(fixture, 700, [] { return false; });
}

}  // namespace

void appendScanningScreens(QList<ScreenEntry>& entries) {
  const auto prepare = [](QQmlEngine& engine) { ui::prepareScanningEngine(engine); };
  entries.append({QStringLiteral("ScannerFoundCard"), kScanner, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    scanned(fixture, screen, kSeededCode);
                  }});
  entries.append({QStringLiteral("ScannedProductNotFoundSheet"), kScanner, prepare,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    scanned(fixture, screen, kUnknownCode);
                  }});
  entries.append(captureSheet("BarcodeCaptureSheet", platform::BarcodeScannerAvailability::available));
  entries.append(captureSheet("BarcodeCaptureSheetDenied",
                              platform::BarcodeScannerAvailability::permissionDenied));
  entries.append(captureSheet("BarcodeCaptureSheetUnsupported",
                              platform::BarcodeScannerAvailability::unsupported));
}

}  // namespace dz::screens
