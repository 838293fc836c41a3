#pragma once
// What the quantity stepper does with typed text: the reading of a typed quantity, the commit
// when editing ends, and how the text follows a new quantity from the owner. Pure; safe from
// any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dz::ui {

// The typed text as a whole number: Arabic-Indic digits read as digits (normalizeDigits), every
// "," removed, then the whole text must be one plain decimal number (optional sign, digits,
// optional "." and fraction; no spaces, exponent, "inf", "nan" or hex) with no fractional part
// ("3.0" reads 3) within the signed 64-bit range. nullopt otherwise.
std::optional<std::int64_t> readWholeNumber(std::string_view text);

// The largest quantity the stepper accepts and its owners store: the stepper hands a quantity
// to its owner through a QML real, which holds every whole number up to 2^53 exactly but not
// every one above it (2^53 + 1 arrives as 2^53, and 2^63 - 1 as 2^63, which no 64-bit integer
// holds), so a larger entry could not reach the cart as typed.
inline constexpr std::int64_t kLargestStepperQuantity = std::int64_t{1} << 53;

// A quantity that arrived as a QML real, as the whole number to store: nullopt when it is not
// finite, has a fractional part, or lies beyond kLargestStepperQuantity either way. It is
// checked before it is converted, so a real outside the 64-bit range is never converted.
std::optional<std::int64_t> quantityFromReal(double qty);

struct StepperCommit {
  std::optional<std::int64_t> report;  // the quantity to hand the owner; none: nothing reported
  std::string text;                    // what the field shows afterwards
};

// Editing ended with `text` while the owner's quantity is `qty`: a whole number from 1 to
// kLargestStepperQuantity is accepted (reported only when it differs from `qty`) and shown in plain digits; anything
// else is discarded and the field shows `qty` again.
StepperCommit commitTypedQuantity(std::string_view text, std::int64_t qty);

// The owner changed its quantity to `qty`: the text stays when it already reads as that whole
// number (an entry being typed is not disturbed), else it becomes `qty` in plain digits.
std::string followOwner(std::string_view text, std::int64_t qty);

}  // namespace dz::ui
