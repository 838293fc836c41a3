#include "services/media/image_file_names.h"

#include <openssl/sha.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/text_units.h"

namespace dz::services {
namespace {

bool keepsCharacter(std::string_view cluster) {
  if (cluster == "_") return true;
  // A cluster is a letter or a number when its first scalar is; combining marks that follow
  // it belong to it.
  UChar32 c = 0;
  int32_t offset = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(cluster.data()), offset,
          static_cast<int32_t>(cluster.size()), c);
  if (c < 0) return false;
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The first 12 hexadecimal digits of the SHA-256 of `text`.
std::string shortHash(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 6; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

// A file name has at most 255 bytes on the file systems the caches live on. Each sanitised
// text of a cache name keeps at most this many bytes, so that a name with both texts and their
// hashes stays well within that.
constexpr std::size_t kTextBytesInName = 100;

// The sanitised text cut after its last whole character that fits in kTextBytesInName bytes.
// The hash of the whole raw text follows it in every name, so two texts that agree in their
// first bytes still get different names.
std::string shortenedForName(std::string sanitized) {
  if (sanitized.size() <= kTextBytesInName) return sanitized;
  std::size_t kept = 0;
  for (auto cluster : model::graphemeClusters(sanitized)) {
    if (kept + cluster.size() > kTextBytesInName) break;
    kept += cluster.size();
  }
  sanitized.resize(kept);
  return sanitized;
}

}  // namespace

std::string sanitizeFileName(std::string_view text) {
  std::string out;
  for (auto cluster : model::graphemeClusters(text)) {
    if (keepsCharacter(cluster)) {
      out += cluster;
    } else {
      out += '_';
    }
  }
  return out;
}

std::string productImageFilePrefix(std::string_view productId) {
  return shortenedForName(sanitizeFileName(productId)) + "-" + shortHash(productId) + "-";
}

std::string productImageFileName(std::string_view productId, std::string_view imagePath) {
  return productImageFilePrefix(productId) + shortenedForName(sanitizeFileName(imagePath)) + "-" +
         shortHash(imagePath);
}

std::string logoFileName(std::string_view logoPath) {
  return shortenedForName(sanitizeFileName(logoPath)) + "-" + shortHash(logoPath);
}

}  // namespace dz::services
