#pragma once
// CameraBarcodeScanner: the live barcode reader over a frame source. While scanning, each frame
// is copied and handed to a FrameDecoder, which decodes it on its worker thread; the codes
// newly added to the view come back to the GUI thread and go to the delegate as one batch.
// A batch from frames taken before a stop (or before the latest start) is dropped, so nothing
// is delivered once stopScanning returns.
//
// GUI thread only (the decoding runs on the decoder's own thread). Destroying the reader stops
// the worker; no batch reaches the delegate afterwards. The delegate must outlive the reader.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "platform/barcode/barcode_scanner.h"
#include "platform/barcode/frame_decoder.h"
#include "platform/qt/camera/frame_source.h"

namespace dz::platform::qtcam {

class CameraBarcodeScanner final : public QObject, public BarcodeScanner {
  Q_OBJECT

 public:
  CameraBarcodeScanner(std::unique_ptr<FrameSource> source, BarcodeScannerDelegate& delegate,
                       QObject* parent = nullptr);
  ~CameraBarcodeScanner() override;

  bool isScanning() const override { return scanning_; }
  void startScanning() override;
  void stopScanning() override;

  FrameSource& source() { return *source_; }
  // Blocks until the frames handed over so far are decoded; their batch, if any, is then
  // queued to the GUI thread. For tests and benchmarks.
  void waitForDecoding() { decoder_->waitIdle(); }

 private:
  void onFrame(const QVideoFrame& frame);
  void deliver(std::uint64_t session, const std::vector<RecognizedItem>& items);

  std::unique_ptr<FrameSource> source_;
  BarcodeScannerDelegate& delegate_;
  bool scanning_ = false;
  std::uint64_t session_ = 0;  // raised by each start and stop
  // Last: destroyed (its worker joined) before anything its callback touches.
  std::unique_ptr<FrameDecoder> decoder_;
};

}  // namespace dz::platform::qtcam
