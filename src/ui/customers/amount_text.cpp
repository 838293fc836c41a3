#include "ui/customers/amount_text.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <string>

#include "model/number_format.h"

namespace dz::ui {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> readAmount(const QString& text, const QLocale& locale) {
  // The locale's own digits and separators first become ASCII digits, "." and ",".
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  QString unified;
  unified.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (!decimal.isEmpty() && text.mid(i, decimal.size()) == decimal) {
      unified += QLatin1Char('.');
      i += decimal.size();
    } else if (!group.isEmpty() && text.mid(i, group.size()) == group) {
      unified += QLatin1Char(',');
      i += group.size();
    } else {
      unified += text[i];
      ++i;
    }
  }
  const std::string normalized = model::normalizeDigits(unified.trimmed().toStdString());

  // [-] digits-with-grouping [ . digits ], or [-] . digits; nothing else.
  std::string plain;
  std::size_t i = 0;
  if (i < normalized.size() && normalized[i] == '-') plain += normalized[i++];
  bool digits = false;
  bool point = false;
  bool lastWasDigit = false;
  for (; i < normalized.size(); ++i) {
    const char c = normalized[i];
    if (isAsciiDigit(c)) {
      plain += c;
      digits = true;
      lastWasDigit = true;
    } else if (c == ',' && !point && lastWasDigit && i + 1 < normalized.size() &&
               isAsciiDigit(normalized[i + 1])) {
      lastWasDigit = false;  // grouping between digits of the whole part
    } else if (c == '.' && !point) {
      plain += c;
      point = true;
      lastWasDigit = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // A plain decimal now; from_chars reads it independently of the process locale.
  double value = 0;
  const char* last = plain.data() + plain.size();
  const auto [end, error] = std::from_chars(plain.data(), last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString amountFieldText(double amount, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain.toString(amount, 'f', QLocale::FloatingPointShortest);
}

}  // namespace dz::ui
