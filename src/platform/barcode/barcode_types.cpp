/*
 * Holds the symbology list, the display names and the rule that turns scanner support and camera
 * permission into one availability value. The functions keep no changing state and depend only on
 * their arguments. The list also decides which formats BarcodeReader asks ZXing for, so a
 * symbology left out of it is not read.
 */
#include "platform/barcode/barcode_types.h"

#include <array>

namespace dz::platform {

std::span<const BarcodeSymbology> barcodeSymbologies() {
  // Static, because the returned span only points at the array and would dangle if it were a
  // local.
  static constexpr std::array kSymbologies{
      BarcodeSymbology::ean8,   BarcodeSymbology::ean13,   BarcodeSymbology::upcE,
      BarcodeSymbology::code39, BarcodeSymbology::code93,  BarcodeSymbology::code128,
      BarcodeSymbology::itf14,  BarcodeSymbology::qr,      BarcodeSymbology::dataMatrix};
  return kSymbologies;
}

std::string_view toString(BarcodeSymbology symbology) {
  switch (symbology) {
    case BarcodeSymbology::ean8: return "EAN-8";
    case BarcodeSymbology::ean13: return "EAN-13";
    case BarcodeSymbology::upcE: return "UPC-E";
    case BarcodeSymbology::code39: return "Code 39";
    case BarcodeSymbology::code93: return "Code 93";
    case BarcodeSymbology::code128: return "Code 128";
    case BarcodeSymbology::itf14: return "ITF-14";
    case BarcodeSymbology::qr: return "QR";
    case BarcodeSymbology::dataMatrix: return "Data Matrix";
  }
  // Reached only by a value outside the enum, which gets an empty name.
  return {};
}

BarcodeScannerAvailability barcodeScannerAvailability(bool isSupported, bool isAvailable,
                                                      CameraAuthorization authorization) {
  if (!isSupported || !isAvailable) return BarcodeScannerAvailability::unsupported;
  switch (authorization) {
    case CameraAuthorization::restricted:
    case CameraAuthorization::denied:
      return BarcodeScannerAvailability::permissionDenied;
    case CameraAuthorization::notDetermined:
    case CameraAuthorization::authorized:
      return BarcodeScannerAvailability::available;
  }
  return BarcodeScannerAvailability::unsupported;
}

}  // namespace dz::platform
