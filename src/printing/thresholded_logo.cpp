/*
 * Turns encoded logo bytes into a pure black-and-white greyscale image in one pass: decode, shrink
 * if too wide, flatten onto white, then threshold each pixel. A failure at any checked step gives
 * nullopt.
 */
#include "printing/thresholded_logo.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

namespace dz::printing {

std::optional<QImage> makeThresholdedLogo(std::span<const std::uint8_t> data, int maxWidth,
                                          std::uint8_t threshold) {
  if (data.empty() || maxWidth < 1) return std::nullopt;

  // The reader reads the bytes in place; its default allocation limit stays in force.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<qsizetype>(data.size()));
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QImage decoded = reader.read();
  const int w = decoded.width();
  const int h = decoded.height();
  if (decoded.isNull() || w < 1 || h < 1) return std::nullopt;

  const int tw = std::min(w, maxWidth);
  // A 720 by 400 logo with maxWidth 360 becomes 360 by 200. A 1000 by 1 logo would round from 0.36
  // to 0, so the height is held at 1.
  const int th = std::max(1, static_cast<int>(std::round(double(tw) * double(h) / double(w))));

  // Scale with area averaging, then composite over opaque white so transparent parts of the
  // logo come out white.
  const QImage scaled = (tw == w && th == h)
                            ? decoded
                            : decoded.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Format_RGB32 stores each pixel as a QRgb, which lets the loop below read scan lines through
  // that type.
  QImage canvas(tw, th, QImage::Format_RGB32);
  QImage grey(tw, th, QImage::Format_Grayscale8);
  if (scaled.isNull() || canvas.isNull() || grey.isNull()) return std::nullopt;
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, tw, th), scaled);
  }

  for (int y = 0; y < th; ++y) {
    const QRgb* source = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    uchar* target = grey.scanLine(y);
    // With threshold 150, a grey of 149 becomes 0 and 150 becomes 255.
    for (int x = 0; x < tw; ++x) target[x] = qGray(source[x]) >= threshold ? 255 : 0;
  }
  return grey;
}

}  // namespace dz::printing
