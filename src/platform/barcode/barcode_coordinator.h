#pragma once
// BarcodeCoordinator: the delegate of one live reader. It hands each code the reader newly
// recognises to its owner's `onScan`, either every code (continuous) or only the first
// (oneShot, after which the reader is stopped and nothing more is delivered for the life of
// the coordinator).
//
// Each delivery runs as its own main-thread task, posted in batch order; in one-shot mode the
// coordinator is marked consumed and the reader stopped before the task is posted, so a second
// batch arriving before the first delivery has run delivers nothing. A payload that is absent,
// empty or only white space and line breaks is never delivered and does not use up the one
// shot; any other payload is delivered as read, untrimmed.
//
// Main thread only.
#include <functional>
#include <string>

#include "platform/barcode/barcode_scanner.h"

namespace dz::platform {

// What the reader's owner asks of it: the delivery mode and the callback taking each code.
struct BarcodeCameraView {
  BarcodeScanMode mode = BarcodeScanMode::continuous;
  std::function<void(const std::string&)> onScan;
};

// Queues a task to run later on the main thread, in the order queued.
using MainTaskPoster = std::function<void(std::function<void()>)>;

class BarcodeCoordinator final : public BarcodeScannerDelegate {
 public:
  BarcodeCoordinator(BarcodeCameraView parent, MainTaskPoster post);
  BarcodeCoordinator(const BarcodeCoordinator&) = delete;
  BarcodeCoordinator& operator=(const BarcodeCoordinator&) = delete;

  // Takes the owner's newest view (its mode and onScan replace the old ones; `consumed` keeps
  // its value), then starts the reader when it is not scanning. A failure to start is ignored:
  // the next update tries again.
  void update(BarcodeCameraView view, BarcodeScanner& scanner);

  void didAdd(BarcodeScanner& scanner, std::span<const RecognizedItem> items) override;

  const BarcodeCameraView& parent() const { return parent_; }
  bool consumed() const { return consumed_; }

 private:
  BarcodeCameraView parent_;
  MainTaskPoster post_;
  bool consumed_ = false;
};

}  // namespace dz::platform
