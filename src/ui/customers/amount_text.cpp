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
  // The locale's own digits and separators first become ASCII digits, "." and ",". The decimal
  // point "." always reads as the decimal point, also where the locale groups with it.
  const QString decimal = locale.decimalPoint();
  QString group = locale.groupSeparator();
  if (group == QStringLiteral(".")) group.clear();
  QString unified;
  unified.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (!decimal.isEmpty() && text.mid(i, decimal.size()) == decimal) {
      unified += QLatin1Char('.');
      i += decimal.size();
    } else if (!group.isEmpty() && text.mid(i, group.size()) == group) {
      unified += QLatin1Char(',');
      i += group.size();
    } else if (text[i] == QChar(0x066C)) {  // the Arabic thousands separator, in any locale
      unified += QLatin1Char(',');
      ++i;
    } else {
      unified += text[i];
      ++i;
    }
  }
  const std::string normalized = model::normalizeDigits(unified.trimmed().toStdString());

  // [-] digits-in-groups-of-three [ . digits ], or [-] . digits; nothing else. A grouping
  // separator counts only where grouping puts one: after the first one to three digits of the
  // whole part and after every three digits from there.
  std::string plain;
  std::size_t i = 0;
  if (i < normalized.size() && normalized[i] == '-') plain += normalized[i++];
  bool digits = false;
  bool point = false;
  bool grouped = false;
  int run = 0;  // digits of the whole part since its start or its last separator
  for (; i < normalized.size(); ++i) {
    const char c = normalized[i];
    if (isAsciiDigit(c)) {
      plain += c;
      digits = true;
      if (!point) ++run;
    } else if (c == ',' && !point && run >= 1 && run <= 3 && (!grouped || run == 3)) {
      grouped = true;
      run = 0;
    } else if (c == '.' && !point && (!grouped || run == 3)) {
      plain += c;
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits || (grouped && !point && run != 3)) return std::nullopt;
  // A plain decimal now; from_chars reads it independently of the process locale.
  double value = 0;
  const char* last = plain.data() + plain.size();
  const auto [end, error] = std::from_chars(plain.data(), last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString amountFieldText(double amount, const QLocale& locale, int decimals) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  // At most `decimals` fraction digits, without trailing zeros: a sum such as 1.1 * 3 shows as
  // "3.3", not as the double's "3.3000000000000003".
  const std::string fixed = model::formatNumber(amount, decimals);
  std::string bare;
  for (const char c : fixed) {
    if (c != ',') bare.push_back(c);
  }
  double rounded = 0;
  std::from_chars(bare.data(), bare.data() + bare.size(), rounded, std::chars_format::fixed);
  return plain.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

}  // namespace dz::ui
