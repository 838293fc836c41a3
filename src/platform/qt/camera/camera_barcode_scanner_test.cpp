/*
 * Drives the live reader from fed images through video frames, decoder thread and event loop to a
 * delegate that records payloads. The fixture's source announces a frame synchronously, so one
 * show call covers the whole trip. The last test skips the reader and checks the pixel conversion
 * by decoding its result directly.
 */
#include "platform/qt/camera/camera_barcode_scanner.h"

#include <QGuiApplication>
#include <QImage>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/barcode/testing/barcode_images.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "platform/qt/camera/video_frame_conversion.h"

namespace dz::platform::qtcam {
namespace {

QImage imageOf(const Frame& grey) {
  QImage image(grey.bytes.data(), grey.width, grey.height, grey.rowStride,
               QImage::Format_Grayscale8);
  // The image above only wraps the frame's bytes; the deep copy lets the result outlive a
  // temporary frame passed in.
  return image.copy();
}

QImage codeImage(BarcodeSymbology symbology, const std::string& text) {
  return imageOf(platform::testing::barcodeFrame(symbology, text));
}

struct RecordingDelegate final : BarcodeScannerDelegate {
  void didAdd(BarcodeScanner&, std::span<const RecognizedItem> items) override {
    for (const auto& item : items) codes.push_back(item.payload.value_or("<none>"));
  }
  std::vector<std::string> codes;
};

class BarcodeReaderCamera : public ::testing::Test {
 protected:
  // Feeds one image and lets its batch, if any, reach the delegate.
  void show(const QImage& image) {
    // The order matters: feeding submits the frame, waiting makes the worker queue its batch, and
    // only processing events runs the queued delivery.
    backend.feed(image);
    scanner->waitForDecoding();
    QCoreApplication::processEvents();
  }

  testing::ImageCameraBackend backend;
  RecordingDelegate delegate;
  // Declared after the backend and the delegate, so it is destroyed before both; it holds a
  // reference to the delegate, and its source refers to the backend's failStart.
  std::unique_ptr<CameraBarcodeScanner> scanner =
      std::make_unique<CameraBarcodeScanner>(backend.makeFrameSource(), delegate);
};

TEST_F(BarcodeReaderCamera, SeesEachAppearanceOfACodeOnceThroughVideoFrames) {
  const QImage code = codeImage(BarcodeSymbology::ean13, "4006381333931");
  const QImage blank = imageOf(platform::testing::blankFrame(640, 480));
  show(code);
  EXPECT_TRUE(delegate.codes.empty()) << "nothing is read before scanning starts";

  scanner->startScanning();
  // Four frames of an unchanged view must give one entry, not four.
  for (int i = 0; i < 4; ++i) show(code);
  EXPECT_EQ(delegate.codes, (std::vector<std::string>{"4006381333931"}));
  // The blank frames let the code leave the view, so showing it again counts as a new appearance
  // and adds a second, equal entry.
  for (int i = 0; i < 4; ++i) show(blank);
  show(code);
  show(code);
  show(codeImage(BarcodeSymbology::qr, "QR-1"));
  show(codeImage(BarcodeSymbology::qr, "QR-1"));
  EXPECT_EQ(delegate.codes, (std::vector<std::string>{"4006381333931", "4006381333931", "QR-1"}));

  // A batch decoded before the stop does not arrive after it.
  backend.feed(codeImage(BarcodeSymbology::code128, "late"));
  // Any batch is already queued when the stop comes, so processing events afterwards exercises the
  // check in deliver rather than a race with the worker.
  scanner->waitForDecoding();
  scanner->stopScanning();
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.codes.size(), 3u);
  EXPECT_EQ(backend.runningSources(), 0);
}

TEST_F(BarcodeReaderCamera, ShowsFramesInTheViewsSinkAndFailsToStartWhenTheCameraDoes) {
  QVideoSink sink;
  scanner->source().setVideoSink(&sink);
  backend.failStart = true;
  EXPECT_THROW(scanner->startScanning(), std::runtime_error);
  // The exception must leave the reader stopped, otherwise the second startScanning below would
  // return early and never start the source.
  EXPECT_FALSE(scanner->isScanning());
  backend.failStart = false;
  scanner->startScanning();
  show(codeImage(BarcodeSymbology::code128, "6290000000001"));
  show(codeImage(BarcodeSymbology::code128, "6290000000001"));
  EXPECT_EQ(sink.videoSize(), QSize(640, 480));
  EXPECT_EQ(delegate.codes, (std::vector<std::string>{"6290000000001"}));
}

TEST_F(BarcodeReaderCamera, ConvertsTheCameraPixelFormats) {
  const QImage image = codeImage(BarcodeSymbology::ean13, "4006381333931");
  const BarcodeReader reader;
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                QImage::Format_RGBX8888, QImage::Format_Grayscale8}) {
    const QImage converted = image.convertToFormat(format);
    // The video format is derived from the image format, so the bytes can be copied unchanged and
    // each pass takes the matching branch of the conversion.
    const QVideoFrame frame(QVideoFrameFormat(converted.size(),
                                              QVideoFrameFormat::pixelFormatFromImageFormat(format)));
    QVideoFrame writable(frame);
    ASSERT_TRUE(writable.map(QVideoFrame::WriteOnly)) << format;
    for (int y = 0; y < converted.height(); ++y) {
      // Copied row by row because the frame and the image may pad their rows differently; depth /
      // 8 gives 4 bytes per pixel for the 32-bit formats and 1 for grey.
      std::memcpy(writable.bits(0) + static_cast<std::ptrdiff_t>(writable.bytesPerLine(0)) * y,
                  converted.constScanLine(y), converted.width() * (converted.depth() / 8));
    }
    writable.unmap();
    const auto pixels = frameFromVideo(writable);
    ASSERT_TRUE(pixels) << format;
    const auto codes = reader.read(pixels->view());
    ASSERT_EQ(codes.size(), 1u) << format;
    EXPECT_EQ(codes[0].text, "4006381333931");
  }
  EXPECT_FALSE(frameFromVideo(QVideoFrame()));
}

}  // namespace
}  // namespace dz::platform::qtcam

int main(int argc, char** argv) {
  // Must be set before the application object, which picks its platform plugin on construction;
  // the test then needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
