#include "model/number_template.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/text_units.h"

namespace dz::model {

namespace {

// A character counts as numeric when its first scalar has a numeric type (digits of any
// script, fractions, Roman numerals, ...).
bool isNumeric(std::string_view character) {
  int32_t offset = 0;
  UChar32 scalar;
  U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), scalar);
  return scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The width a run of numeric characters spells: its ASCII digits as a decimal number, or 0
// when the run is empty, holds another numeric character or does not fit in 64 bits.
std::int64_t widthOf(const std::vector<std::string_view>& run) {
  std::string digits;
  for (std::string_view character : run) {
    if (character.size() != 1 || character[0] < '0' || character[0] > '9') return 0;
    digits += character[0];
  }
  std::int64_t width = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return width;
}

std::string padded(std::int64_t number, std::int64_t width) {
  const int capped = static_cast<int>(std::min<std::int64_t>(width, kMaxNumberTemplateWidth));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%0*lld", capped, static_cast<long long>(number));
  return buffer;
}

}  // namespace

std::string expandNumberTemplate(std::int64_t number, std::string_view templateText) {
  const std::vector<std::string_view> characters = graphemeClusters(templateText);
  const std::size_t count = characters.size();
  std::string out;
  out.reserve(templateText.size());

  std::size_t i = 0;
  while (i < count) {
    const bool placeholderStart =
        characters[i] == "{" && i + 2 < count && characters[i + 1] == "N";
    if (!placeholderStart) {
      out += characters[i++];
      continue;
    }
    if (characters[i + 2] == "}") {
      out += std::to_string(number);
      i += 3;
      continue;
    }
    if (characters[i + 2] == ":") {
      std::size_t runEnd = i + 3;
      while (runEnd < count && isNumeric(characters[runEnd])) ++runEnd;
      std::size_t close = runEnd;
      while (close < count && characters[close] != "}") ++close;
      // A run that reaches the end, or no "}" after it, leaves the text as it is.
      if (runEnd < count && close < count) {
        const std::vector<std::string_view> run(characters.begin() + static_cast<long>(i + 3),
                                                characters.begin() + static_cast<long>(runEnd));
        out += padded(number, widthOf(run));
        i = close + 1;
        continue;
      }
    }
    out += characters[i++];  // the "{" stays; the walk goes on with the "N"
  }
  return out;
}

}  // namespace dz::model
