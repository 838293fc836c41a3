#pragma once
// Reading an amount the rep typed (the cart's discount field, the price sheet) and cash-rounding
// it with the tenant's settings. Pure functions, safe from any thread.
#include <optional>
#include <string_view>

#include "model/tenant_settings.h"

namespace dz::ui {

// The number `text` denotes, read as every typed amount is (model::readTypedAmount), whether
// or not it is within the bound; the caller holds it to the bound where it is applied.
std::optional<double> readAmount(std::string_view text);

// `value` rounded to the tenant's cash step in the tenant's direction (the mode text trimmed
// and lower-cased: "up", "down", anything else nearest); unchanged when the step is not above 0.
double cashRound(const model::TenantSettings& tenant, double value);

}  // namespace dz::ui
