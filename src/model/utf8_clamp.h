#pragma once
// Cutting free text to a UTF-8 byte budget without breaking a character, for notes whose
// stored size is capped (500 bytes on an order line, 2000 on a whole order). Pure; safe from
// any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace dz::model {

// `text` unchanged when its UTF-8 size is at most `limit`; otherwise its longest prefix made of
// whole user-perceived characters (extended grapheme clusters: a letter with its combining
// marks, an emoji sequence, a flag, a CR LF pair) whose size is at most `limit`. Nothing is
// trimmed, normalised or marked as cut. A limit of 0 or below gives the empty text. Never fails.
std::string clampToUTF8Bytes(std::string_view text, std::int64_t limit);

}  // namespace dz::model
