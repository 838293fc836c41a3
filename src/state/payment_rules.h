#pragma once
// The arithmetic of the forgiveness prompt: what a payment leaves unpaid on its order, the
// order's lines as the edit that writes the remainder off rewrites them, and the total a later
// edit keeps from that write-off. Main executor only (they read the catalogue registry through
// the order's prices).
#include <optional>
#include <vector>

#include "model/cash_rounding.h"
#include "model/domain_types.h"
#include "state/order_totals.h"
#include "store/write_inputs.h"

namespace dz::state {

// Remainders in (kForgivenessFloor, kForgivenessCeiling] currency units are worth offering to
// forgive; the same fixed bounds for every tenant.
inline constexpr double kForgivenessFloor = 0.0001;
inline constexpr double kForgivenessCeiling = 5.0;

// The order's total (its discount clamped to 0…subtotal) less this one payment, when that lies
// within the bounds above; nothing otherwise, and nothing when the order's total cannot be read
// (Order::total). Other payments of the order are not counted.
std::optional<double> forgivenessResidual(const model::Order& order, double amount);

// The order's lines in order: product, quantity, note, and the line's unit price, else the
// catalogue price of its product, else 0. nullopt when a line or the catalogue price it takes
// cannot be read: no line is written with a price made up for it.
std::optional<std::vector<store::OrderItemWrite>> forgivenessLines(const model::Order& order);

// The totals of an edit of `order` that leaves it as a write-off left it: `lines` hold the
// order's own products, quantities and prices (in any order; their notes may differ), the rep's
// `discount` is the one the write-off recorded in `recorded`, and the order still holds the net
// and total the write-off left. Such an edit keeps that total: a new order of the same lines with
// the same discount may be charged more (rounding up in 0.005 steps, 151.307 less 3.3 is charged
// 148.01 where the write-off left 148.005), which would ask again for money that was forgiven.
// nullopt for any other edit, which is priced as a new order (editTotals).
std::optional<EditTotals> editTotalsKeptFromWriteOff(
    const model::Order& order, const std::vector<store::OrderItemWrite>& lines, double discount,
    const std::optional<model::RecordedRepDiscount>& recorded);

}  // namespace dz::state
