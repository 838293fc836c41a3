#include "engine/http/line_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dz::engine::http {
namespace {

using ::testing::ElementsAreArray;

// Feeds `bytes` in pieces of `piece` bytes and collects every line, the unterminated last one
// included.
std::vector<std::string> split(const std::string& bytes, std::size_t piece) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    splitter.append(std::string_view(bytes).substr(at, piece));
    while (auto line = splitter.nextLine()) lines.push_back(*line);
  }
  if (auto last = splitter.finish()) lines.push_back(*last);
  return lines;
}

struct SplitCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(HttpClientLineSplitter, SplitsTheSameAtEveryPieceBoundary) {
  const std::string arabic = "{\"name\":\"\xD9\x85\xD8\xA7\xD8\xA1 \xD9\xA5\xD9\xA0\xD9\xA0\"}";
  const std::vector<SplitCase> cases = {
      {"LF", "{\"a\":1}\n{\"b\":2}\n", {"{\"a\":1}", "{\"b\":2}"}},
      {"CRLF", "one\r\ntwo\r\n", {"one", "two"}},
      {"mixed terminators", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"multi-byte UTF-8", arabic + "\n" + arabic + "\r\n", {arabic, arabic}},
      {"empty lines kept", "a\n\n\r\nb\n", {"a", "", "", "b"}},
      {"last line without terminator", "a\nlast", {"a", "last"}},
      {"lone CR stays in the line", "a\rb\n", {"a\rb"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      EXPECT_THAT(split(c.bytes, piece), ElementsAreArray(c.lines))
          << c.name << ", pieces of " << piece << " bytes";
    }
  }
}

TEST(HttpClientLineSplitter, RepairsIllFormedUtf8WithReplacementCharacters) {
  // A truncated two-byte sequence and a stray continuation byte.
  EXPECT_THAT(split("a\xD9\n\x80z\n", 1),
              ElementsAreArray({std::string("a\xEF\xBF\xBD"), std::string("\xEF\xBF\xBDz")}));
}

TEST(HttpClientLineSplitter, KeepsLongStreamsInOrderWhileCompacting) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back("line " + std::to_string(i));
    bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  EXPECT_THAT(split(bytes, 4093), ElementsAreArray(expected));
}

}  // namespace
}  // namespace dz::engine::http
