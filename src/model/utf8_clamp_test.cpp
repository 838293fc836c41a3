#include "model/utf8_clamp.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace dz::model {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kAlef = "\xD8\xA7";                    // ا, two bytes
const std::string kBehFatha = "\xD8\xA8\xD9\x8E";        // بَ: beh with a combining fatha
const std::string kAcuteE = "e\xCC\x81";                 // e + combining acute accent
const std::string kFlag = "\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6";  // regional indicators S A
const std::string kFamily =                              // man ZWJ woman ZWJ girl
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
const std::string kThumbsDark = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF";  // thumbs up + skin tone

struct ClampCase {
  const char* name;
  std::string text;
  std::int64_t limit;
  std::string expected;
};

TEST(Utf8Clamp, CutsToWholeCharactersWithinTheLimit) {
  const ClampCase cases[] = {
      {"600 ASCII to 500", std::string(600, 'x'), 500, std::string(500, 'x')},
      {"exactly the limit", std::string(500, 'x'), 500, std::string(500, 'x')},
      {"one byte over drops the last", std::string(499, 'x') + kAlef, 500, std::string(499, 'x')},
      {"250 Arabic letters pass whole", repeat(kAlef, 250), 500, repeat(kAlef, 250)},
      {"251 Arabic letters become 250", repeat(kAlef, 251), 500, repeat(kAlef, 250)},
      {"harakat stay on their letter", repeat(kBehFatha, 3), 10, repeat(kBehFatha, 2)},
      {"combining accent stays on its letter", "ab" + kAcuteE, 4, "ab"},
      {"flag is not split into indicators", "a" + kFlag, 8, "a"},
      {"ZWJ family is not split", "a" + kFamily, 18, "a"},
      {"ZWJ family fits whole", "a" + kFamily, 19, "a" + kFamily},
      {"skin tone stays with its emoji", kThumbsDark + kThumbsDark, 12, kThumbsDark},
      {"CR LF is one character", "ab\r\n", 3, "ab"},
      {"within the limit: unchanged", "  " + kAlef + " \n", 2000, "  " + kAlef + " \n"},
      {"nothing trimmed at the cut", "ab  cd", 4, "ab  "},
      {"first character too big", kFamily, 17, ""},
      {"limit 0", "abc", 0, ""},
      {"negative limit", "abc", -1, ""},
      {"empty text", "", 500, ""},
      {"empty text, negative limit", "", -5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clampToUTF8Bytes(c.text, c.limit), c.expected) << c.name;
  }
}

// Every limit over a text mixing the kinds of character: the result is always the text up to
// the last character boundary at or below the limit.
TEST(Utf8Clamp, EveryLimitStopsAtTheLastBoundaryThatFits) {
  const std::string text = "a" + kBehFatha + kFlag + kFamily + kAcuteE + "\r\n" + "z";
  // Byte offsets where a user-perceived character ends.
  const std::size_t boundaries[] = {0, 1, 5, 13, 31, 34, 36, 37};
  ASSERT_EQ(text.size(), 37u);

  for (std::int64_t limit = -1; limit <= 40; ++limit) {
    std::size_t expected = 0;
    for (std::size_t end : boundaries) {
      if (static_cast<std::int64_t>(end) <= limit) expected = end;
    }
    EXPECT_EQ(clampToUTF8Bytes(text, limit), text.substr(0, expected)) << "limit " << limit;
  }
}

TEST(Utf8Clamp, InvalidBytesWithinTheLimitComeBackUnchanged) {
  const std::string broken = "ab\xFF\xC3";
  EXPECT_EQ(clampToUTF8Bytes(broken, 4), broken);
  // Over the limit, each stray byte counts as a character of its own.
  EXPECT_EQ(clampToUTF8Bytes(broken, 3), "ab\xFF");
}

}  // namespace
}  // namespace dz::model
