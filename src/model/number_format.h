#pragma once
// Numbers on screen, on receipts and in the database use Western digits and "." as decimal
// separator, even though the interface is Arabic. These helpers turn numbers into display text
// and turn what a rep types (possibly with Arabic-Indic digits) back into numbers. Pure
// functions, safe to call from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace dz::model {

// The grouping separator of the "en_US" decimal format (","), or "" when it has none. Computed
// once, on first use.
const std::string& enUSGroupingSeparator();

// `value` in the "en_US" decimal style: thousands grouped with ",", "." as decimal separator,
// no trailing zeros, and at most `decimals` fraction digits (clamped to 0...6). Rounding is
// half to even on the shortest decimal form of the double, so 2.675 gives "2.68".
// A value that rounds to zero is "0" whatever its sign ("-0" never appears). Returns "0" if the
// formatter produces nothing.
std::string formatNumber(double value, int decimals);

// Whether `value` is above zero as formatNumber writes it at `decimals` fraction digits: true
// exactly when the value is positive and its text is not "0". A row that shows an amount (a
// discount, a debt) shows it by this test, so a row never reads "−0" and an amount that writes
// as 0.01 is never hidden: what binary fractions leave of a settled balance (3 x 1.1 - 3.3) and
// half a unit that the formatter rounds to even (0.005 at two decimals) both read zero.
bool isAboveZeroAt(double value, int decimals);

// The smallest amount that is money: half a unit of the sixth decimal, the finest precision
// amounts are rounded or shown at.
inline constexpr double kAmountNoise = 0.0000005;

// `value`, or an exact 0 when it is below kAmountNoise either side of zero: what a difference
// of binary fractions leaves where nothing is (15.350000000000001 - 15.35) becomes 0 before it
// is stored or sent. Every real amount, however small it shows (a remainder of 0.004 at two
// decimals), is kept exactly as computed. NaN passes unchanged.
double zeroIfNoise(double value);

// Unicode's directional isolates (UTF-8): left-to-right, first-strong, and their end.
inline constexpr std::string_view kLeftToRightIsolate = "\u2066";
inline constexpr std::string_view kFirstStrongIsolate = "\u2068";
inline constexpr std::string_view kPopDirectionalIsolate = "\u2069";

// An amount as shown on screens and receipts: formatNumber(value, decimals), a space, then the
// currency text exactly as given ("-12.5 ₪"), read as one left-to-right unit in a line of
// either direction: the whole is a left-to-right isolate, and the currency an isolate of its
// own direction inside it, so a currency written in Arabic letters keeps its own full stops
// where they were written ("12.345 ر.ع.", never ".ر.ع"). The isolates draw nothing.
std::string formatMoney(double value, int decimals, std::string_view currency);

// U+00A0 NO-BREAK SPACE (UTF-8).
inline constexpr std::string_view kNoBreakSpace = "\u00A0";

// formatMoney for an amount set inside text that wraps (a banner's sentence): the space after
// the number and every space inside the currency are no-break spaces, so that a line never
// ends inside the amount ("65,399,984.455 فرنك وسط أفريقي" moves to the next line whole rather
// than leave "أفريقي" alone there). It draws as formatMoney does.
std::string formatMoneyInText(double value, int decimals, std::string_view currency);

// The text with Arabic-Indic (U+0660...U+0669) and extended Arabic-Indic (U+06F0...U+06F9)
// digits turned into 0-9, the Arabic decimal separator (U+066B) into "." and the Arabic
// thousands separator (U+066C) removed. Every other character passes unchanged.
std::string normalizeDigits(std::string_view text);

// The number typed into a price or amount field: white space (not line breaks) trimmed from
// both ends, digits normalised, "," grouping removed, then the whole rest read as a C-locale
// floating-point number (sign, exponent and hexadecimal forms accepted). nullopt when nothing
// is left, when any character is left over, or when the result is not finite ("nan", "inf",
// "1e999"), so a price is always a usable number.
std::optional<double> parsePrice(std::string_view text);

}  // namespace dz::model
