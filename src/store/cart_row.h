#pragma once
// One saved cart line (a row of the local `carts` table). Used only inside the store, which
// turns the rows into per-customer quantity and note maps.
#include <cstdint>
#include <string>

#include "engine/db/sql_cursor.h"

namespace dz::store {

struct CartRow {
  std::string shopId;     // shop_id: the customer id (required)
  std::string productId;  // product_id (required)
  std::int64_t qty = 0;   // qty (required)
  std::string note;       // note: NULL gives ""

  static CartRow fromCursor(const engine::SqlCursor& cursor);
};

}  // namespace dz::store
