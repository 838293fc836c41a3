#pragma once
// Receipts as PDF documents, drawn as vectors from the same layouts the printer and the screen
// use: the 80 mm thermal receipt as one long page 226.7716535433071 points (80 mm) wide, and the
// A4 invoice as one 595 × 842 point page per page of paginateReceipt. Text stays text (the
// bundled fonts are embedded as subsets), so it can be selected, searched and copied.
//
// Both need a QGuiApplication and run on the thread that owns it. Each call builds its own
// document in memory; nothing is shared between calls.
#include <optional>

#include <QByteArray>

#include "model/tenant_settings.h"
#include "printing/receipt_data.h"

namespace dz::printing {

// 80 mm at 72 points per inch.
inline constexpr double kThermalPdfPageWidth = 226.7716535433071;

// The thermal receipt laid out 576 units wide and scaled to the page width; the page is as high
// as the scaled layout, rounded to the nearest whole point (halves away from zero). nullopt when
// the layout has no area or the document cannot be written.
std::optional<QByteArray> makeThermalReceiptPDF(
    const ReceiptData& data, const model::TenantSettings& settings = model::TenantSettings::current());

// The A4 invoice: the receipt's lines split by paginateReceipt, page i of n showing the header
// when i = 0 and the totals when i = n − 1. A page whose layout has no area is left out.
// nullopt when the document cannot be written.
std::optional<QByteArray> makeA4ReceiptPDF(
    const ReceiptData& data, const model::TenantSettings& settings = model::TenantSettings::current());

}  // namespace dz::printing
