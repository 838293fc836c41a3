/*
 * Hands typed text and cash values to the model's money functions, keeping only the parsed value
 * and supplying the tenant's rounding settings.
 */
#include "ui/order/amount_input.h"

#include "model/cash_rounding.h"
#include "model/money_amount.h"

namespace dz::ui {

std::optional<double> readAmount(std::string_view text) {
  return model::readTypedAmount(text).value;
}

double cashRound(const model::TenantSettings& tenant, double value) {
  return model::roundToIncrement(model::roundingModeSetting(tenant.roundingMode), value,
                                 tenant.roundingIncrement);
}

}  // namespace dz::ui
