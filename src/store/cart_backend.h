#pragma once
// CartBackend: the one interface through which the order-taking screens edit a cart. The
// application state implements it for the new order of the active customer; EditCart
// implements it for an order that has already been placed. The screens call nothing else, so
// the same workspace serves both.
//
// Thread-safety: none. Every operation is called on the main executor, and confirm() and
// saveDraft() are awaited there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "model/domain_types.h"

namespace dz::store {

// One line of a cart as the screens list it.
struct CartLine {
  std::string productId;
  std::int64_t qty = 0;

  friend bool operator==(const CartLine&, const CartLine&) = default;
};

class CartBackend {
 public:
  virtual ~CartBackend() = default;

  // The customer the cart belongs to.
  virtual std::string customerId() const = 0;
  // The cart's heading.
  virtual std::string title() const = 0;
  // The customer's outstanding balance; 0 where it does not apply, nullopt when it is refused
  // (a corrupt amount among the customer's orders or payments).
  virtual std::optional<double> balance() const = 0;
  // The lines in display order.
  virtual std::vector<CartLine> lines() const = 0;

  // The quantity of one product; 0 when the cart does not hold it.
  virtual std::int64_t qty(const std::string& productId) const = 0;
  // Sets a line's quantity, or removes the line.
  virtual void setQty(const std::string& productId, std::int64_t qty) = 0;

  // The order discount.
  virtual double discount() const = 0;
  virtual void setDiscount(double discount) = 0;

  // The order's note.
  virtual std::string orderNote() const = 0;
  virtual void setOrderNote(const std::string& note) = 0;

  // A line's note; empty when it has none.
  virtual std::string lineNote(const std::string& productId) const = 0;
  // Sets or removes a line's note.
  virtual void setLineNote(const std::string& productId, const std::string& note) = 0;

  // The price the rep typed for a line; nullopt when none.
  virtual std::optional<double> priceOverride(const std::string& productId) const = 0;
  // The line's override when there is one, else `listPrice` as given.
  virtual double effectivePrice(const std::string& productId, double listPrice) const = 0;
  // Sets a line's price override, or removes it with nullopt.
  virtual void setPriceOverride(const std::string& productId, std::optional<double> price) = 0;

  // True when some line asks for more than its stock source holds.
  virtual bool hasStockShortage() const = 0;
  // True when the order can be committed now; while false the commit buttons are disabled
  // (an edited order waits for its earlier stock sources).
  virtual bool isReady() const = 0;

  // Commits the cart. Completes with true when the order was committed (a new order: accepted
  // and queued on its customer's write chain), false when it was refused or failed; a refusal
  // shows its own toast. Never throws.
  virtual boost::asio::awaitable<bool> confirm() = 0;
  // Discards the cart's changes.
  virtual void clear() = 0;

  // True for a new order, false for an order being edited.
  virtual bool isNewOrder() const = 0;
  // The order date of a new order (a day text).
  virtual std::string orderDate() const = 0;
  virtual void setOrderDate(const std::string& date) = 0;
  // The fulfilment mode of a new order.
  virtual model::FulfillmentMode fulfillmentMode() const = 0;
  virtual void setFulfillmentMode(model::FulfillmentMode mode) = 0;
  // Saves a new order as a draft. Completes with true when it was saved; never throws.
  virtual boost::asio::awaitable<bool> saveDraft() = 0;
};

}  // namespace dz::store
