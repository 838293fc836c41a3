#pragma once
// Reading the amount and quantity columns of money rows. The store reads a value as a figure
// only when it is one; a column holding anything else gives no figure at all and marks its row
// unreadable, the one place the app learns that a stored figure cannot be used. No stand-in
// figure is made for it, so every reader decides what an unknown amount means where it reads
// it. Every other column is read as before.
//
// Called from row mappers, on the thread that runs the query.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/db/sql_cursor.h"

namespace dz::store {

// An amount of money (a price, a discount, a payment, a lot's unit cost): an integer or a real
// that is an amount (model::isMoneyAmount) gives it. NULL gives nullopt, for the row's own
// default. Text, a blob, an infinity or a number past the bound (1e300) sets `unreadable` and
// gives nullopt as well: the caller that tells NULL from unreadable looks at the flag.
std::optional<double> readAmountColumn(const engine::SqlCursor& cursor, std::string_view column,
                                       bool& unreadable);

// A whole count (a quantity): NULL gives nullopt; an integer gives it, as does a real holding a
// whole number a count can take. A fraction (2.5 units), text or a blob sets `unreadable` and
// gives nullopt.
std::optional<std::int64_t> readCountColumn(const engine::SqlCursor& cursor,
                                            std::string_view column, bool& unreadable);

}  // namespace dz::store
