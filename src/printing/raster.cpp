#include "printing/raster.h"

#include <cstddef>

namespace dz::printing {
namespace {

// Grey value of one pixel drawn over opaque white, by the same weights as qGray.
inline int greyOverWhite(QRgb pixel, bool premultiplied) {
  const int alpha = qAlpha(pixel);
  int r = qRed(pixel);
  int g = qGreen(pixel);
  int b = qBlue(pixel);
  if (alpha != 255) {
    const int white = 255 - alpha;
    if (premultiplied) {
      r += white;
      g += white;
      b += white;
    } else {
      r = (r * alpha + 255 * white + 127) / 255;
      g = (g * alpha + 255 * white + 127) / 255;
      b = (b * alpha + 255 * white + 127) / 255;
    }
  }
  return qGray(r, g, b);
}

}  // namespace

MonoBitmap rasterize1Bit(const QImage& image, std::uint8_t threshold) {
  const int w = image.width();
  const int h = image.height();
  if (image.isNull() || w < 1 || h < 1) return {};

  // Read grey bytes straight from 8-bit grey images and 32-bit pixels from the usual colour
  // formats; anything else is converted once.
  QImage source = image;
  const QImage::Format format = image.format();
  const bool grey = format == QImage::Format_Grayscale8;
  const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
  if (!grey && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && !premultiplied) {
    source = image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) return {};
  }

  MonoBitmap out;
  out.width = w;
  out.height = h;
  out.bytesPerRow = (w + 7) / 8;
  out.data.assign(static_cast<std::size_t>(h) * static_cast<std::size_t>(out.bytesPerRow), 0);

  for (int i = 0; i < h; ++i) {
    // Raster row i is the image's row h − 1 − i; pixel x lands on dot w − 1 − x.
    const uchar* line = source.constScanLine(h - 1 - i);
    std::uint8_t* row = out.data.data() + static_cast<std::size_t>(i) * out.bytesPerRow;
    for (int x = 0; x < w; ++x) {
      const int value =
          grey ? line[x]
               : greyOverWhite(reinterpret_cast<const QRgb*>(line)[x], premultiplied);
      if (value < threshold) {
        const int d = w - 1 - x;
        row[d / 8] |= static_cast<std::uint8_t>(0x80u >> (d % 8));
      }
    }
  }
  return out;
}

QImage uprightImage(const MonoBitmap& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 || bitmap.bytesPerRow < (bitmap.width + 7) / 8 ||
      bitmap.data.size() <
          static_cast<std::size_t>(bitmap.height) * static_cast<std::size_t>(bitmap.bytesPerRow)) {
    return {};
  }
  QImage image(bitmap.width, bitmap.height, QImage::Format_Grayscale8);
  if (image.isNull()) return {};
  for (int i = 0; i < bitmap.height; ++i) {
    const std::uint8_t* row =
        bitmap.data.data() + static_cast<std::size_t>(i) * bitmap.bytesPerRow;
    uchar* line = image.scanLine(bitmap.height - 1 - i);
    for (int d = 0; d < bitmap.width; ++d) {
      const bool black = (row[d / 8] & (0x80u >> (d % 8))) != 0;
      line[bitmap.width - 1 - d] = black ? 0 : 255;
    }
  }
  return image;
}

}  // namespace dz::printing
