#include "engine/http/line_splitter.h"

#include "engine/http/http_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dz::engine::http {
namespace {

using ::testing::ElementsAreArray;

// Feeds `bytes` in pieces of `piece` bytes and collects every line, the unterminated last one
// included. In place, each piece is written into room the splitter prepared, larger than the
// piece (as a network read that fills only part of its room).
std::vector<std::string> split(const std::string& bytes, std::size_t piece, bool inPlace = false) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view bytesOfPiece = std::string_view(bytes).substr(at, piece);
    if (inPlace) {
      char* room = splitter.prepare(bytesOfPiece.size() + 5);
      std::memcpy(room, bytesOfPiece.data(), bytesOfPiece.size());
      splitter.commit(bytesOfPiece.size());
    } else {
      splitter.append(bytesOfPiece);
    }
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
      for (const bool inPlace : {false, true}) {
        EXPECT_THAT(split(c.bytes, piece, inPlace), ElementsAreArray(c.lines))
            << c.name << ", pieces of " << piece << " bytes" << (inPlace ? ", in place" : "");
      }
    }
  }
}

// Long runs of ASCII are checked a word at a time: a sequence anywhere among them, before,
// inside or after a whole word, is still checked.
TEST(HttpClientLineSplitter, ChecksUtf8AtEveryOffsetOfAnAsciiRun) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (std::size_t before = 0; before <= 17; ++before) {
    for (std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
      const std::string head(before, 'a');
      const std::string tail(after, 'b');
      SCOPED_TRACE(std::to_string(before) + " ASCII bytes before, " + std::to_string(after) +
                   " after");
      // A well-formed two-byte letter passes as it is; a truncated one and a stray continuation
      // byte are replaced.
      EXPECT_THAT(split(head + "\xD9\x85" + tail + "\n", 64),
                  ElementsAreArray({head + "\xD9\x85" + tail}));
      EXPECT_THAT(split(head + "\xD9" + tail + "\n", 64),
                  ElementsAreArray({head + replacement + tail}));
      EXPECT_THAT(split(head + "\x80" + tail + "\n", 64),
                  ElementsAreArray({head + replacement + tail}));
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
  EXPECT_THAT(split(bytes, 4093, /*inPlace=*/true), ElementsAreArray(expected));
}


// A line may be as long as the limit, terminated or not; one byte more is refused, and a stream
// that never breaks its line is refused once the limit is passed, not when it ends.
TEST(SyncLineLimits, TheLineSplitterRefusesALineLongerThanItsLimit) {
  constexpr std::size_t kLimit = 100;
  const auto feed = [](const std::string& bytes) {
    LineSplitter splitter(kLimit);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      splitter.append(std::string_view(bytes).substr(at, 7));
      while (auto line = splitter.nextLine()) lines.push_back(*line);
    }
    if (auto last = splitter.finish()) lines.push_back(*last);
    return lines;
  };
  const std::string longest(kLimit, 'x');
  for (const char* terminator : {"\n", "\r\n", ""}) {
    SCOPED_TRACE(std::string("terminator of ") + std::to_string(std::strlen(terminator)) + " bytes");
    EXPECT_THAT(feed("a\n" + longest + terminator), ElementsAreArray({std::string("a"), longest}));
    try {
      feed("a\n" + longest + "x" + terminator);
      ADD_FAILURE() << "the long line was accepted";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpError::Kind::badResponse);
      EXPECT_STREQ(error.what(), "A line of the response is longer than 100 bytes");
    }
  }

  LineSplitter splitter(kLimit);
  std::size_t fed = 0;
  EXPECT_THROW(
      for (;;) {
        splitter.append(std::string(10, 'y'));
        fed += 10;
        ASSERT_FALSE(splitter.nextLine());
      },
      HttpError);
  EXPECT_LE(fed, kLimit + 10);
}

}  // namespace
}  // namespace dz::engine::http
