#pragma once
// The values shared by every piece of barcode scanning: how a reader delivers (once or
// continuously), whether the camera reader can be used, the camera permission it reads, the
// symbologies recognised and the items a reader reports. Plain values; safe to copy anywhere.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dz::platform {

// continuous: every code recognised is delivered; oneShot: only the first, then the reader stops.
enum class BarcodeScanMode { continuous, oneShot };

enum class BarcodeScannerAvailability { available, permissionDenied, unsupported };

// The camera permission as the platform reports it.
enum class CameraAuthorization { notDetermined, restricted, denied, authorized };

enum class BarcodeSymbology { ean8, ean13, upcE, code39, code93, code128, itf14, qr, dataMatrix };

// The nine symbologies recognised, in their fixed order; built once, shared, never changed.
std::span<const BarcodeSymbology> barcodeSymbologies();
// "EAN-8", "EAN-13", "UPC-E", "Code 39", "Code 93", "Code 128", "ITF-14", "QR", "Data Matrix".
std::string_view toString(BarcodeSymbology symbology);

// The availability probe's rule: an unsupported or unavailable scanner is `unsupported`
// whatever the permission; otherwise restricted or denied is `permissionDenied`, and not yet
// determined or authorised is `available` (the platform asks when the reader starts).
BarcodeScannerAvailability barcodeScannerAvailability(bool isSupported, bool isAvailable,
                                                      CameraAuthorization authorization);

// One item a reader newly recognised. Only barcodes carry a payload worth delivering; the
// payload is absent when the code's bytes could not be read as text.
struct RecognizedItem {
  bool isBarcode = true;
  std::optional<std::string> payload;
  friend bool operator==(const RecognizedItem&, const RecognizedItem&) = default;
};

}  // namespace dz::platform

template <>
struct std::hash<dz::platform::BarcodeScanMode> {
  std::size_t operator()(dz::platform::BarcodeScanMode mode) const noexcept {
    return std::hash<int>{}(static_cast<int>(mode));
  }
};

template <>
struct std::hash<dz::platform::BarcodeScannerAvailability> {
  std::size_t operator()(dz::platform::BarcodeScannerAvailability value) const noexcept {
    return std::hash<int>{}(static_cast<int>(value));
  }
};
