/*
 * Turns cursor rows of orders with their lines, and of payments, into plain structs. NULL columns
 * get defaults or stay absent, and amounts that cannot be read set a flag on the row instead of
 * failing the whole read.
 */
#include "store/ledger_rows.h"

#include "model/money_amount.h"
#include "store/amount_columns.h"

namespace dz::store {
namespace {

// An amount column whose NULL stands for 0: the amount, 0 for NULL, absent (and `unreadable`
// set) when the column holds no amount of money.
std::optional<double> amountOrZero(const engine::SqlCursor& cursor, std::string_view column,
                                   bool& unreadable) {
  // A local flag keeps this column's result apart from the caller's, which may already be set by
  // another column and is never cleared here.
  bool bad = false;
  const std::optional<double> amount = readAmountColumn(cursor, column, bad);
  if (bad) {
    unreadable = true;
    return std::nullopt;
  }
  return amount.value_or(0);
}

// The fallback replaces NULL only; an empty string in the column is kept as it is.
std::string textOr(const engine::SqlCursor& cursor, std::string_view column,
                   const char* fallback = "") {
  return cursor.getStringOptional(column).value_or(std::string(fallback));
}

}  // namespace

OrderLineRow OrderLineRow::fromCursor(const engine::SqlCursor& cursor) {
  OrderLineRow row;
  row.orderId = cursor.getString("order_id");
  row.customerId = textOr(cursor, "customer_id");
  row.date = textOr(cursor, "order_date");
  row.status = textOr(cursor, "status", "confirmed");
  row.paid = cursor.getBooleanOptional("paid").value_or(false);
  row.number = cursor.getInt64Optional("number");
  row.createdBy = textOr(cursor, "created_by");
  row.createdAt = textOr(cursor, "created_at");
  row.discount = amountOrZero(cursor, "discount", row.unreadable);
  row.supersedesOrderId = cursor.getStringOptional("supersedes_order_id");
  row.fulfillmentMode = textOr(cursor, "fulfillment_mode", "van");
  row.deliveryDate = cursor.getStringOptional("delivery_date");
  row.loadedLocationId = cursor.getStringOptional("loaded_location_id");
  row.note = textOr(cursor, "order_note");
  row.productId = cursor.getStringOptional("product_id");
  row.qty = readCountColumn(cursor, "qty", row.itemUnreadable);
  row.unitPrice = readAmountColumn(cursor, "unit_price", row.itemUnreadable);
  // Both values can be readable and still be rejected together by moneyLine. The price is then
  // dropped and the line flagged, while the quantity stays.
  if (row.qty && row.unitPrice && !model::moneyLine(*row.unitPrice, *row.qty)) {
    row.itemUnreadable = true;
    row.unitPrice.reset();
  }
  // Must come after the line checks: a bad line marks the whole row unreadable, whereas a bad
  // discount leaves the line's own flag alone.
  row.unreadable = row.unreadable || row.itemUnreadable;
  row.itemNote = textOr(cursor, "item_note");
  return row;
}

PaymentSyncRow PaymentSyncRow::fromCursor(const engine::SqlCursor& cursor) {
  PaymentSyncRow row;
  row.id = cursor.getString("id");
  row.customerId = textOr(cursor, "customer_id");
  row.date = textOr(cursor, "payment_date");
  row.amount = amountOrZero(cursor, "amount", row.unreadable);
  row.method = textOr(cursor, "method");
  row.note = textOr(cursor, "note");
  row.number = cursor.getInt64Optional("number");
  row.orderId = cursor.getStringOptional("order_id");
  return row;
}

}  // namespace dz::store
