#include "ui/customers/amount_text.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <string>

#include "model/money_amount.h"
#include "model/number_format.h"

namespace dz::ui {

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
  const std::string unifiedText = unified.trimmed().toStdString();
  // A payment is never signed "+": what is left is read as every typed amount is.
  if (!unifiedText.empty() && unifiedText.front() == '+') return std::nullopt;
  return model::readTypedAmount(unifiedText).value;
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
