#pragma once
// File names of the image caches.
//
// sanitizeFileName keeps Unicode letters, numbers and "_" and turns every other character
// (grapheme cluster) into one "_". Because that maps different texts to one name ("p-1" and
// "p_1"), the cache names below add a short SHA-256 of the raw text after a "-", which the
// sanitised text never contains: two keys never share a file, and the per-product prefix of
// one product never matches another product's files. A long sanitised text is cut at a
// character boundary (names stay far below the 255 bytes a file name may have); the hash of the
// whole raw text after it keeps such names apart too.
#include <string>
#include <string_view>

namespace dz::services {

std::string sanitizeFileName(std::string_view text);

// "<sanitised id>-<hash of id>-": the start of every cache file of the product.
std::string productImageFilePrefix(std::string_view productId);

// The cache file of one product image: the product prefix, then the sanitised image path and
// the hash of the raw path.
std::string productImageFileName(std::string_view productId, std::string_view imagePath);

// The cache file of a logo path.
std::string logoFileName(std::string_view logoPath);

}  // namespace dz::services
