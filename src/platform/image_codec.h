#pragma once
// ImageCodec: decoding of image bytes into bitmaps and JPEG encoding of bitmaps, behind a plain
// interface so that the services need no GUI library. The Qt implementation is QtImageCodec.
//
// Implementations are safe to use from any thread at once; an Image is immutable.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dz::platform {

// A decoded bitmap.
class Image {
 public:
  virtual ~Image() = default;
  virtual int width() const = 0;   // pixels
  virtual int height() const = 0;  // pixels
  // The size of the bitmap in memory (bytes per line times height).
  virtual std::size_t byteCount() const = 0;
};

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;

  // Decodes `bytes` with the stored orientation applied, scaled down (never up) so that its
  // longer side is at most `maxPixelSize`. Null when the bytes are not a readable image or the
  // source image is too large to decode safely.
  virtual std::shared_ptr<const Image> decode(std::string_view bytes, int maxPixelSize) const = 0;

  // Draws `image` into a bitmap of exactly width x height pixels and encodes it as JPEG with
  // `quality` from 0 to 1. nullopt when the encoding fails.
  virtual std::optional<std::string> encodeJpeg(const Image& image, int width, int height,
                                                double quality) const = 0;
};

}  // namespace dz::platform
