#include "model/number_template.h"

#include <string>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(NumberTemplate, ExpandsPlaceholdersAndCopiesEverythingElse) {
  struct Case {
    std::int64_t number;
    const char* templateText;
    const char* expected;
  };
  const Case cases[] = {
      {7, "ORD-{N}", "ORD-7"},
      {7, "ORD-{N:4}", "ORD-0007"},
      {7, "A{N:3x}B", "A007B"},    // characters between the width and "}" are dropped
      {7, "{N}-{N}", "7-7"},
      {7, "{N:}", "7"},            // empty width pads nothing
      {7, "{N:3}}", "007}"},
      {7, "{{N}}", "{7}"},
      {1234567, "{N:4}", "1234567"},
      {-7, "{N:4}", "-007"},       // printf semantics: the sign counts toward the width
      {7, "", ""},
      // Not placeholders: copied as they are.
      {7, "{n}", "{n}"},
      {7, "{N", "{N"},
      {7, "{N:3", "{N:3"},         // the width run reaches the end
      {7, "{N:3x", "{N:3x"},       // no "}" after the run
      {7, "{N:", "{N:"},
      {7, "{Nx}", "{Nx}"},
      {7, "تسلسل {N:2}", "تسلسل 07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expandNumberTemplate(c.number, c.templateText), c.expected)
        << c.number << " in \"" << c.templateText << '"';
  }
}

TEST(NumberTemplate, WidthsOtherThanAsciiDigitsCountAsZero) {
  EXPECT_EQ(expandNumberTemplate(7, "{N:\u0663}"), "7");          // Arabic-Indic three
  EXPECT_EQ(expandNumberTemplate(7, "{N:3\u0663}"), "7");
  EXPECT_EQ(expandNumberTemplate(7, "{N:\u00BD}"), "7");          // one half is numeric too
  EXPECT_EQ(expandNumberTemplate(7, "{N:99999999999999999999}"), "7");  // beyond 64 bits
}

TEST(NumberTemplate, WalksWholeCharactersNotBytesOrScalars) {
  // "}" with a combining accent is a different character, so this is no placeholder.
  EXPECT_EQ(expandNumberTemplate(7, "{N}\u0301"), "{N}\u0301");
  // A combining mark on the "3" keeps it numeric but not an ASCII digit: width 0.
  EXPECT_EQ(expandNumberTemplate(7, "{N:3\u0301}"), "7");
}

TEST(NumberTemplate, HugeWidthIsCappedSoTheTextStaysSmall) {
  const std::string capped = std::string(31, '0') + "7";
  EXPECT_EQ(expandNumberTemplate(7, "{N:32}"), capped);
  EXPECT_EQ(expandNumberTemplate(7, "{N:2000000000}"), capped);
  EXPECT_EQ(expandNumberTemplate(7, "{N:9223372036854775807}"), capped);
  EXPECT_EQ(expandNumberTemplate(7, "#{N:99999}-{N:99999}"), "#" + capped + "-" + capped);
}

}  // namespace
}  // namespace dz::model
