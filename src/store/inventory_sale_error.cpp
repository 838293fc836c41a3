/*
 * Builds the stock shortage error: the factory is the public way to create one, and the message is
 * composed once, at construction, from the same values that the accessors return.
 */
#include "store/inventory_sale_error.h"

namespace dz::store {
namespace {

// The error carries no user-facing text; what() names the case and its values for logs.
std::string describe(const std::string& productId, const std::string& locationId,
                     std::int64_t need, std::int64_t have) {
  return "insufficientStock(productId: \"" + productId + "\", locationId: \"" + locationId +
         "\", need: " + std::to_string(need) + ", have: " + std::to_string(have) + ")";
}

}  // namespace

// The base class is initialised before the members, so the message is built while both strings are
// still intact; only afterwards are they moved into the fields.
InventorySaleError::InventorySaleError(std::string productId, std::string locationId,
                                       std::int64_t need, std::int64_t have)
    : std::runtime_error(describe(productId, locationId, need, have)),
      productId_(std::move(productId)),
      locationId_(std::move(locationId)),
      need_(need),
      have_(have) {}

InventorySaleError InventorySaleError::insufficientStock(std::string productId,
                                                         std::string locationId,
                                                         std::int64_t need, std::int64_t have) {
  return InventorySaleError(std::move(productId), std::move(locationId), need, have);
}

}  // namespace dz::store
