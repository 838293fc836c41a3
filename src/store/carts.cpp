/*
 * Loads the saved carts into maps keyed by customer and product, and saves one customer's cart by
 * replacing its rows.
 */
#include "store/carts.h"

#include "model/identifiers.h"
#include "store/cart_row.h"

namespace dz::store {

SavedCarts loadCarts(engine::ConnectionContext& context) {
  SavedCarts carts;
  // The rows are a temporary list owned by this loop, so a note can be moved out of its row.
  for (CartRow& row : context.getAll(kLoadCartsSql, &CartRow::fromCursor)) {
    carts.quantities[row.shopId][row.productId] = row.qty;
    if (!row.note.empty()) carts.notes[row.shopId][row.productId] = std::move(row.note);
  }
  return carts;
}

void saveCart(engine::Transaction& transaction, const std::string& shopId,
              const CartQuantities& quantities, const CartNotes& notes) {
  // Deleting first also clears lines that the new cart no longer has; with no quantities left,
  // this is the whole save.
  transaction.execute("DELETE FROM carts WHERE shop_id = ?", {shopId});
  for (const auto& [productId, qty] : quantities) {
    if (qty < 1) continue;
    // Looked up by product, so a note without a quantity is never reached.
    const auto note = notes.find(productId);
    transaction.execute(
        "INSERT INTO carts (id, shop_id, product_id, qty, note) VALUES (?, ?, ?, ?, ?)",
        {model::uuidV7String(), shopId, productId, qty,
         note != notes.end() ? note->second : std::string()});
  }
}

}  // namespace dz::store
