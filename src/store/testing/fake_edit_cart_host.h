/*
 * Answers EditCart from public fields that a test sets beforehand and reads back afterwards. Each
 * coroutine call records its arguments first and only then fails or returns, so failed calls show
 * up in the records too. Because the coroutines are lazy, nothing is recorded until the returned
 * task is awaited.
 */
#pragma once
// A stand-in for the application state in EditCart's tests: canned earlier sources, recorded
// discount and inventory, a scripted answer to editOrder, and a record of every call. Optionally holds the
// sources read open until the test releases it.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "store/edit_cart_host.h"

namespace dz::store {

class FakeEditCartHost : public EditCartHost {
 public:
  struct EditCall {
    model::Order order;
    std::string customerId;
    std::vector<OrderItemWrite> items;
    std::string note;
    bool suppressPaymentAdjustPrompt = true;
    double discount = -1;
  };
  enum class EditAnswer { saved, refused, throws };

  explicit FakeEditCartHost(boost::asio::any_io_executor main) : main_(std::move(main)) {}

  boost::asio::any_io_executor mainExecutor() override { return main_; }

  // The failure flag and the sources are read after the hold, so a test can change either while
  // the read waits.
  boost::asio::awaitable<std::map<std::string, std::string>> orderSaleSources(
      std::string orderId) override {
    sourceReads.push_back(orderId);
    if (holdSourcesRead) {
      // Suspends this coroutine by storing its completion handler in gate_; nothing resumes it
      // until releaseSourcesRead posts that handler.
      co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void()>(
          [this](auto handler) { gate_.emplace(std::move(handler)); }, boost::asio::use_awaitable);
    }
    if (sourcesFail) throw std::runtime_error("disk I/O error");
    co_return sources;
  }

  boost::asio::awaitable<std::optional<model::RecordedRepDiscount>> recordedRepDiscount(
      std::string orderId) override {
    discountReads.push_back(orderId);
    if (recordedDiscountFails) throw std::runtime_error("disk I/O error");
    // Without a discount the answer is nullopt, even if recordedWriteOff is set.
    if (!recordedDiscount) co_return std::nullopt;
    co_return model::RecordedRepDiscount{.discount = *recordedDiscount,
                                         .writeOff = recordedWriteOff};
  }

  // Lets a held sources read finish; it completes when the main executor next runs.
  void releaseSourcesRead() {
    // Posting instead of calling keeps the coroutine from resuming inside the test's own call.
    // With no read waiting, this does nothing.
    if (gate_) boost::asio::post(main_, std::move(*gate_));
    // Moving the handler out leaves the optional engaged, so without the reset a second release
    // would post an emptied handler.
    gate_.reset();
  }

  const std::vector<InventoryCacheRow>& inventoryCache() const override { return cache; }

  boost::asio::awaitable<bool> editOrder(model::Order order, std::string customerId,
                                         std::vector<OrderItemWrite> items, std::string note,
                                         bool suppressPaymentAdjustPrompt,
                                         double discount) override {
    // Stored before the answer is chosen, so a refused or throwing edit can still be inspected.
    edits.push_back({std::move(order), std::move(customerId), std::move(items), std::move(note),
                     suppressPaymentAdjustPrompt, discount});
    if (editAnswer == EditAnswer::throws) throw std::runtime_error("constraint failed");
    co_return editAnswer == EditAnswer::saved;
  }

  std::map<std::string, std::string> sources;
  bool sourcesFail = false;
  bool holdSourcesRead = false;
  std::vector<InventoryCacheRow> cache;
  EditAnswer editAnswer = EditAnswer::saved;
  std::optional<double> recordedDiscount;
  // The amounts a write-off left, recorded with recordedDiscount.
  std::optional<model::OrderAmounts> recordedWriteOff;
  bool recordedDiscountFails = false;

  std::vector<std::string> sourceReads;
  std::vector<std::string> discountReads;
  std::vector<EditCall> edits;

 private:
  boost::asio::any_io_executor main_;
  // Engaged only while a sources read is suspended.
  std::optional<boost::asio::any_completion_handler<void()>> gate_;
};

}  // namespace dz::store
