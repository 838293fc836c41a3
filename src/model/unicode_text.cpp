#include "model/unicode_text.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace dz::model {
namespace {

bool isAscii(std::string_view text) {
  for (unsigned char ch : text) {
    if (ch >= 0x80) return false;
  }
  return true;
}

// A character (grapheme cluster) iterator for this thread. Making one loads ICU's break rules,
// which costs far more than a walk over a short text; each thread keeps its own because an
// iterator holds the text it walks.
icu::BreakIterator* characterBreaks() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("ICU character iterator unavailable: ") +
                               u_errorName(status));
    }
    return made;
  }();
  return iterator.get();
}

const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || instance == nullptr) {
    throw std::runtime_error(std::string("ICU NFC normaliser unavailable: ") + u_errorName(status));
  }
  return *instance;
}

// The NFC form of valid UTF-8 text.
std::string toNfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString normalized = nfc().normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
      status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("NFC normalisation failed: ") + u_errorName(status));
  }
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

bool isWhitespace(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(UChar32 c) {
  if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
  const int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Trims scalars matching `strip` from both ends; an ill-formed byte sequence ends the trim.
std::string trimWith(std::string_view text, bool (*strip)(UChar32)) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !strip(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, begin, previous, c);
    if (c < 0 || !strip(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin),
                                 static_cast<std::size_t>(end - begin)));
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  int32_t i = 0;
  while (i < length) {
    // Runs of ASCII, most of any text the app reads (JSON, identifiers), are passed over eight
    // bytes at a time; a multi-byte sequence is checked by ICU.
    if (length - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & kHighBits) == 0) {
        i += 8;
        continue;
      }
    }
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::uint64_t unicodeScalarSum(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  std::uint64_t sum = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    sum += static_cast<std::uint64_t>(c);
  }
  return sum;
}

std::string repairUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const int32_t length = static_cast<int32_t>(bytes.size());
  std::string text;
  text.reserve(bytes.size() + 8);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    uint8_t encoded[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(encoded, n, c);
    text.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
  }
  return text;
}

bool canonicalEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  if (!isValidUtf8(a) || !isValidUtf8(b)) return false;
  return toNfc(a) == toNfc(b);
}

bool canonicalLess(std::string_view a, std::string_view b) {
  // UTF-8 byte order is scalar-value order, so NFC forms compare as bytes.
  const auto form = [](std::string_view text) {
    return isAscii(text) || !isValidUtf8(text) ? std::string(text) : toNfc(text);
  };
  return form(a) < form(b);
}

std::size_t canonicalHash(std::string_view text) {
  // ASCII is its own NFC form; invalid UTF-8 only ever equals itself, so its bytes are hashed.
  if (isAscii(text) || !isValidUtf8(text)) return std::hash<std::string_view>{}(text);
  return std::hash<std::string>{}(toNfc(text));
}

std::string trimWhitespace(std::string_view text) { return trimWith(text, isWhitespace); }

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimWith(text, isWhitespaceOrNewline);
}

std::string leadingGraphemes(std::string_view text, std::size_t count) {
  if (count == 0) return {};
  const icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::BreakIterator* characters = characterBreaks();
  characters->setText(unicode);
  int32_t boundary = characters->first();
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) return std::string(text);
    boundary = next;
  }
  std::string out;
  unicode.tempSubString(0, boundary).toUTF8String(out);
  return out;
}

}  // namespace dz::model
