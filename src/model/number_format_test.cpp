#include "model/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace dz::model {
namespace {

TEST(FormatNumber, GroupsThousandsAndRoundsHalfEvenOnTheShortestForm) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, 2, "1,234.5"},
      {3, 2, "3"},
      {7, -3, "7"},                // negative decimals clamp to 0
      {0.1234567, 9, "0.123457"},  // more than 6 decimals clamp to 6
      {1234567.891, 2, "1,234,567.89"},
      {2.675, 2, "2.68"},  // the double is 2.67499999…, its shortest form 2.675
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1234.5, 1, "-1,234.5"},
      {0, 3, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
  }
}

TEST(FormatNumber, AValueThatRoundsToZeroIsNeverNegative) {
  // A discount of noise (15.35 - 15.350000000000001) is shown negated: "0", not "-0".
  EXPECT_EQ(formatNumber(-1.7763568394002505e-15, 3), "0");
  EXPECT_EQ(formatNumber(-0.0, 2), "0");
  EXPECT_EQ(formatNumber(-0.004, 2), "0");
  EXPECT_EQ(formatNumber(-0.4, 0), "0");
  EXPECT_EQ(formatNumber(-0.005, 2), "0");  // half to even: 0.00
  EXPECT_EQ(formatNumber(-0.006, 2), "-0.01");
  EXPECT_EQ(formatNumber(-0.003, 3), "-0.003");
}

TEST(ZeroIfNoise, OnlyWhatBinaryFractionsLeaveBecomesZero) {
  const double noise = (15.35 + 0.0000000000000018) - 15.35;
  const double remainder = 15.353 - 15.35;  // 0.0030000000000001137
  const struct {
    double value;
    double result;
  } cases[] = {
      {(5.3 + 4.7 + 5.35) - 15.35, 0.0},
      {(1.1 + 2.2) - 3.3, 0.0},
      {noise, 0.0},
      {-noise, 0.0},
      {0.0000004, 0.0},
      // Real amounts of any size are kept as computed, also those that write as 0.
      {remainder, remainder},
      {-remainder, -remainder},
      {10.004 - 10, 10.004 - 10},
      {0.0049, 0.0049},
      {0.000001, 0.000001},
      {0.4, 0.4},
      {2.5, 2.5},
  };
  for (const auto& c : cases) EXPECT_EQ(zeroIfNoise(c.value), c.result) << c.value;
  EXPECT_TRUE(std::isnan(zeroIfNoise(std::nan(""))));
  EXPECT_FALSE(std::signbit(zeroIfNoise(-1e-15)));
}

// The test that decides whether an amount's row shows agrees with the text the row would
// write: above zero exactly when the value is positive and does not write as "0".
TEST(IsAboveZeroAt, AgreesWithTheWrittenAmountAroundHalfAUnit) {
  const struct {
    double value;
    int decimals;
  } cases[] = {
      {0.5, 0},     {0.51, 0},     {1.5, 0},      {2.5, 0},     {0.4999, 0},
      {0.005, 2},   {0.0050001, 2}, {0.015, 2},   {0.004, 2},   {0.0051, 2},
      {0.0005, 3},  {0.0015, 3},   {0.0025, 3},   {0.00051, 3}, {0.0004, 3},
      {1e-15, 2},   {-0.005, 2},   {-0.02, 2},    {0, 2},       {0.0000005, 9},
  };
  for (const auto& c : cases) {
    const std::string written = formatNumber(c.value, c.decimals);
    EXPECT_EQ(isAboveZeroAt(c.value, c.decimals), c.value > 0 && written != "0")
        << c.value << " / " << c.decimals << " writes " << written;
  }
  // Half a unit is written rounded to even: no row for it, a row for the next half up.
  EXPECT_FALSE(isAboveZeroAt(0.005, 2));
  EXPECT_FALSE(isAboveZeroAt(0.5, 0));
  EXPECT_FALSE(isAboveZeroAt(0.0005, 3));
  EXPECT_TRUE(isAboveZeroAt(0.015, 2));
  EXPECT_TRUE(isAboveZeroAt(1.5, 0));
  EXPECT_TRUE(isAboveZeroAt(0.0015, 3));
  EXPECT_FALSE(isAboveZeroAt(std::nan(""), 2));
}

TEST(FormatNumber, GroupingSeparatorIsTheEnUsComma) { EXPECT_EQ(enUSGroupingSeparator(), ","); }

TEST(FormatMoney, IsTheNumberASpaceAndTheCurrency) {
  const struct {
    double value;
    int decimals;
    std::string_view currency;
    std::string_view text;
  } table[] = {
      {1234.5, 2, "₪", "1,234.5 ₪"}, {1234, 2, "₪", "1,234 ₪"}, {0, 2, "₪", "0 ₪"},
      {-12.5, 2, "₪", "-12.5 ₪"},    {2.675, 0, "JD", "3 JD"},   {1.005, 3, "د.أ", "1.005 د.أ"},
  };
  for (const auto& row : table) {
    // The whole is a left-to-right isolate; the currency, after the number's space, one of
    // its own.
    const std::string number(row.text.substr(0, row.text.find(' ') + 1));
    const std::string expected =
        "\u2066" + number + "\u2068" + std::string(row.currency) + "\u2069\u2069";
    EXPECT_EQ(formatMoney(row.value, row.decimals, row.currency), expected) << row.value;
  }
  EXPECT_EQ(formatMoney(12.345, 3, "ر.ع."), "\u206612.345 \u2068ر.ع.\u2069\u2069");
}

// Inside running text no space of the amount is one a line may end at: the one after the
// number and each between the currency's words are no-break spaces; nothing else changes.
TEST(FormatMoneyInText, JoinsTheNumberAndEveryWordOfTheCurrency) {
  const struct {
    double value;
    int decimals;
    std::string_view currency;
    std::string_view text;
  } table[] = {
      {30, 2, "₪", "\u206630\u00A0\u2068₪\u2069\u2069"},
      {12.345, 3, "ر.ع.", "\u206612.345\u00A0\u2068ر.ع.\u2069\u2069"},
      {65399984.455, 3, "فرنك وسط أفريقي",
       "\u206665,399,984.455\u00A0\u2068فرنك\u00A0وسط\u00A0أفريقي\u2069\u2069"},
      {-1.5, 1, "Franc CFA ", "\u2066-1.5\u00A0\u2068Franc\u00A0CFA\u00A0\u2069\u2069"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(formatMoneyInText(row.value, row.decimals, row.currency), row.text) << row.value;
  }
}

TEST(NormalizeDigits, MapsArabicDigitsAndSeparatorsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
      {"۰۱۲۳۴۵۶۷۸۹", "0123456789"},
      {"١٬٢٣٤٫٥", "1234.5"},
      {"سعر ١٢ SAR", "سعر 12 SAR"},
      {"1,234.5", "1,234.5"},
      {"\xFF" "١", "\xFF" "1"},  // ill-formed bytes pass through
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeDigits(c.in), c.out) << c.in;
}

TEST(ParsePrice, AcceptsWholeNumbersInWesternOrArabicDigits) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"١٢٫٥", 12.5},   {"٣٬٥٠٠", 3500},       {"1,250", 1250}, {" 7 ", 7},
      {"\t-5\u00A0", -5}, {"۱۲", 12},            {"1e3", 1000},   {"+0.5", 0.5},
      {"0x10", 16},     {"1,234,567.25", 1234567.25},
  };
  for (const auto& c : cases) {
    const auto parsed = parsePrice(c.text);
    ASSERT_TRUE(parsed.has_value()) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(*parsed, c.value) << '"' << c.text << '"';
  }
}

TEST(ParsePrice, RejectsLeftoversLineBreaksAndNonFiniteValues) {
  const std::string withNul("7\0", 2);
  for (const std::string& text :
       {std::string(""), std::string("   "), std::string("12abc"), std::string("7\n"),
        std::string("\n7"), std::string(","), std::string("."), std::string("nan"),
        std::string("NaN"), std::string("inf"), std::string("-infinity"), std::string("1e999"),
        withNul}) {
    EXPECT_EQ(parsePrice(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace dz::model
