// Decoding one 1280x720 camera frame holding an EAN-13 code: through our reader layer (copy of
// the frame's bytes as the camera path makes it, then BarcodeReader) against ZXing's own read
// of the same image. Prints the ratio (our layer's overhead) and the frame rate it allows.
#include <benchmark/benchmark.h>

#include <ZXing/ReadBarcode.h>

#include <cstdio>

#include "ratio_reporter.h"
#include "platform/barcode/barcode_reader.h"
#include "platform/barcode/testing/barcode_images.h"

namespace {

using namespace dz::platform;

const Frame& cameraFrame() {
  static const Frame frame = testing::toColour(
      testing::barcodeFrame(BarcodeSymbology::ean13, "4006381333931", 1280, 720),
      PixelLayout::bgrx);
  return frame;
}

void BM_OurReader(benchmark::State& state) {
  const BarcodeReader reader;
  for (auto _ : state) {
    const Frame copy = Frame::copyOf(cameraFrame().view());
    auto codes = reader.read(copy.view());
    if (codes.size() != 1) state.SkipWithError("no code read");
    benchmark::DoNotOptimize(codes);
  }
}
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond);

void BM_ZXingRead(benchmark::State& state) {
  const Frame& frame = cameraFrame();
  ZXing::DecodeHints hints;
  // The same nine symbologies our reader asks for.
  hints.setFormats(ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::EAN13 |
                   ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code39 |
                   ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Code128 |
                   ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::QRCode |
                   ZXing::BarcodeFormat::DataMatrix);
  hints.setMaxNumberOfSymbols(1);
  const ZXing::ImageView image(frame.bytes.data(), frame.width, frame.height,
                               ZXing::ImageFormat::BGRX, frame.rowStride);
  for (auto _ : state) {
    auto result = ZXing::ReadBarcode(image, hints);
    if (!result.isValid()) state.SkipWithError("no code read");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ZXingRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("our reader / ZXing alone", "BM_OurReader", "ours", "BM_ZXingRead",
                        "ZXing");
    const auto ours = reporter.meanSeconds.find("BM_OurReader");
    if (ours != reporter.meanSeconds.end() && ours->second > 0) {
      std::printf("frames per second one decoding worker allows: %.1f\n", 1.0 / ours->second);
    }
  });
}
