#pragma once
// The decoder library's format for each symbology the app reads. Kept out of
// barcode_reader.h so that its users do not see the library's headers.
#include <ZXing/BarcodeFormat.h>

#include "platform/barcode/barcode_types.h"

namespace dz::platform {

ZXing::BarcodeFormat zxingFormat(BarcodeSymbology symbology);

}  // namespace dz::platform
