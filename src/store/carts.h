#pragma once
// Customers' saved carts (the local-only `carts` table): one row per (customer, product) line
// with its quantity and note. A cart is always saved whole.
#include <cstdint>
#include <map>
#include <string>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

// Product id → quantity and product id → line note of one cart.
using CartQuantities = std::map<std::string, std::int64_t>;
using CartNotes = std::map<std::string, std::string>;

// Every saved cart, keyed by customer id.
struct SavedCarts {
  std::map<std::string, CartQuantities> quantities;
  std::map<std::string, CartNotes> notes;  // only lines whose note is not empty
};

// The statement the cart load runs (no parameters).
inline constexpr const char* kLoadCartsSql = "SELECT shop_id, product_id, qty, note FROM carts";

// Reads every cart row (in table order; a later row for the same pair wins), keeping every
// quantity as stored. A NULL shop id, product id or quantity fails the whole read with the
// cursor's error; engine failures pass through.
SavedCarts loadCarts(engine::ConnectionContext& context);

// Replaces the saved cart of `shopId` inside the caller's write transaction: deletes its rows,
// then inserts one row per quantity of at least 1 (new id, the line's note or ""). Notes without
// a quantity are not stored. The first failing statement is thrown; the caller's rollback then
// keeps the old cart.
void saveCart(engine::Transaction& transaction, const std::string& shopId,
              const CartQuantities& quantities, const CartNotes& notes);

}  // namespace dz::store
