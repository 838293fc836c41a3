// The plain functions of the order screens: reading a typed amount, the cart's totals and the
// discount field kept in step with the cart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui/order/amount_input.h"
#include "ui/order/cart_totals.h"
#include "ui/order/discount_text.h"

namespace dz::ui {
namespace {

// Results are compared as optionals, so a refusal and an amount of zero stay distinct: "0" must
// read as 0, while "" must read as nothing.
TEST(AmountInput, OnlyFiniteDecimalTextReads) {
  struct Case {
    const char* text;
    std::optional<double> amount;
  };
  // Several refused texts, such as "inf", "nan", "1e3", "0x10" and " 5", are ones the C library's
  // strtod accepts, and for "5abc" it would stop after the 5. A reader that only hands its text to
  // strtod therefore fails here.
  const Case cases[] = {
      {"12.5", 12.5},
      {"١٢٫٥", 12.5},  // Arabic-Indic digits and decimal separator
      {"۱۲", 12},      // extended Arabic-Indic digits
      {"1,250", 1250},
      {"1,234.5", 1234.5},
      {"1,234,567.25", 1234567.25},
      {"١٬٢٥٠", 1250},  // the Arabic thousands separator groups too
      // A grouping mark only between groups of three digits of the whole part.
      {"12,5", std::nullopt},
      {"١٢,٥", std::nullopt},
      {"١٢٬٥", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1234,567", std::nullopt},
      {"1,2345", std::nullopt},
      {"12.5,0", std::nullopt},
      {",250", std::nullopt},
      {"250,", std::nullopt},
      {"5.", 5},
      {".5", 0.5},
      {"0", 0},
      {"-5", -5},  // reads; the callers refuse a negative amount
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"abc", std::nullopt},
      {"5abc", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"٥ ", std::nullopt},
  };
  // Exact comparison works because each expected amount (12.5, 1234567.25, 0.5) is a sum of powers
  // of two and has an exact double.
  for (const Case& c : cases) {
    EXPECT_EQ(readAmount(c.text), c.amount) << '"' << c.text << '"';
  }
  // Too many digits to be a finite double.
  EXPECT_EQ(readAmount("1" + std::string(400, '0')), std::nullopt);
}

// A step of 0 or less leaves the value alone. With step 0.5, 5.3 is 10.6 steps, so nearest gives
// 11 steps, or 5.5.
TEST(AmountInput, CashRoundsWithTheTenantsStepAndDirection) {
  struct Case {
    double increment;
    const char* mode;
    double value;
    double rounded;
  };
  // The values tell the modes apart. " UP\n" takes 5.1 to 5.5 where nearest would give 5.0, so
  // blanks and case are ignored; "Down" takes 5.4 to 5.0 where nearest would give 5.5. An unknown
  // mode does not round down: 12.3 becomes 12.5.
  for (const Case& c : {Case{0, "nearest", 5.3, 5.3}, Case{0.5, "nearest", 5.3, 5.5},
                        Case{0.5, " UP\n", 5.1, 5.5}, Case{0.5, "Down", 5.4, 5.0},
                        Case{0.5, "sideways", 12.3, 12.5}, Case{-1, "up", 5.3, 5.3}}) {
    model::TenantSettings tenant;
    tenant.roundingIncrement = c.increment;
    tenant.roundingMode = c.mode;
    EXPECT_DOUBLE_EQ(cashRound(tenant, c.value), c.rounded) << c.increment << c.mode << c.value;
  }
}

// For the mixed cart the gross counts each line at the higher of its two prices, 10×3 + 12×3 = 66,
// so the line sold above catalogue price does not hide the other's discount. The net is 8×3 + 12×3
// = 60 and the item discount 6. A discount of 5 leaves 55 and pools 6 + 5 = 11.
TEST(CartTotals, WorkedCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two lines of catalogue price 10 and quantity 3, priced 8 and 12.
  const std::vector<PricedCartLine> mixed = {{10, 8, 3}, {10, 12, 3}};
  // A net of 10.7.
  const std::vector<PricedCartLine> odd = {{10.7, 10.7, 1}};
  struct Case {
    const char* what;
    std::vector<PricedCartLine> lines;
    double discount;
    double increment;
    const char* mode;
    CartTotals expected;  // gross, perLine, net, orderLevel, pooled, total
  };
  // The discount is held between 0 and the net: 100 on a net of 60 takes 60, while -4 and NaN take
  // nothing. The 10.7 rows expect 10.5 in every mode, even "up", and the 0.2 lost to rounding
  // appears as order-level discount. A line with no catalogue price counts at its own price in
  // both gross and net, so it shows no discount.
  const Case cases[] = {
      {"item discounts", mixed, 0, 0, "nearest", {66, 6, 60, 0, 6, 60}},
      {"discount 5", mixed, 5, 0, "nearest", {66, 6, 60, 5, 11, 55}},
      {"discount 5.5 on step 0.5", mixed, 5.5, 0.5, "nearest", {66, 6, 60, 5.5, 11.5, 54.5}},
      {"10.7 nearest", odd, 0, 0.5, "nearest", {10.7, 0, 10.7, 10.7 - 10.5, 10.7 - 10.5, 10.5}},
      {"10.7 up", odd, 0, 0.5, "up", {10.7, 0, 10.7, 10.7 - 10.5, 10.7 - 10.5, 10.5}},
      {"10.7 down", odd, 0, 0.5, "down", {10.7, 0, 10.7, 10.7 - 10.5, 10.7 - 10.5, 10.5}},
      {"10.7 other", odd, 0, 0.5, "bankers", {10.7, 0, 10.7, 10.7 - 10.5, 10.7 - 10.5, 10.5}},
      {"discount above net", mixed, 100, 0, "nearest", {66, 6, 60, 60, 66, 0}},
      {"negative discount", mixed, -4, 0, "nearest", {66, 6, 60, 0, 6, 60}},
      {"NaN discount", mixed, nan, 0, "nearest", {66, 6, 60, 0, 6, 60}},
      {"not in catalogue, no price", {{0, 0, 4}}, 0, 0, "nearest", {0, 0, 0, 0, 0, 0}},
      {"not in catalogue, own price", {{0, 2.5, 4}}, 0, 0, "nearest", {10, 0, 10, 0, 0, 10}},
      {"empty cart", {}, 5, 0.5, "nearest", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    model::TenantSettings tenant;
    tenant.roundingIncrement = c.increment;
    tenant.roundingMode = c.mode;
    const CartTotals t = cartTotals(c.lines, c.discount, tenant);
    // The tolerance absorbs binary error in sums such as 10.7 - 10.5. A NaN that reached a total
    // would still fail, since it is within no distance of anything.
    EXPECT_NEAR(t.gross, c.expected.gross, 1e-9) << c.what;
    EXPECT_NEAR(t.perLine, c.expected.perLine, 1e-9) << c.what;
    EXPECT_NEAR(t.net, c.expected.net, 1e-9) << c.what;
    EXPECT_NEAR(t.orderLevel, c.expected.orderLevel, 1e-9) << c.what;
    EXPECT_NEAR(t.pooled, c.expected.pooled, 1e-9) << c.what;
    EXPECT_NEAR(t.total, c.expected.total, 1e-9) << c.what;
  }
}

// The net can exceed the rounded total by a few units in the last binary place. That leftover must
// come out as exactly zero, or it would pass for an order discount nobody gave.
TEST(CartTotals, WhatFloatingPointLeavesUnderTheRoundingIsNoOrderDiscount) {
  struct Case {
    std::vector<PricedCartLine> lines;
    double increment;
    // The second case has a step of 0.005, which takes three decimals to write.
    std::int64_t decimals;
  };
  // Nets that binary fractions leave just off what the rounding keeps (3.3000000000000003,
  // 15.350000000000001).
  const Case cases[] = {{{{1.1, 1.1, 1}, {2.2, 2.2, 1}}, 0.1, 2},
                        {{{12.345, 12.345, 1}, {3.005, 3.005, 1}}, 0.005, 3}};
  for (const Case& c : cases) {
    model::TenantSettings tenant;
    tenant.roundingIncrement = c.increment;
    tenant.roundingMode = "nearest";
    tenant.currencyDecimals = c.decimals;
    const CartTotals t = cartTotals(c.lines, 0, tenant);
    // Compared exactly, since a leftover near 4e-16 would slip through the 1e-9 tolerance used in
    // the worked cases.
    EXPECT_EQ(t.orderLevel, 0.0) << t.net << " - " << t.total;
    EXPECT_EQ(t.pooled, 0.0);
  }
}

// Units are counted, not lines: two lines of 3 and 2 give 5.
TEST(CartTotals, TotalQuantityIsTheSumOfTheLines) {
  EXPECT_EQ(totalQuantity({{"a", 3}, {"b", 2}}), 5);
  EXPECT_EQ(totalQuantity({}), 0);
}

// The text is judged by the amount it reads as, so "05" and "1,250" stay as typed. Otherwise it is
// replaced by the formatted discount, and a discount of 0 is written as an empty field.
TEST(DiscountTextSync, KeepsTextThatDenotesTheDiscountAndRewritesTheRest) {
  struct Case {
    const char* text;
    double discount;
    int decimals;
    const char* result;
  };
  // The last rows pin the formatting: grouping is added, and ties fit rounding to the even digit
  // of the decimal text. So 2.675 gives "2.68", although its double lies slightly below the tie,
  // and 12.5 without decimals gives "12", not "13".
  const Case cases[] = {
      {"5.", 5, 2, "5."},            // still being typed
      {"5.", 7, 2, "7"},             // the cart's discount moved on
      {"05", 5, 2, "05"},
      {"١٢٫٥", 12.5, 2, "١٢٫٥"},
      {"1,250", 1250, 2, "1,250"},
      {"", 0, 2, ""},
      {"abc", 0, 2, "abc"},          // reads as nothing, that is 0: the discount
      {"3", 0, 2, ""},
      {" 5", 5, 2, "5"},             // a blank makes it unreadable
      {"1e1", 10, 2, "10"},
      {"", 1234.5, 2, "1,234.5"},
      {"", 2.675, 2, "2.68"},
      {"x", 12.5, 0, "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(syncDiscountText(c.text, c.discount, c.decimals), c.result)
        << '"' << c.text << "\" " << c.discount;
  }
}

}  // namespace
}  // namespace dz::ui
