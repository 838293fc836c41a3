/*
 * Turns scanned images into upload bytes, working wholly in memory through a QBuffer. The PDF path
 * draws each image on a page cut to its size. The JPEG path encodes once, then gives up quality
 * and only after that pixels, stopping as soon as the bytes fit.
 */
#include "ui/admin/scan_files.h"

#include <QBuffer>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>

namespace dz::ui {
namespace {

// ExactMatch keeps the image's own size; a fuzzy match could snap to a standard paper size a few
// points off.
QPageSize pageSizeOf(const QImage& image) {
  return QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point, QString(),
                   QPageSize::ExactMatch);
}

// The JPEG bytes of `image` at `quality` (0 to 1), or empty when the encoder fails.
QByteArray encodeJpeg(const QImage& image, double quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "JPEG", static_cast<int>(std::lround(quality * 100)))) {
    return {};
  }
  return bytes;
}

}  // namespace

QByteArray makeScanPdf(const QList<QImage>& pages) {
  if (pages.isEmpty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The painter, declared last, is destroyed before the writer, which finishes the PDF; `bytes`
    // is complete only after this block.
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one pixel to one point
    writer.setPageLayout(QPageLayout(pageSizeOf(pages.first()), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (qsizetype index = 0; index < pages.size(); ++index) {
      const QImage& page = pages[index];
      if (index > 0) {
        // A new layout applies from the next page on, so it must be set before newPage().
        writer.setPageLayout(QPageLayout(pageSizeOf(page), QPageLayout::Portrait, QMarginsF()));
        writer.newPage();
      }
      painter.drawImage(QRectF(0, 0, page.width(), page.height()), page);
    }
  }
  return bytes;
}

QByteArray jpegWithinLimit(const QImage& image, std::size_t limit) {
  QByteArray bytes = encodeJpeg(image, 0.8);
  // Reads `bytes` afresh on each call. A failed first encoding has size 0, so both loops are
  // skipped and empty bytes are returned.
  const auto tooLarge = [&] { return static_cast<std::size_t>(bytes.size()) > limit; };
  // The repeated subtraction is intended: it tries 0.7 ... 0.4, then just above 0.3 and 0.2.
  double quality = 0.8;
  while (quality > 0.3 && tooLarge()) {
    quality -= 0.1;
    // A failed retry keeps the last good encoding, and the loop goes on.
    if (QByteArray smaller = encodeJpeg(image, quality); !smaller.isEmpty()) bytes = smaller;
  }
  QImage current = image;
  // Each round shrinks the previous round's picture: 1000x500 becomes 800x400, then 640x320.
  while (tooLarge()) {
    const int width = static_cast<int>(current.width() * 0.8);
    const int height = static_cast<int>(current.height() * 0.8);
    if (width < 1 || height < 1) break;  // nothing left to shrink: never loop for ever
    QImage reduced(width, height, QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, and transparent parts of the picture would let them
    // show through.
    reduced.fill(Qt::white);
    QPainter painter(&reduced);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), current);
    painter.end();
    current = reduced;
    if (QByteArray smaller = encodeJpeg(current, 0.7); !smaller.isEmpty()) bytes = smaller;
  }
  return bytes;
}

}  // namespace dz::ui
