#pragma once
// AppStateEditHost: what an EditCart needs of the app state (store::EditCartHost), over the one
// AppState of the process: the earlier sale sources of an order read through its store, its
// inventory mirror, and its order edit.
//
// Lifetimes: an EditCart keeps its host by shared_ptr, and its tasks (the sources read, a save)
// may outlive the screen that made it and even the app state. The host therefore holds the
// state weakly and never touches a state that is gone:
//   - inventoryCache() reads the state only while it exists (the caller is on the main
//     executor, where the state is also released, so it cannot go during the call); after that
//     it answers an empty list.
//   - orderSaleSources() and recordedRepDiscount() take the state's store (held by shared_ptr)
//     and await only the store; with the state gone they answer no sources and no record.
//   - editOrder() holds the state strongly from its start to its end, as the state's own tasks
//     do while they run; with the state already gone it answers false and writes nothing.
//
// Main executor only, like the state.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "store/edit_cart_host.h"

namespace dz::state {

class AppState;

class AppStateEditHost final : public store::EditCartHost {
 public:
  explicit AppStateEditHost(const std::shared_ptr<AppState>& state);

  boost::asio::any_io_executor mainExecutor() override { return main_; }
  boost::asio::awaitable<std::map<std::string, std::string>> orderSaleSources(
      std::string orderId) override;
  boost::asio::awaitable<std::optional<model::RecordedRepDiscount>> recordedRepDiscount(
      std::string orderId) override;
  const std::vector<store::InventoryCacheRow>& inventoryCache() const override;
  // Shows kToastAmountTooLarge.
  void refuseAmountTooLarge() override;
  boost::asio::awaitable<bool> editOrder(model::Order order, std::string customerId,
                                         std::vector<store::OrderItemWrite> items,
                                         std::string note, bool suppressPaymentAdjustPrompt,
                                         double discount) override;

 private:
  std::weak_ptr<AppState> state_;
  boost::asio::any_io_executor main_;
  const std::vector<store::InventoryCacheRow> noRows_;
};

}  // namespace dz::state
