#pragma once
// EditCartHost: what EditCart needs of the application state, which owns the store, the
// inventory mirror and the main executor. The application state implements it; tests use a
// fake.
//
// Thread-safety: none. EditCart calls every operation on the main executor.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "model/cash_rounding.h"
#include "model/domain_types.h"
#include "store/stock_records.h"
#include "store/write_inputs.h"

namespace dz::store {

class EditCartHost {
 public:
  virtual ~EditCartHost() = default;

  // The main executor, where EditCart runs its own tasks.
  virtual boost::asio::any_io_executor mainExecutor() = 0;

  // The source location (product id → location id) of each "sale" movement of the order, read
  // through the store. May throw the store's or the engine's errors.
  virtual boost::asio::awaitable<std::map<std::string, std::string>> orderSaleSources(
      std::string orderId) = 0;

  // The rep's discount this device recorded for the order when it placed, last edited or wrote
  // off part of it (store::readRepDiscount), or nullopt. May throw the store's or the engine's
  // errors.
  virtual boost::asio::awaitable<std::optional<model::RecordedRepDiscount>> recordedRepDiscount(
      std::string orderId) = 0;

  // The application state's mirror of the synced inventory cache, as last delivered by its
  // watch. The reference stays valid until the mirror is next replaced.
  virtual const std::vector<InventoryCacheRow>& inventoryCache() const = 0;

  // Commits an edit of a placed order: checks the items against the minimum prices, prices the
  // order as a new order of `items` with `discount`, the rep's own discount, rewrites it and
  // records that discount in one write transaction, and shows its own toasts. Completes with
  // true when the edit was saved and false when it was refused without writing (store not
  // ready, a price below the minimum); throws when the write fails. When
  // `suppressPaymentAdjustPrompt` is false the host may offer to adjust a payment recorded
  // against the order.
  // Tells the rep an entry was refused because the order would hold more than amounts of money
  // (model::cartAmountsHeld); the cart stays as it was. Nothing by default.
  virtual void refuseAmountTooLarge() {}

  virtual boost::asio::awaitable<bool> editOrder(model::Order order, std::string customerId,
                                                 std::vector<OrderItemWrite> items,
                                                 std::string note,
                                                 bool suppressPaymentAdjustPrompt,
                                                 double discount) = 0;
};

}  // namespace dz::store
