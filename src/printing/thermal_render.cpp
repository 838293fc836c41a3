/*
 * Lays the receipt out at the requested width, paints the display list onto a white image and, for
 * the printer, thresholds that image to one bit per dot. The bitmap function builds on the image
 * function and passes its null image on as nullopt.
 */
#include "printing/thermal_render.h"

#include <cmath>

#include <QPainter>

#include "printing/receipt_view.h"

namespace dz::printing {

QImage renderReceiptImage(const ReceiptData& data, int width,
                          const model::TenantSettings& settings) {
  if (width < 1) return {};
  const DisplayList list = ReceiptView{data}.layout(double(width), settings);
  const double height = std::ceil(list.size.height());
  // Written as a negated range so that NaN is refused too, and checked before the cast so the
  // height fits an int.
  if (!(height >= 1 && height <= 1'000'000)) return {};
  QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.setDevicePixelRatio(1.0);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintDisplayList(painter, list);
  return image;
}

std::optional<MonoBitmap> renderReceiptBitmap(const ReceiptData& data, int width,
                                              const model::TenantSettings& settings) {
  const QImage image = renderReceiptImage(data, width, settings);
  if (image.isNull()) return std::nullopt;
  return rasterize1Bit(image, kPrintThreshold);
}

}  // namespace dz::printing
