#include "store/rep_discounts.h"

#include <cmath>

#include "model/identifiers.h"

namespace dz::store {

void recordRepDiscount(engine::Transaction& transaction, const std::string& orderId,
                       double discount) {
  const double kept = std::isfinite(discount) && discount > 0 ? discount : 0.0;
  transaction.execute("DELETE FROM order_rep_discounts WHERE order_id = ?", {orderId});
  transaction.execute(
      "INSERT INTO order_rep_discounts (id, order_id, discount) VALUES (?, ?, ?)",
      {model::uuidV7String(), orderId, kept});
}

std::optional<double> readRepDiscount(engine::ConnectionContext& context,
                                      const std::string& orderId) {
  const auto row = context.getOptional(
      "SELECT discount FROM order_rep_discounts WHERE order_id = ? AND discount IS NOT NULL",
      {orderId}, [](const engine::SqlCursor& c) { return c.getDouble("discount"); });
  if (!row || !std::isfinite(*row)) return std::nullopt;
  return *row;
}

}  // namespace dz::store
