/*
 * Converts doubles to display text through ICU and typed text back to doubles through strtod_l.
 * Outgoing values go through formatNumber, whose text the two money formatters wrap and
 * isAboveZeroAt compares with "0", so a change to its output reaches all three. Incoming text in
 * parsePrice is trimmed, passed through normalizeDigits, stripped of grouping and then read whole.
 * The formatters, the C locale and the grouping separator are function-local statics, built on
 * first use and kept for the life of the process, so no set-up call is needed.
 */
#include "model/number_format.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include <unicode/dcfmtsym.h>
#include <unicode/numberformatter.h>
#include <unicode/utf8.h>

#include "model/unicode_text.h"

namespace dz::model {
namespace {

// Also fixes the size of the formatter table, so a clamped count is always a valid index into it.
constexpr int kMaxDecimals = 6;

int clampedDecimals(int decimals) {
  return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

// Formatters for 0...6 fraction digits. A LocalizedNumberFormatter is immutable and may be used
// from several threads at once.
const std::array<icu::number::LocalizedNumberFormatter, kMaxDecimals + 1>& formatters() {
  // Initialization of a local static runs once even when several threads arrive together; the
  // array is only read afterwards.
  static const auto all = [] {
    std::array<icu::number::LocalizedNumberFormatter, kMaxDecimals + 1> built;
    for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) {
      built[static_cast<std::size_t>(decimals)] =
          icu::number::NumberFormatter::withLocale(icu::Locale("en_US"))
              .precision(icu::number::Precision::minMaxFraction(0, decimals))
              .roundingMode(UNUM_ROUND_HALFEVEN)
              // A negative value that rounds to zero is written "0", never "-0".
              .sign(UNUM_SIGN_NEGATIVE);
    }
    return built;
  }();
  return all;
}

// The "C" locale for strtod_l, so the decimal point is "." whatever the process locale is.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

const std::string& enUSGroupingSeparator() {
  static const std::string separator = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale("en_US"), status);
    std::string text;
    // On failure the text stays empty, and that empty result is kept for later calls.
    if (U_SUCCESS(status)) {
      symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol).toUTF8String(text);
    }
    return text;
  }();
  return separator;
}

// Zero, negatives and NaN fail the first comparison and are never formatted.
bool isAboveZeroAt(double value, int decimals) {
  // The formatter's own text decides, so the test and the written amount cannot disagree at a
  // half unit (the formatter rounds half to even).
  return value > 0 && formatNumber(value, decimals) != "0";
}

double zeroIfNoise(double value) { return std::abs(value) < kAmountNoise ? 0.0 : value; }

std::string formatNumber(double value, int decimals) {
  const int clamped = clampedDecimals(decimals);
  UErrorCode status = U_ZERO_ERROR;
  // One status serves both calls: ICU functions do nothing once it holds a failure, so the single
  // check below covers formatting and conversion.
  const icu::UnicodeString formatted =
      formatters()[static_cast<std::size_t>(clamped)].formatDouble(value, status).toString(status);
  if (U_FAILURE(status) || formatted.isEmpty()) return "0";
  std::string text;
  formatted.toUTF8String(text);
  return text;
}

std::string normalizeDigits(std::string_view text) {
  std::string out;
  // Each replacement is shorter than the bytes it replaces, so the output never outgrows the
  // input.
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    // Moves i past the whole sequence and gives a negative c for ill-formed bytes, which matches
    // no range below and so falls through to the copy.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0x0660 && c <= 0x0669) {
      out.push_back(static_cast<char>('0' + (c - 0x0660)));
    } else if (c >= 0x06F0 && c <= 0x06F9) {
      out.push_back(static_cast<char>('0' + (c - 0x06F0)));
    } else if (c == 0x066B) {
      out.push_back('.');
    } else if (c != 0x066C) {
      // Everything else, ill-formed bytes included, is copied as it was.
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::optional<double> parsePrice(std::string_view text) {
  std::string candidate = trimWhitespace(text);
  if (candidate.empty()) return std::nullopt;
  candidate = normalizeDigits(candidate);
  // An empty separator must skip the loop: find would match it at once, erase would remove
  // nothing, and the loop would never end.
  if (const std::string& separator = enUSGroupingSeparator(); !separator.empty()) {
    for (auto at = candidate.find(separator); at != std::string::npos;
         at = candidate.find(separator, at)) {
      candidate.erase(at, separator.size());
    }
  }
  if (candidate.empty()) return std::nullopt;
  // strtod_l skips leading white space by itself, so what trimming left, or what removing a
  // separator exposed (", 5" becomes " 5"), has to be refused here.
  switch (candidate.front()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case '\0':
      return std::nullopt;
    default:
      break;
  }
  char* end = nullptr;
  const double value = strtod_l(candidate.c_str(), &end, cLocale());
  // Comparing with the full size also refuses text with a NUL inside, where strtod_l stops early.
  if (end != candidate.c_str() + candidate.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string formatMoney(double value, int decimals, std::string_view currency) {
  std::string text(kLeftToRightIsolate);
  text += formatNumber(value, decimals);
  text += ' ';
  text += kFirstStrongIsolate;
  text += currency;
  // The first mark closes the currency's isolate, the second the outer one; both are needed to
  // keep following text outside.
  text += kPopDirectionalIsolate;
  text += kPopDirectionalIsolate;
  return text;
}

std::string formatMoneyInText(double value, int decimals, std::string_view currency) {
  std::string text(kLeftToRightIsolate);
  text += formatNumber(value, decimals);
  text += kNoBreakSpace;
  text += kFirstStrongIsolate;
  // Going byte by byte is sound in UTF-8, since no multi-byte character contains the byte of a
  // space.
  for (const char c : currency) {
    if (c == ' ') {
      text += kNoBreakSpace;
    } else {
      text += c;
    }
  }
  text += kPopDirectionalIsolate;
  text += kPopDirectionalIsolate;
  return text;
}

}  // namespace dz::model
