/*
 * Copies one result row into a CartRow by column name; NULL is accepted for the note alone.
 */
#include "store/cart_row.h"

namespace dz::store {

CartRow CartRow::fromCursor(const engine::SqlCursor& cursor) {
  CartRow row;
  row.shopId = cursor.getString("shop_id");
  row.productId = cursor.getString("product_id");
  row.qty = cursor.getInt64("qty");
  row.note = cursor.getStringOptional("note").value_or(std::string());
  return row;
}

}  // namespace dz::store
