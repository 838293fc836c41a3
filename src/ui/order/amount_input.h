#pragma once
// Reading an amount the rep typed (the cart's discount field, the price sheet) and cash-rounding
// it with the tenant's settings. Pure functions, safe from any thread.
#include <optional>
#include <string_view>

#include "model/tenant_settings.h"

namespace dz::ui {

// The amount `text` denotes: Arabic-Indic digits and the Arabic decimal separator read as
// their ASCII forms, "," and the Arabic thousands separator are grouping marks allowed only
// between groups of three digits of the whole part ("1,250" reads, "12,5" does not), and the
// rest must be exactly one decimal number:
// an optional sign, digits with at most one ".", and at least one digit ("5.", ".5" read).
// Nothing else reads: white space around or inside it, an exponent, a hexadecimal form,
// "inf", "nan", an empty text, or a number too large to be finite.
std::optional<double> readAmount(std::string_view text);

// `value` rounded to the tenant's cash step in the tenant's direction (the mode text trimmed
// and lower-cased: "up", "down", anything else nearest); unchanged when the step is not above 0.
double cashRound(const model::TenantSettings& tenant, double value);

}  // namespace dz::ui
