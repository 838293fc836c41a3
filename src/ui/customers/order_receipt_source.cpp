/*
 * Passes on an order's receipt, or the reason it is refused, by asking the feed afresh on each
 * call; a feed that is unset or already destroyed yields nothing for either.
 */
#include "ui/customers/order_receipt_source.h"

namespace dz::ui {

void OrderReceiptSource::setFeed(ActivityFeedModel* feed) {
  if (feed_ == feed) return;
  feed_ = feed;
  emit inputsChanged();
}

void OrderReceiptSource::setOrderId(const QString& id) {
  if (orderId_ == id) return;
  orderId_ = id;
  emit inputsChanged();
}

std::optional<printing::ReceiptData> OrderReceiptSource::receiptToShare() const {
  if (feed_.isNull()) return std::nullopt;
  return feed_->receiptFor(orderId_);
}

std::optional<std::string> OrderReceiptSource::receiptRefusal() const {
  if (feed_.isNull()) return std::nullopt;
  return feed_->receiptRefusal(orderId_);
}

}  // namespace dz::ui
