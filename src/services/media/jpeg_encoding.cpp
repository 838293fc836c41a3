/*
 * Fits photos into a pixel size and, where asked, a byte size before upload. jpegData scales once
 * and then lowers only the quality; encodeProductImageForUpload calls it again with smaller sides
 * when that is not enough.
 */
#include "services/media/jpeg_encoding.h"

#include <algorithm>
#include <cmath>

namespace dz::services {

std::optional<std::string> jpegData(const platform::ImageCodec& codec, const platform::Image& image,
                                    double longestSide, double quality,
                                    std::optional<std::size_t> byteLimit) {
  const double width = image.width();
  const double height = image.height();
  if (width <= 0 || height <= 0) return std::nullopt;
  // For 4000 x 3000 and a side of 1600 the factor is 0.4, giving 1600 x 1200. A 4000 x 1 image
  // would become 0.4 pixels high and is refused below.
  const double factor = std::min(longestSide / std::max(width, height), 1.0);
  const double targetWidth = width * factor;
  const double targetHeight = height * factor;
  if (targetWidth < 1 || targetHeight < 1) return std::nullopt;
  // A renderer of a fractional size covers it with whole pixels.
  const int pixelWidth = static_cast<int>(std::ceil(targetWidth));
  const int pixelHeight = static_cast<int>(std::ceil(targetHeight));

  auto bytes = codec.encodeJpeg(image, pixelWidth, pixelHeight, quality);
  if (!bytes || !byteLimit) return bytes;
  // The comparison leaves a little room for the float error of repeated subtraction, so that
  // 0.75 steps down to 0.25 and no further.
  while (bytes->size() > *byteLimit && quality > 0.3 + 1e-9) {
    quality -= 0.1;
    auto smaller = codec.encodeJpeg(image, pixelWidth, pixelHeight, quality);
    // A failed retry keeps the previous bytes, although they exceed the limit.
    if (!smaller) break;
    bytes = std::move(smaller);
  }
  return bytes;
}

std::optional<std::string> encodeProductImageForUpload(const platform::ImageCodec& codec,
                                                       const platform::Image& image) {
  if (image.width() <= 0 || image.height() <= 0) return std::nullopt;
  double longestSide = 1600;
  for (int attempt = 0; attempt < 12; ++attempt) {
    auto bytes = jpegData(codec, image, longestSide, 0.75, kProductPhotoByteLimit);
    if (!bytes) return std::nullopt;
    // jpegData may return bytes above the limit, so the size is checked again here. The sides run
    // 1600, 1280, 1024 and so on, each starting again at quality 0.75.
    if (bytes->size() <= kProductPhotoByteLimit) return bytes;
    longestSide *= 0.8;
  }
  return std::nullopt;
}

std::optional<std::string> encodeChequePhoto(const platform::ImageCodec& codec,
                                             const platform::Image& image) {
  return jpegData(codec, image, 1600, 0.7);
}

}  // namespace dz::services
