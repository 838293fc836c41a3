#include "ui/order/amount_input.h"

#include <charconv>
#include <cmath>
#include <string>

#include "model/cash_rounding.h"
#include "model/number_format.h"

namespace dz::ui {

std::optional<double> readAmount(std::string_view text) {
  std::string plain;
  for (const char c : model::normalizeDigits(text)) {
    if (c != ',') plain.push_back(c);
  }
  // The grammar is checked here; from_chars would also take "inf", "nan" and exponents.
  std::size_t at = 0;
  if (at < plain.size() && (plain[at] == '+' || plain[at] == '-')) ++at;
  const std::size_t numberStart = at;
  bool digit = false;
  bool point = false;
  for (; at < plain.size(); ++at) {
    const char c = plain[at];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const char* first = plain.data() + numberStart;
  const char* last = plain.data() + plain.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return plain[0] == '-' ? -value : value;
}

double cashRound(const model::TenantSettings& tenant, double value) {
  return model::roundToIncrement(model::roundingModeSetting(tenant.roundingMode), value,
                                 tenant.roundingIncrement);
}

}  // namespace dz::ui
