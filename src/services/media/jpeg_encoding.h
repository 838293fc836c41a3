#pragma once
// JPEG encoding of photos for upload: a general encoder (also used for cheque photos) and the
// product-upload encoder that keeps a photo under the platform's upload limit.
//
// Sizes are in pixels (one pixel a point). Nothing throws: the encoders answer nothing for an
// empty image, a target side below one pixel, a failed encoding, or (product upload) a photo
// that cannot be brought under the limit.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/image_codec.h"

namespace dz::services {

// 2016 x 1024 bytes, the platform's limit for one product photo.
inline constexpr std::size_t kProductPhotoByteLimit = 2064384;

// Scales the image down (never up) so its longer side is at most `longestSide`, encodes it with
// `quality`, and, given a byte limit, lowers the quality by 0.1 while the bytes exceed it and
// the quality is above 0.3. The result may still exceed the limit.
std::optional<std::string> jpegData(const platform::ImageCodec& codec, const platform::Image& image,
                                    double longestSide, double quality,
                                    std::optional<std::size_t> byteLimit = std::nullopt);

// At most kProductPhotoByteLimit bytes: starts at 1600 px and quality 0.75 and shrinks the side
// by a fifth, up to 12 attempts.
std::optional<std::string> encodeProductImageForUpload(const platform::ImageCodec& codec,
                                                       const platform::Image& image);

// A cheque photo: one encoding at 1600 px and quality 0.7, no size limit.
std::optional<std::string> encodeChequePhoto(const platform::ImageCodec& codec,
                                             const platform::Image& image);

}  // namespace dz::services
