#pragma once
// Inputs and results of the store's order and stock-transfer writes. Plain values.
#include <cstdint>
#include <string>

namespace dz::store {

// One order line to write into the order items table.
struct OrderItemWrite {
  std::string productId;
  std::int64_t qty = 0;
  double unitPrice = 0;  // the price the line is sold at
  std::string note;
};

// One product of a stock transfer with the quantity moved.
struct VanLoadLine {
  std::string productId;
  std::int64_t loaded = 0;
};

// The totals a stock transfer reports.
struct VanLoadResult {
  std::int64_t transferred = 0;
  std::int64_t created = 0;
};

}  // namespace dz::store
