#pragma once
// BarcodeScanner: a live camera reader that can be started, stopped and asked whether it runs,
// and that reports the barcodes it newly recognises, in batches, to its delegate. Main thread
// only: every operation is called there and every batch is delivered there.
#include <span>

#include "platform/barcode/barcode_types.h"

namespace dz::platform {

class BarcodeScanner;

// Receives a reader's batches of newly recognised items. A code held steadily in view is
// reported once per appearance; items the reader keeps tracking or loses produce no batch.
class BarcodeScannerDelegate {
 public:
  virtual ~BarcodeScannerDelegate() = default;
  virtual void didAdd(BarcodeScanner& scanner, std::span<const RecognizedItem> items) = 0;
};

class BarcodeScanner {
 public:
  virtual ~BarcodeScanner() = default;

  virtual bool isScanning() const = 0;
  // Starts reading the camera. Throws when the camera cannot be started; the reader then stays
  // stopped and may be started again later.
  virtual void startScanning() = 0;
  // Stops reading; no batch is delivered after it returns. Does nothing when stopped.
  virtual void stopScanning() = 0;
};

}  // namespace dz::platform
