#include "platform/barcode/barcode_coordinator.h"

#include <exception>
#include <utility>

#include "model/unicode_text.h"

namespace dz::platform {

namespace {

// A payload that carries a code: present and not blank. A blank one would reach the owner as
// an empty code once trimmed, and in one-shot mode would use up the only delivery.
bool carriesCode(const RecognizedItem& item) {
  return item.isBarcode && item.payload && !model::trimWhitespaceAndNewlines(*item.payload).empty();
}

}  // namespace

BarcodeCoordinator::BarcodeCoordinator(BarcodeCameraView parent, MainTaskPoster post)
    : parent_(std::move(parent)), post_(std::move(post)) {}

void BarcodeCoordinator::update(BarcodeCameraView view, BarcodeScanner& scanner) {
  parent_ = std::move(view);
  if (scanner.isScanning()) return;
  try {
    scanner.startScanning();
  } catch (const std::exception&) {
    // The camera area stays without deliveries until a later update starts it.
  }
}

void BarcodeCoordinator::didAdd(BarcodeScanner& scanner, std::span<const RecognizedItem> items) {
  for (const RecognizedItem& item : items) {
    if (!carriesCode(item)) continue;
    auto deliver = [onScan = parent_.onScan, code = *item.payload] {
      if (onScan) onScan(code);
    };
    if (parent_.mode == BarcodeScanMode::continuous) {
      post_(std::move(deliver));
      continue;
    }
    if (consumed_) return;
    consumed_ = true;
    scanner.stopScanning();
    post_(std::move(deliver));
    return;
  }
}

}  // namespace dz::platform
