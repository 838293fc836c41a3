#pragma once
// Drawing the thermal receipt for the printer: the receipt view painted at scale 1 (one layout
// unit one pixel one printer dot) onto a white image, then reduced to the printer's 1-bit
// raster. Needs a QGuiApplication; painting touches only its own image.
#include <optional>

#include <QImage>

#include "model/tenant_settings.h"
#include "printing/raster.h"
#include "printing/receipt_data.h"

namespace dz::printing {

// The receipt painted black on white, exactly `width` pixels wide and as tall as its content
// (rounded up), device pixel ratio 1. A null image when no image of that size can be made.
QImage renderReceiptImage(const ReceiptData& data, int width,
                          const model::TenantSettings& settings = model::TenantSettings::current());

// rasterize1Bit of renderReceiptImage with kPrintThreshold; nullopt when no image was made.
std::optional<MonoBitmap> renderReceiptBitmap(
    const ReceiptData& data, int width,
    const model::TenantSettings& settings = model::TenantSettings::current());

}  // namespace dz::printing
