#pragma once
// InventorySaleError: the failure of the stock operations. Thrown inside a write transaction so
// that the whole write rolls back when a lot or the inventory cache holds less than a plan takes.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace dz::store {

class InventorySaleError : public std::runtime_error {
 public:
  // The only case: `need` units of `productId` were asked for at `locationId`, and only `have`
  // were found there. Each thrower documents which numbers it reports.
  static InventorySaleError insufficientStock(std::string productId, std::string locationId,
                                              std::int64_t need, std::int64_t have);

  const std::string& productId() const noexcept { return productId_; }
  const std::string& locationId() const noexcept { return locationId_; }
  std::int64_t need() const noexcept { return need_; }
  std::int64_t have() const noexcept { return have_; }

  // Compared by value over the four fields.
  friend bool operator==(const InventorySaleError& a, const InventorySaleError& b) {
    return a.productId_ == b.productId_ && a.locationId_ == b.locationId_ &&
           a.need_ == b.need_ && a.have_ == b.have_;
  }

 private:
  InventorySaleError(std::string productId, std::string locationId, std::int64_t need,
                     std::int64_t have);

  std::string productId_;
  std::string locationId_;
  std::int64_t need_;
  std::int64_t have_;
};

}  // namespace dz::store
