#pragma once
// Unicode helpers shared by the domain values: text equality and hashing by canonical
// equivalence, trimming with the two white-space sets the app uses, and cutting a text after a
// number of user-perceived characters. Texts are UTF-8. All functions are pure and safe to call
// from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dz::model {

// True when the two texts are canonically equivalent (the same after NFC normalisation), so a
// precomposed "é" equals "e" followed by a combining acute accent. Texts that are not valid
// UTF-8 are compared byte for byte and never equal a different byte sequence.
bool canonicalEquals(std::string_view a, std::string_view b);

// A hash that agrees with canonicalEquals: canonically equivalent texts hash alike.
std::size_t canonicalHash(std::string_view text);

// Orders texts by their Unicode scalar values after NFC normalisation (not by any locale's
// collation); consistent with canonicalEquals. Invalid UTF-8 is compared byte for byte.
bool canonicalLess(std::string_view a, std::string_view b);

// Hash and equality functors for unordered containers keyed by text.
struct CanonicalTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return canonicalHash(text); }
};
struct CanonicalTextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return canonicalEquals(a, b); }
};

// Unordered containers keyed by text, where canonically equivalent keys are the same key.
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, CanonicalTextHash, CanonicalTextEqual>;
using TextSet = std::unordered_set<std::string, CanonicalTextHash, CanonicalTextEqual>;

// True for valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// The sum of the Unicode scalar values of the text read as UTF-8, each ill-formed sequence
// counting as U+FFFD. Colours derived from a name or an id take this modulo 360 as their hue.
std::uint64_t unicodeScalarSum(std::string_view text);

// The text decoded as UTF-8 with every ill-formed sequence (each maximal subpart) replaced by
// U+FFFD; valid UTF-8 comes back unchanged.
std::string repairUtf8(std::string_view bytes);

// Removes white space from both ends: space separators (general category Zs) and the tab.
// Line breaks stay.
std::string trimWhitespace(std::string_view text);

// Removes white space and line breaks from both ends: the separators of category Z (Zs, Zl,
// Zp), the tab, U+000A to U+000D and U+0085.
std::string trimWhitespaceAndNewlines(std::string_view text);

// The first `count` user-perceived characters (extended grapheme clusters) of the text, or the
// whole text when it has fewer.
std::string leadingGraphemes(std::string_view text, std::size_t count);

}  // namespace dz::model
