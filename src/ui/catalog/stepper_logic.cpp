/*
 * Turns typed text into a quantity and decides what the field shows next. commitTypedQuantity()
 * and followOwner() both go through readWholeNumber(), so a committed entry is read by the same
 * rules as one compared with the owner's quantity. quantityFromReal() does the matching check for
 * a quantity that arrives as a double.
 */
#include "ui/catalog/stepper_logic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/number_format.h"

namespace dz::ui {

std::optional<std::int64_t> readWholeNumber(std::string_view text) {
  std::string cleaned = model::normalizeDigits(text);
  std::erase(cleaned, ',');
  std::string_view rest = cleaned;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const auto point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // One side of the point may be empty: "3." reads 3 and ".0" reads 0, while "." and a lone sign
  // are refused.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
    return std::nullopt;
  }
  if (std::any_of(fraction.begin(), fraction.end(), [](char c) { return c != '0'; })) {
    return std::nullopt;
  }
  // Accumulate towards the sign so that the most negative value reads too.
  std::int64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  for (const char c : whole) {
    const int digit = c - '0';
    if (negative) {
      // The bound is tested before multiplying, because signed overflow is undefined. At
      // -922337203685477580 the digit 8 passes and lands exactly on the minimum; for 9 the bound
      // is -922337203685477579, so the entry is refused.
      if (value < (kMin + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  return value;
}

std::optional<std::int64_t> quantityFromReal(double qty) {
  constexpr auto kLimit = static_cast<double>(kLargestStepperQuantity);
  if (!std::isfinite(qty) || std::trunc(qty) != qty || qty > kLimit || qty < -kLimit) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(qty);
}

StepperCommit commitTypedQuantity(std::string_view text, std::int64_t qty) {
  const auto read = readWholeNumber(text);
  // Zero and negative entries do read as numbers; it is this range check that turns them away.
  if (!read || *read < 1 || *read > kLargestStepperQuantity) return {std::nullopt, std::to_string(qty)};
  return {*read != qty ? std::optional<std::int64_t>(*read) : std::nullopt, std::to_string(*read)};
}

std::string followOwner(std::string_view text, std::int64_t qty) {
  const auto read = readWholeNumber(text);
  if (read && *read == qty) return std::string(text);
  return std::to_string(qty);
}

}  // namespace dz::ui
