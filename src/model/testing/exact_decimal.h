#pragma once
// Exact decimal arithmetic for tests of cash rounding. An amount is a whole number of
// millionths, read from the decimal text a rep types or a tenant syncs; it is rounded to a step
// with integers only, so a test compares what the app computes in binary with the decimal rule
// itself, never with the formula under test. Header only; no state.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/cash_rounding.h"

namespace dz::model::test {

inline constexpr std::int64_t kMicro = 1000000;

// The three directions a tenant can name.
inline constexpr RoundingMode kRoundingModes[] = {RoundingMode::nearest, RoundingMode::up,
                                                  RoundingMode::down};

// The mode's name, for a failure message.
inline const char* modeName(RoundingMode mode) {
  switch (mode) {
    case RoundingMode::nearest: return "nearest";
    case RoundingMode::up: return "up";
    case RoundingMode::down: return "down";
    default: return "unknown";
  }
}

// The millionths of a decimal text: an optional '-', digits, and at most six decimals after a
// '.' ("48000.35" is 48000350000). Throws std::invalid_argument on anything else.
inline std::int64_t microsOf(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  int decimals = -1;  // -1 until the point
  int digits = 0;
  for (const char c : text) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || decimals == 6) {
      throw std::invalid_argument("not a decimal of at most six places: " + std::string(text));
    }
    ++digits;
    if (decimals < 0) {
      whole = whole * 10 + (c - '0');
    } else {
      fraction = fraction * 10 + (c - '0');
      ++decimals;
    }
  }
  if (digits == 0) throw std::invalid_argument("no digits: " + std::string(text));
  for (int d = decimals < 0 ? 0 : decimals; d < 6; ++d) fraction *= 10;
  const std::int64_t micros = whole * kMicro + fraction;
  return negative ? -micros : micros;
}

// The decimal text of `micros` millionths, with all six places ("-0.150000").
inline std::string microsText(std::int64_t micros) {
  const bool negative = micros < 0;
  const std::int64_t magnitude = negative ? -micros : micros;
  char text[64];
  std::snprintf(text, sizeof text, "%s%" PRId64 ".%06" PRId64, negative ? "-" : "",
                magnitude / kMicro, magnitude % kMicro);
  return text;
}

// The double nearest the decimal `micros` millionths: what the app holds for it once typed.
inline double fromMicros(std::int64_t micros) {
  return std::strtod(microsText(micros).c_str(), nullptr);
}

// The double nearest a decimal text ("0.15"), read as the app reads a typed amount.
inline double decimal(std::string_view text) { return fromMicros(microsOf(text)); }

// `micros` rounded exactly to a multiple of `stepMicros` (> 0): nearest takes halves away from
// zero, up the next multiple up, down (and any other mode) the next multiple down.
inline std::int64_t roundMicros(RoundingMode mode, std::int64_t micros, std::int64_t stepMicros) {
  std::int64_t below = micros / stepMicros * stepMicros;
  if (below > micros) below -= stepMicros;  // division truncates towards zero
  const std::int64_t rest = micros - below;  // 0 … step − 1
  if (rest == 0) return micros;
  switch (mode) {
    case RoundingMode::nearest:
      if (2 * rest == stepMicros) return micros > 0 ? below + stepMicros : below;
      return 2 * rest > stepMicros ? below + stepMicros : below;
    case RoundingMode::up:
      return below + stepMicros;
    default:
      return below;
  }
}

// What model::cashRoundedTotal charges for `net` less `requestedDiscount`, all in millionths,
// worked out exactly as it documents it: the discount cut to 0 … net and rounded in `mode`, the
// rest rounded in `mode`, never below 0 nor above the net rounded down. A step of 0 rounds
// nothing.
inline std::int64_t cashRoundedTotalMicros(std::int64_t net, std::int64_t requestedDiscount,
                                           std::int64_t stepMicros, RoundingMode mode) {
  const auto round = [stepMicros](RoundingMode m, std::int64_t v) {
    return stepMicros > 0 ? roundMicros(m, v, stepMicros) : v;
  };
  const std::int64_t clamped = std::min(std::max<std::int64_t>(requestedDiscount, 0), net);
  const std::int64_t rounded = round(mode, clamped);
  const std::int64_t applied =
      rounded >= 0 ? std::min(net, rounded) : std::min<std::int64_t>(net, 0);
  const std::int64_t total = round(mode, net - applied);
  const std::int64_t ceiling = round(RoundingMode::down, net);
  return std::min(ceiling, std::max<std::int64_t>(total, 0));
}

// True when `actual`, a result of cash rounding, is the decimal `expected` holds. Below 2^52
// millionths a result is cut to six decimals and must be the decimal's own double; above, a
// double holds no millionths and the multiple may differ from it in its last place or two.
inline bool sameAmount(double actual, double expected) {
  if (actual == expected) return true;
  if (std::fabs(expected) * kMicro < 0x1p52) return false;
  return std::fabs(actual - expected) <=
         2 * (std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected));
}

}  // namespace dz::model::test
