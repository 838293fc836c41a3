#pragma once
// The arithmetic of the forgiveness prompt: what a payment leaves unpaid on its order, and the
// order's lines as the edit that writes the remainder off rewrites them. Main executor only
// (they read the catalogue registry through the order's prices).
#include <optional>
#include <vector>

#include "model/domain_types.h"
#include "store/write_inputs.h"

namespace dz::state {

// Remainders in (kForgivenessFloor, kForgivenessCeiling] currency units are worth offering to
// forgive; the same fixed bounds for every tenant.
inline constexpr double kForgivenessFloor = 0.0001;
inline constexpr double kForgivenessCeiling = 5.0;

// The order's total (its discount clamped to 0…subtotal) less this one payment, when that lies
// within the bounds above; nothing otherwise. Other payments of the order are not counted.
std::optional<double> forgivenessResidual(const model::Order& order, double amount);

// The order's lines in order: product, quantity, note, and the line's unit price, else the
// catalogue price of its product, else 0.
std::vector<store::OrderItemWrite> forgivenessLines(const model::Order& order);

}  // namespace dz::state
