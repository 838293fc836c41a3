/*
 * Moves frames from the source to the decoder and decoded batches back to the delegate. Each frame
 * carries the session number current when it was submitted, and the worker's callback only queues
 * a call to the GUI thread, where the number is compared again.
 */
#include "platform/qt/camera/camera_barcode_scanner.h"

#include <QMetaObject>

#include "platform/qt/camera/video_frame_conversion.h"

namespace dz::platform::qtcam {

CameraBarcodeScanner::CameraBarcodeScanner(std::unique_ptr<FrameSource> source,
                                           BarcodeScannerDelegate& delegate, QObject* parent)
    : QObject(parent), source_(std::move(source)), delegate_(delegate) {
  // The worker only posts to this object; Qt discards the posted call once the object is
  // gone, and the decoder (joined first, in the destructor) never outlives it.
  decoder_ = std::make_unique<FrameDecoder>(
      BarcodeReader(), [this](std::uint64_t session, std::vector<RecognizedItem> items) {
        QMetaObject::invokeMethod(
            this, [this, session, items = std::move(items)] { deliver(session, items); },
            Qt::QueuedConnection);
      });
  connect(source_.get(), &FrameSource::frameArrived, this, &CameraBarcodeScanner::onFrame);
}

CameraBarcodeScanner::~CameraBarcodeScanner() {
  decoder_.reset();
  source_->stop();
}

void CameraBarcodeScanner::startScanning() {
  if (scanning_) return;
  // Started first because it may throw: the reader then stays stopped with its session number
  // unchanged, and a later start can try again.
  source_->start();
  ++session_;
  scanning_ = true;
}

void CameraBarcodeScanner::stopScanning() {
  if (!scanning_) return;
  // Cleared before the source stops, so a frame announced during the stop is ignored.
  scanning_ = false;
  ++session_;
  source_->stop();
}

void CameraBarcodeScanner::onFrame(const QVideoFrame& frame) {
  if (!scanning_) return;
  if (auto pixels = frameFromVideo(frame)) decoder_->submit(session_, std::move(*pixels));
}

void CameraBarcodeScanner::deliver(std::uint64_t session,
                                   const std::vector<RecognizedItem>& items) {
  // The flag alone would miss a quick restart: the first start makes session 1, the stop 2, the
  // next start 3, so a batch tagged 1 is dropped although scanning is on.
  if (!scanning_ || session != session_) return;
  delegate_.didAdd(*this, items);
}

}  // namespace dz::platform::qtcam
