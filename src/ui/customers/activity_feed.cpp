/*
 * Merges one customer's orders and payments into a single sorted feed and words the texts around
 * it. buildFeed() takes both lists by value and moves their items into FeedItem variants, whose
 * accessors branch on isOrder(). orderActions() turns an order's status and mode into the actions
 * it offers. The texts built from a payment take their figure from state::ledgerAmount() and say
 * that it is unreadable when there is none. Nothing here keeps state between calls.
 */
#include "ui/customers/activity_feed.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "model/day_text.h"
#include "model/number_format.h"
#include "state/customer_ledger.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

const std::string& FeedItem::rawId() const { return isOrder() ? order().id : payment().id; }

// The prefix keeps an order and a payment with the same raw id apart: id 7 gives "order-7" or
// "pay-7".
std::string FeedItem::feedId() const {
  return isOrder() ? "order-" + order().id : "pay-" + payment().id;
}

const std::string& FeedItem::date() const { return isOrder() ? order().date : payment().date; }

std::vector<FeedItem> buildFeed(std::vector<model::Order> orders,
                                std::vector<model::Payment> payments) {
  // Each distinct day text is parsed once (a parse looks up the device's time zone, and a
  // customer's items share few days); "now" is taken once so that every unreadable date sorts
  // equal to the others rather than by the microseconds between parses.
  const auto now = model::currentInstant();
  // The keys are views into the date strings of the two lists, so when() must not be called once
  // items have been moved out of them.
  std::unordered_map<std::string_view, model::Instant> parsed;
  const auto when = [&](const std::string& day) {
    auto [at, added] = parsed.try_emplace(day, now);
    if (added) at->second = model::tryParseDayString(day).value_or(now);
    return at->second;
  };
  // The sort moves small keys; each item is moved into the feed once, in the sorted order.
  struct Keyed {
    model::Instant when;
    bool isOrder;
    std::size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(orders.size() + payments.size());
  for (std::size_t i = 0; i < orders.size(); ++i) keyed.push_back({when(orders[i].date), true, i});
  for (std::size_t i = 0; i < payments.size(); ++i) {
    keyed.push_back({when(payments[i].date), false, i});
  }
  // Entries of the same day and type compare equal, and the stable sort leaves those in list
  // order. With order A and payment P on one day and order B on the next, the feed reads B, P, A.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.when == b.when) return !a.isOrder && b.isOrder;
    return a.when > b.when;
  });
  std::vector<FeedItem> feed;
  feed.reserve(keyed.size());
  for (const auto& key : keyed) {
    if (key.isOrder) {
      // Each index occurs once per list, so no item is read again after it has been moved from.
      feed.push_back(FeedItem{std::move(orders[key.index])});
    } else {
      feed.push_back(FeedItem{std::move(payments[key.index])});
    }
  }
  return feed;
}

// A pending order can be delivered directly only in delivery mode; in another mode it has to be
// confirmed first. A cancelled order gets none of the four actions, and a status other than
// pending, confirmed or cancelled gets cancel alone.
OrderActions orderActions(model::OrderStatus status, model::FulfillmentMode mode) {
  using model::OrderStatus;
  const bool pending = status == OrderStatus::pending;
  return OrderActions{
      .edit = status == OrderStatus::confirmed || pending,
      .confirmDraft = pending,
      .deliver = status == OrderStatus::confirmed ||
                 (pending && mode == model::FulfillmentMode::delivery),
      .cancel = status != OrderStatus::cancelled,
  };
}

std::string feedCountsText(std::size_t orders, std::size_t payments, int decimals) {
  return model::formatNumber(static_cast<double>(orders), decimals) + texts::kFeedOrdersSuffix +
         model::formatNumber(static_cast<double>(payments), decimals) +
         texts::kFeedPaymentsSuffix;
}

std::string namesSummary(const std::vector<std::string>& productNames) {
  std::string summary;
  const std::size_t shown = std::min<std::size_t>(productNames.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    std::vector<std::string> words;
    const auto& name = productNames[i];
    std::size_t pos = 0;
    // A run of spaces makes no empty word, since a piece of zero length is skipped. "a  b c"
    // therefore gives "a b", and a name of one word gives just that word.
    while (pos < name.size() && words.size() < 2) {
      const auto space = name.find(' ', pos);
      const auto end = space == std::string::npos ? name.size() : space;
      if (end > pos) words.push_back(name.substr(pos, end - pos));
      pos = end + 1;
    }
    if (i > 0) summary += texts::kNamesJoin;
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (w > 0) summary += ' ';
      summary += words[w];
    }
  }
  if (productNames.size() >= 4) summary += texts::kEllipsis;
  return summary;
}

std::string cancelOrderMessage(const std::string& number) {
  if (number.empty()) return texts::kCancelOrderUnnumbered;
  return texts::kCancelOrderNumbered + number + texts::kCancelOrderNumberedEnd;
}

std::string deletePaymentMessage(const model::TenantSettings& tenant, double amount) {
  return texts::kDeletePaymentPrefix + moneyText(tenant, amount) + texts::kDeletePaymentEnd;
}

std::string deletePaymentMessage(const model::TenantSettings& tenant,
                                 const model::Payment& payment) {
  const std::optional<double> amount = state::ledgerAmount(payment);
  if (!amount) {
    return texts::kDeletePaymentPrefix + std::string(texts::kAmountUnreadable) +
           texts::kDeletePaymentEnd;
  }
  return deletePaymentMessage(tenant, *amount);
}

std::string paymentAccessibleLabel(const model::TenantSettings& tenant,
                                   const model::Payment& payment) {
  const std::optional<double> amount = state::ledgerAmount(payment);
  std::string label = texts::kPaymentTitlePrefix + payment.method + texts::kNamesJoin +
                      (amount ? moneyText(tenant, *amount) : std::string(texts::kAmountUnreadable));
  if (payment.pending) label += texts::kPendingSuffix;
  return label;
}

}  // namespace dz::ui
