#include "model/money_amount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "model/number_format.h"

namespace dz::model {

bool cartAmountsHeld(std::span<const HeldLine> lines, double discount) {
  if (!isMoneyAmount(discount)) return false;
  MoneySum gross;
  for (const HeldLine& line : lines) {
    if (!moneyLine(line.listPrice, line.qty) || !moneyLine(line.unitPrice, line.qty)) {
      return false;
    }
    gross.addTimes(std::max(line.listPrice, line.unitPrice), line.qty);
  }
  return isMoneyAmount(gross.value());
}

TypedAmount readTypedAmount(std::string_view text) {
  // The Arabic thousands separator is a grouping mark like ","; normalizeDigits would drop it
  // wherever it stands.
  std::string marked;
  constexpr std::string_view kArabicThousands = "\u066C";
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kArabicThousands.size()) == kArabicThousands) {
      marked.push_back(',');
      i += kArabicThousands.size();
    } else {
      marked.push_back(text[i++]);
    }
  }
  const std::string normalized = normalizeDigits(marked);
  // The grammar is checked here; from_chars would also take "inf", "nan" and exponents. A ","
  // counts only where grouping puts one: after the first one to three digits of the whole part
  // and after every three digits from there.
  std::string plain;
  std::size_t at = 0;
  if (at < normalized.size() && (normalized[at] == '+' || normalized[at] == '-')) {
    plain.push_back(normalized[at++]);
  }
  const std::size_t numberStart = plain.size();
  bool digit = false;
  bool point = false;
  bool grouped = false;
  int run = 0;  // digits of the whole part since its start or its last ","
  for (; at < normalized.size(); ++at) {
    const char c = normalized[at];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (!point) ++run;
      plain.push_back(c);
    } else if (c == ',' && !point && run >= 1 && run <= 3 && (!grouped || run == 3)) {
      grouped = true;
      run = 0;
    } else if (c == '.' && !point && (!grouped || run == 3)) {
      point = true;
      plain.push_back(c);
    } else {
      return {};
    }
  }
  if (!digit || (grouped && !point && run != 3)) return {};
  double value = 0;
  const char* first = plain.data() + numberStart;
  const char* last = plain.data() + plain.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value)) return {};
  if (!plain.empty() && plain[0] == '-') value = -value;
  return {.value = value, .tooLarge = !isMoneyAmount(value)};
}

}  // namespace dz::model
