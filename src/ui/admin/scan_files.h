#pragma once
// The files a document scan becomes before it goes into a page's file input: a PDF of every
// page, or a JPEG of one page that stays within the upload limit. GUI-thread free: any thread.
#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstddef>

namespace dz::ui {

inline constexpr std::size_t kScanJpegLimit = 1'800'000;

// A PDF with one page per image, in order; each page takes its image's size (one pixel to one
// point) and the image fills it. Empty for no images.
QByteArray makeScanPdf(const QList<QImage>& pages);

// `image` as a JPEG of at most `limit` bytes: quality 0.8, then lower qualities in steps of 0.1
// down to about 0.2, then the picture redrawn at 80 % of its width and height at quality 0.7
// until it fits. Empty when the first encoding fails. When the picture cannot shrink any more
// (a side of one pixel) the last encoding is returned as it is.
QByteArray jpegWithinLimit(const QImage& image, std::size_t limit = kScanJpegLimit);

}  // namespace dz::ui
