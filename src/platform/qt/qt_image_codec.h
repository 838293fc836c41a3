#pragma once
// QtImageCodec: ImageCodec over QImageReader and QImageWriter. Decoding reads straight to the
// scaled size and refuses sources whose full bitmap would exceed the allocation limit, so a huge
// image is "no image" rather than a memory spike. Safe from any thread.
#include <cstddef>
#include <cstdint>

#include <QImage>

#include "platform/image_codec.h"

namespace dz::platform {

class QtImageCodec final : public ImageCodec {
 public:
  // Sources whose decoded bitmap (4 bytes a pixel) would be larger are refused.
  static constexpr std::size_t kAllocationLimitBytes = std::size_t{256} * 1024 * 1024;

  std::shared_ptr<const Image> decode(std::string_view bytes, int maxPixelSize) const override;
  std::optional<std::string> encodeJpeg(const Image& image, int width, int height,
                                        double quality) const override;

  // A codec image made from raw ARGB pixels (for callers that draw their own pictures).
  static std::shared_ptr<const Image> fromArgb(int width, int height, const std::uint32_t* pixels);
  // A codec image holding `image` as it is (a camera frame made a picture); null for a null image.
  static std::shared_ptr<const Image> fromQImage(QImage image);
  // The bitmap of an image this codec made, for drawing it on screen; a null QImage for an image
  // of another codec.
  static QImage toQImage(const Image& image);
};

}  // namespace dz::platform
