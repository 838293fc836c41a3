#pragma once
// The store logo turned into the black-and-white image receipts print. Safe from any thread
// (image decoding and drawing touch only their own buffers).
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>

namespace dz::printing {

// The width and threshold every caller uses for receipt logos.
inline constexpr int kLogoMaxWidth = 360;
inline constexpr std::uint8_t kLogoThreshold = 150;

// Decodes the image file in `data` (PNG, JPEG and the other formats Qt reads; orientation
// metadata is not applied), scales it to at most `maxWidth` pixels wide keeping its aspect
// ratio (never enlarging; at least 1 pixel high), draws it over white and maps every grey value
// ≥ `threshold` to 255 and every other to 0. The result is QImage::Format_Grayscale8.
// nullopt when the data cannot be decoded, has no pixels, or is too large for the image
// reader's allocation limit (which is kept, so a huge logo costs no huge allocation), or when
// an image cannot be created. Thresholding the result again changes nothing.
std::optional<QImage> makeThresholdedLogo(std::span<const std::uint8_t> data, int maxWidth,
                                          std::uint8_t threshold);

}  // namespace dz::printing
