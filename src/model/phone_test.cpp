/*
 * Checks the phone functions on literal inputs, in part as tables of input and expected output.
 * The cases pin the points where the functions depend on each other: what counts as a digit, when
 * a number is international, and how both decide whether a calling code is put in front. The link
 * test also fixes the exact text of the escaped query.
 */
#include "model/phone.h"

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(PhoneLink, DigitsKeepOnlyAsciiDigitsAndDropTheInternationalPrefix) {
  EXPECT_EQ(phoneDigits("+970 (12) 34-5"), "97012345");
  EXPECT_EQ(phoneDigits("00970 12 345"), "97012345");
  EXPECT_EQ(phoneDigits("\u0660\u0665\u0669\u0661\u0662"), "");  // Arabic-Indic digits only
  EXPECT_EQ(phoneDigits("0599 1\u03012"), "05992");  // a digit with a combining mark is no digit
  // A single zero is not the "00" prefix, so it stays.
  EXPECT_EQ(phoneDigits("0"), "0");
}

TEST(PhoneLink, RecognisesInternationalNumbers) {
  EXPECT_TRUE(isInternationalNumber(" +970 12345"));
  EXPECT_TRUE(isInternationalNumber("\n+1 555"));
  // The zeros are found behind the bracket because the comparison runs on the digits alone.
  EXPECT_TRUE(isInternationalNumber("(00) 970 12345"));
  EXPECT_FALSE(isInternationalNumber("0123 45"));
  // Starting with a calling code is not enough without "+" or "00".
  EXPECT_FALSE(isInternationalNumber("970 12345"));
  EXPECT_FALSE(isInternationalNumber(""));
}

TEST(PhoneLink, DialCodeTable) {
  // "fr_FR" has a region, but one that the table lacks, so it gives nullopt just as "ar" does with
  // no region at all.
  const struct {
    const char* locale;
    std::optional<std::string> code;
  } cases[] = {
      {"ar_PS", "970"}, {"he_IL", "972"}, {"ar_JO", "962"}, {"ar_EG", "20"},
      {"ar_SA", "966"}, {"en_US", "1"},   {"en-US", "1"},   {"ar", std::nullopt},
      {"fr_FR", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dialCode(c.locale), c.code) << c.locale;
}

TEST(PhoneLink, InternationalDigits) {
  const struct {
    const char* phone;
    std::optional<std::string> code;
    const char* expected;
  } cases[] = {
      {"0123 45", "970", "97012345"},   // the national 0 gives way to the code
      {"12345", "962", "96212345"},
      {"97212345", "962", "97212345"},  // already starts with a Palestinian code
      {"96212345", "962", "96212345"},  // already starts with the code itself
      {"+1 23 45", "970", "12345"},     // already international
      {"0096212345", "970", "96212345"},
      {"0123 45", std::nullopt, "012345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(internationalPhoneDigits(c.phone, c.code), c.expected) << c.phone;
  }
}

TEST(PhoneLink, OnlyNationalNumbersInPalestineAreAmbiguous) {
  EXPECT_TRUE(isLocalPSNumber("ar_PS", "0123 45"));
  EXPECT_TRUE(isLocalPSNumber("ar-PS", "599 123 456"));
  EXPECT_FALSE(isLocalPSNumber("ar_PS", "+970 12345"));
  // Not international by its form, yet the leading code already settles the choice between 970 and
  // 972.
  EXPECT_FALSE(isLocalPSNumber("ar_PS", "970 12345"));
  EXPECT_FALSE(isLocalPSNumber("ar_PS", "972 12345"));
  EXPECT_FALSE(isLocalPSNumber("ar_JO", "0123 45"));
  EXPECT_FALSE(isLocalPSNumber("ar", "0123 45"));
}

TEST(PhoneLink, ClickToChatLinkEncodesTheMessage) {
  EXPECT_EQ(whatsAppURL("+970 59-123", ""), "https://wa.me/97059123?text=");
  EXPECT_EQ(whatsAppURL("97059123", "a&b+c=d?e"),
            "https://wa.me/97059123?text=a%26b%2Bc%3Dd%3Fe");
  EXPECT_EQ(whatsAppURL("97059123", "100% #1 مرحبا"),
            "https://wa.me/97059123?text=100%25%20%231%20%D9%85%D8%B1%D8%AD%D8%A8%D8%A7");
  // These punctuation marks are in the allowed set, so they reach the query unescaped.
  EXPECT_EQ(whatsAppURL("97059123", "ok/yes:(1)!"), "https://wa.me/97059123?text=ok/yes:(1)!");
  // Without an ASCII digit there is no number to link to, whatever the message.
  EXPECT_EQ(whatsAppURL("", "hi"), std::nullopt);
  EXPECT_EQ(whatsAppURL("\u0665\u0669\u0661", "hi"), std::nullopt);
}

}  // namespace
}  // namespace dz::model
