/*
 * Splits UTF-8 text into user-perceived characters and lower-cases it, both through ICU. The
 * splitting walks the caller's own bytes and returns views into them, so the results are valid
 * only as long as that buffer. Lower-casing goes through a UTF-16 copy and returns a new string.
 */
#include "model/text_units.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace dz::model {

namespace {

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

// ICU reports errors through a status instead of throwing; this turns a failed one into an
// exception naming the step.
void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

}  // namespace

std::vector<std::string_view> graphemeClusters(std::string_view text) {
  std::vector<std::string_view> characters;
  if (text.empty()) return characters;

  UErrorCode status = U_ZERO_ERROR;
  // A UTF-8 UText makes the iterator's boundaries byte offsets into `text` itself.
  std::unique_ptr<UText, UTextCloser> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  check(status, "ICU UTF-8 text");
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  check(status, "ICU character iterator");
  breaks->setText(utf8.get(), status);
  check(status, "ICU character iterator text");

  // Each boundary ends one character and starts the next: "e", a two-byte combining accent and "x"
  // give 0, 3, 4, so views of 3 and 1 bytes.
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
    characters.push_back(text.substr(static_cast<std::size_t>(start),
                                     static_cast<std::size_t>(end - start)));
    start = end;
  }
  return characters;
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The byte length may change ("İ" grows from two bytes to three), so offsets into `text` don't
  // apply to the result.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace dz::model
