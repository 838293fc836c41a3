#include "model/search_key.h"

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(SearchKey, FoldsArabicVariantsCaseDigitsAndSurroundingSpace) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {" أحمد ", "احمد"},
      {"إيمان آمنة ٱلبيت", "ايمان امنه البيت"},
      {"مدرسة", "مدرسه"},
      {"مستشفى", "مستشفي"},
      {"ABC Tea", "abc tea"},
      {"مـُحَمَّد", "محمد"},           // tatweel and harakat dropped
      {"رحمٰن", "رحمن"},               // superscript alef dropped
      {"قطعة ١٢ و۳", "قطعه 12 و3"},
      {"سؤال شاطئ ٫٬", "سؤال شاطئ ٫٬"},  // hamza carriers and separators kept
      {"\n\t x \u00A0", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeForSearch(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace dz::model
