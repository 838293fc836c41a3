#pragma once
// AppStateCart: the cart interface of the order screens over the app state, for the new order
// of the active customer. It keeps no state of its own: every answer is read from the app
// state at the moment of the call, so a change of the active tab switches the whole interface
// to that customer's cart at once (the walk-in cart while no customer is chosen).
//
// Main executor only, like the app state it reads; confirm() and saveDraft() are awaited there.
#include <memory>

#include "state/app_state.h"
#include "store/cart_backend.h"

namespace dz::state {

class AppStateCart final : public store::CartBackend {
 public:
  explicit AppStateCart(std::shared_ptr<AppState> state);

  // The active tab.
  std::string customerId() const override;
  // The active customer's name; "طلب جديد" while there is none.
  std::string title() const override;
  // The active customer's ledger balance; 0 while there is none, nullopt when it is refused.
  std::optional<double> balance() const override;
  // The active cart's lines of one unit or more, by product id.
  std::vector<store::CartLine> lines() const override;

  std::int64_t qty(const std::string& productId) const override;
  void setQty(const std::string& productId, std::int64_t qty) override;

  double discount() const override;
  void setDiscount(double discount) override;

  std::string orderNote() const override;
  // Stores the note cut to 2000 bytes of UTF-8 (whole characters); not saved to the database.
  void setOrderNote(const std::string& note) override;

  std::string lineNote(const std::string& productId) const override;
  // Stores the note cut to 500 bytes of UTF-8 (an empty result removes it) and saves the cart.
  void setLineNote(const std::string& productId, const std::string& note) override;

  std::optional<double> priceOverride(const std::string& productId) const override;
  double effectivePrice(const std::string& productId, double listPrice) const override;
  void setPriceOverride(const std::string& productId, std::optional<double> price) override;

  bool hasStockShortage() const override;
  // Always true: a new order can be committed at any time.
  bool isReady() const override { return true; }

  // Places the active cart as a confirmed order: true when the placement was accepted and its
  // write queued, false before the store is ready or when the placement was refused.
  boost::asio::awaitable<bool> confirm() override;
  void clear() override;

  bool isNewOrder() const override { return true; }
  // The chosen order date, else today's business day in the tenant's zone.
  std::string orderDate() const override;
  // Stores the date held within 30 days of today's business day.
  void setOrderDate(const std::string& date) override;
  model::FulfillmentMode fulfillmentMode() const override;
  void setFulfillmentMode(model::FulfillmentMode mode) override;
  // Places the active cart as a draft, waits for its write and answers whether the order now
  // stands in the database as a draft.
  boost::asio::awaitable<bool> saveDraft() override;

 private:
  std::string today() const;
  // Places the active cart with `status`: the new order's id, or nullopt when it was refused.
  std::optional<std::string> place(model::OrderStatus status);

  std::shared_ptr<AppState> state_;
};

}  // namespace dz::state
