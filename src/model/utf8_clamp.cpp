#include "model/utf8_clamp.h"

#include "model/text_units.h"

namespace dz::model {

std::string clampToUTF8Bytes(std::string_view text, std::int64_t limit) {
  if (limit >= 0 && text.size() <= static_cast<std::uint64_t>(limit)) return std::string(text);
  if (limit <= 0) return {};

  const auto budget = static_cast<std::size_t>(limit);
  std::size_t kept = 0;
  for (std::string_view character : graphemeClusters(text)) {
    if (character.size() > budget - kept) break;
    kept += character.size();
  }
  // The characters are consecutive views into `text`, so the kept ones are its first bytes.
  return std::string(text.substr(0, kept));
}

}  // namespace dz::model
