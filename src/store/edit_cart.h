#pragma once
// EditCart: the cart behind the edit screen of an order that has already been placed. The rep
// changes quantities, prices, the discount and notes with the same controls as for a new order
// (it implements CartBackend); the values stay in memory until confirm() commits them all at
// once through the application state's edit.
//
// An order that holds one product on several items is edited as one line whose quantity is the
// sum of those items, so no unit is lost by the rewrite.
//
// The discount it starts from is the rep's own discount on the order, not the order's stored
// discount (net − total), which also holds the cash-rounding remainder: an edit is priced as a
// new order of its lines with that discount, so no remainder is ever carried over as a
// discount. It is recovered from the order's amounts at once (model::repDiscountOf) and
// replaced by the discount this device recorded for the order, when the record arrives and the
// stored amounts bear it out.
//
// On construction it starts one task on the main executor that reads where the order's earlier
// sales took their stock from and the recorded discount; until it finishes isReady() and
// hasStockShortage() are false. The task holds the EditCart weakly and does nothing once it is gone.
//
// Thread-safety: none. Construct, use and destroy it on the main executor. `changed()` fires
// after every change of its values, including the arrival of the earlier sources. Not copyable
// or movable: its task refers to it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/signals2/signal.hpp>

#include "model/domain_types.h"
#include "store/cart_backend.h"
#include "store/edit_cart_host.h"

namespace dz::store {

// Notes are capped by their UTF-8 size, cut at a character boundary.
inline constexpr std::int64_t kLineNoteByteLimit = 500;
inline constexpr std::int64_t kOrderNoteByteLimit = 2000;

class EditCart final : public CartBackend {
 public:
  // Edits `order` of `customer` (whose id and name the cart keeps). Starts the task that loads
  // the earlier sale sources; a failure of that read leaves them empty, still marked loaded.
  EditCart(std::shared_ptr<EditCartHost> app, model::Order order, const model::Shop& customer);
  ~EditCart() override = default;

  EditCart(const EditCart&) = delete;
  EditCart& operator=(const EditCart&) = delete;

  // The order as given to the constructor; never changed.
  const model::Order& order() const { return order_; }
  const std::string& customerName() const { return customerName_; }
  // Product id → location id of the order's earlier sales; empty until loaded.
  const std::map<std::string, std::string>& priorSource() const { return priorSource_; }

  // Fires on the main executor after every change of the cart's values.
  boost::signals2::signal<void()>& changed() { return changed_; }

  std::string customerId() const override { return customerId_; }
  // "تعديل الطلب", followed by a blank and the order's number when it has one.
  std::string title() const override;
  // Always 0: the edit screen shows no balance.
  std::optional<double> balance() const override { return 0; }
  // The lines with a quantity above 0, by ascending product id.
  std::vector<CartLine> lines() const override;

  std::int64_t qty(const std::string& productId) const override;
  // A quantity below 1 removes the line with its price override and note.
  void setQty(const std::string& productId, std::int64_t qty) override;

  double discount() const override { return current_.discount; }
  // Stores the discount; a negative one, NaN or infinity stores 0.
  void setDiscount(double discount) override;

  std::string orderNote() const override { return current_.orderNote; }
  // Stores the note cut to kOrderNoteByteLimit bytes.
  void setOrderNote(const std::string& note) override;

  std::string lineNote(const std::string& productId) const override;
  // Stores the note cut to kLineNoteByteLimit bytes; an empty result removes the line's note.
  void setLineNote(const std::string& productId, const std::string& note) override;

  std::optional<double> priceOverride(const std::string& productId) const override;
  double effectivePrice(const std::string& productId, double catalogPrice) const override;
  // Stores a price as given (even below the minimum price; the commit checks that) and removes
  // the override on nullopt. A NaN or infinite price is refused: the line keeps what it had.
  void setPriceOverride(const std::string& productId, std::optional<double> price) override;

  // False until the earlier sources have loaded. Then true when some line asks for more than
  // the order already holds of the product plus the stock at the product's source: its earlier
  // sale location, else its largest positive inventory row, else the location of the first
  // earlier source (by product id). Reads the host's inventory mirror on every call.
  bool hasStockShortage() const override;
  bool isReady() const override { return priorSourceLoaded_; }

  // Commits the current values through the host's editOrder on the main executor: one item per
  // line (unit price = the override, else the catalogue price, else 0; the line note cut to
  // kLineNoteByteLimit), the order note cut to kOrderNoteByteLimit and the discount. Completes
  // with false, writing nothing, when no line is left; otherwise with the host's answer, and
  // false when the host throws. Never throws. The cart's values stay as they were. The caller
  // keeps the EditCart alive until it completes.
  boost::asio::awaitable<bool> confirm() override;
  // Returns every edited value to the order's (the discount to the rep's); the earlier sources
  // stay.
  void clear() override;

  bool isNewOrder() const override { return false; }
  std::string orderDate() const override { return {}; }
  void setOrderDate(const std::string&) override {}
  model::FulfillmentMode fulfillmentMode() const override { return model::FulfillmentMode::van; }
  void setFulfillmentMode(model::FulfillmentMode) override {}
  // A placed order cannot become a draft: completes with false, saving nothing.
  boost::asio::awaitable<bool> saveDraft() override;

 private:
  // The values the rep edits.
  struct Values {
    std::map<std::string, std::int64_t> qtys;
    double discount = 0;
    std::map<std::string, double> priceOverrides;
    std::map<std::string, std::string> notes;
    std::string orderNote;
  };

  static Values valuesOf(const model::Order& order);
  static boost::asio::awaitable<void> loadPriorSources(std::weak_ptr<EditCart*> cart,
                                                       std::shared_ptr<EditCartHost> app,
                                                       std::string orderId);
  boost::asio::awaitable<bool> commit();
  std::int64_t availableAtSource(const std::string& productId,
                                 const std::vector<InventoryCacheRow>& cache) const;
  // Whether `values` hold only amounts of money (model::cartAmountsHeld), at the catalogue's
  // list prices and their own overrides; the discount is checked where it is set.
  static bool held(const Values& values);

  std::shared_ptr<EditCartHost> app_;
  model::Order order_;
  std::string customerId_;
  std::string customerName_;
  Values initial_;
  Values current_;
  std::map<std::string, std::string> priorSource_;
  bool priorSourceLoaded_ = false;
  boost::signals2::signal<void()> changed_;
  // Lets the constructor's task find this cart while it exists and nothing after.
  std::shared_ptr<EditCart*> self_;
};

}  // namespace dz::store
