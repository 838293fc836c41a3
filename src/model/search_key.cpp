/*
 * Builds the search key in three steps: ICU lower-cases the text, a walk over its code points
 * folds or drops each one, and the UTF-8 result is trimmed.
 */
#include "model/search_key.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/unicode_text.h"

namespace dz::model {
namespace {

// The folded scalar, or U_SENTINEL when the scalar is dropped.
UChar32 fold(UChar32 c) {
  switch (c) {
    case 0x0622: case 0x0623: case 0x0625: case 0x0671:
      return 0x0627;
    case 0x0629:
      return 0x0647;
    case 0x0649:
      return 0x064A;
    case 0x0640: case 0x0670:
      return U_SENTINEL;
    default:
      break;
  }
  if (c >= 0x064B && c <= 0x0652) return U_SENTINEL;
  // The distance from the block's zero carries over, so U+0663 becomes '0' + 3.
  if (c >= 0x0660 && c <= 0x0669) return '0' + (c - 0x0660);
  if (c >= 0x06F0 && c <= 0x06F9) return '0' + (c - 0x06F0);
  return c;
}

}  // namespace

std::string normalizeForSearch(std::string_view text) {
  icu::UnicodeString lowered =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  lowered.toLower(icu::Locale::getRoot());
  icu::UnicodeString folded;
  // Steps by code point, so a surrogate pair is folded as one scalar.
  for (int32_t i = 0; i < lowered.length(); i = lowered.moveIndex32(i, 1)) {
    const UChar32 c = fold(lowered.char32At(i));
    if (c != U_SENTINEL) folded.append(c);
  }
  std::string out;
  folded.toUTF8String(out);
  // Trimming comes last because dropping a leading tatweel can leave a space at the front.
  return trimWhitespaceAndNewlines(out);
}

}  // namespace dz::model
