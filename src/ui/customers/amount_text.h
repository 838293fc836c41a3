#pragma once
// The payment amount as the rep types and reads it, in the device's locale: the locale's
// decimal separator and grouping, its own digits, and Arabic-Indic digits in any locale.
//
// Only a finite decimal number reads as an amount: digits with at most one decimal separator
// and an optional leading minus sign; grouping separators may sit only where grouping puts them
// (between groups of three digits of the whole part), and "." always reads as the decimal point. Exponents,
// hexadecimal, "inf", "nan" and anything else give nothing, as does a number too large for a
// double. Pure; safe from any thread.
#include <QLocale>
#include <QString>

#include <optional>

namespace dz::ui {

// The amount `text` holds in `locale`; nothing when it holds none (empty or blank included).
std::optional<double> readAmount(const QString& text, const QLocale& locale);

// The amount as the field shows it in `locale`: rounded to at most `decimals` fraction digits
// (the currency's), without trailing zeros, grouping or exponent.
QString amountFieldText(double amount, const QLocale& locale, int decimals);

}  // namespace dz::ui
