/*
 * Stores, reads back and interprets one local record per order. Writing deletes the order's record
 * before inserting the new one, both in the caller's transaction, so an order never gathers two.
 * Reading turns NULL or non-finite columns into absent values, and the result is meant to be
 * passed on to repDiscountOn, which weighs it against the order's own amounts.
 */
#include "store/rep_discounts.h"

#include <cmath>

#include "model/identifiers.h"
#include "model/tenant_settings.h"

namespace dz::store {

void recordRepDiscount(engine::Transaction& transaction, const std::string& orderId,
                       double discount, std::optional<model::OrderAmounts> writeOff) {
  const double kept = std::isfinite(discount) && discount > 0 ? discount : 0.0;
  // The two amounts stand or fall together: net 2.23 with a NaN total drops both, and the shorter
  // INSERT below then names neither column. The discount is still recorded.
  if (writeOff && !(std::isfinite(writeOff->net) && std::isfinite(writeOff->total))) {
    writeOff.reset();
  }
  transaction.execute("DELETE FROM order_rep_discounts WHERE order_id = ?", {orderId});
  if (writeOff) {
    transaction.execute(
        "INSERT INTO order_rep_discounts (id, order_id, discount, write_off_net, "
        "write_off_total) VALUES (?, ?, ?, ?, ?)",
        {model::uuidV7String(), orderId, kept, writeOff->net, writeOff->total});
  } else {
    transaction.execute(
        "INSERT INTO order_rep_discounts (id, order_id, discount) VALUES (?, ?, ?)",
        {model::uuidV7String(), orderId, kept});
  }
}

std::optional<model::RecordedRepDiscount> readRepDiscount(engine::ConnectionContext& context,
                                                          const std::string& orderId) {
  const auto row = context.getOptional(
      "SELECT discount, write_off_net, write_off_total FROM order_rep_discounts "
      "WHERE order_id = ? AND discount IS NOT NULL",
      {orderId}, [](const engine::SqlCursor& c) {
        model::RecordedRepDiscount record{.discount = c.getDouble("discount")};
        const std::optional<double> net = c.getDoubleOptional("write_off_net");
        const std::optional<double> total = c.getDoubleOptional("write_off_total");
        // Half a pair counts as no write-off, while the discount beside it is still returned.
        if (net && total && std::isfinite(*net) && std::isfinite(*total)) {
          record.writeOff = model::OrderAmounts{.net = *net, .total = *total};
        }
        return record;
      });
  if (!row || !std::isfinite(row->discount)) return std::nullopt;
  return *row;
}

std::optional<double> repDiscountOn(const model::Order& order,
                                    const std::optional<model::RecordedRepDiscount>& recorded) {
  const std::optional<double> subtotal = order.subtotal();
  const std::optional<double> total = order.total();
  // Without both stored amounts there is nothing to check the record against, so even a recorded
  // discount is not returned.
  if (!subtotal || !total) return std::nullopt;
  const model::TenantSettings& tenant = model::TenantSettings::current();
  return model::repDiscountOf(
      *subtotal, *total, tenant.roundingIncrement,
      model::roundingModeSetting(tenant.roundingMode),
      recorded ? std::optional<double>(recorded->discount) : std::nullopt,
      recorded ? recorded->writeOff : std::nullopt);
}

}  // namespace dz::store
