#pragma once
// The customer activity feed as plain values: the orders and payments of one customer merged
// into one list (newest day first, a day's payments above its orders), the actions an order
// offers by its status and mode, and the texts of the feed's header, entries and dialogs.
// Pure functions over the model, except where noted (the catalogue registry is read on the
// main executor).
#include <string>
#include <variant>
#include <vector>

#include "model/domain_types.h"
#include "model/tenant_settings.h"

namespace dz::ui {

// One entry of the feed: an order or a payment.
struct FeedItem {
  std::variant<model::Order, model::Payment> value;

  bool isOrder() const { return std::holds_alternative<model::Order>(value); }
  const model::Order& order() const { return std::get<model::Order>(value); }
  const model::Payment& payment() const { return std::get<model::Payment>(value); }
  // The raw id of the order or payment (what `openId` holds).
  const std::string& rawId() const;
  // "order-<id>" or "pay-<id>".
  std::string feedId() const;
  const std::string& date() const;
};

// Orders then payments, stable-sorted: later day first (an unreadable date counts as now), and
// on one day every payment before every order; otherwise the lists' own order is kept. The
// items are moved from the two lists into the feed.
std::vector<FeedItem> buildFeed(std::vector<model::Order> orders,
                                std::vector<model::Payment> payments);

// What an order offers besides print and the two exports.
struct OrderActions {
  bool edit = false;
  bool confirmDraft = false;
  bool deliver = false;
  bool cancel = false;

  friend bool operator==(const OrderActions&, const OrderActions&) = default;
};
OrderActions orderActions(model::OrderStatus status, model::FulfillmentMode mode);

// "<orders> طلب · <payments> دفعة".
std::string feedCountsText(std::size_t orders, std::size_t payments, int decimals);

// The first two words of each of the first three names, joined by "، ", then "…" when there
// are four names or more.
std::string namesSummary(const std::vector<std::string>& productNames);

// The cancel-order dialog's message for an order with this number.
std::string cancelOrderMessage(const std::string& number);
// The delete-payment dialog's message for this amount.
std::string deletePaymentMessage(const model::TenantSettings& tenant, double amount);
// The same for a payment, whose amount the store may have read as unreadable: the message then
// names no figure.
std::string deletePaymentMessage(const model::TenantSettings& tenant,
                                 const model::Payment& payment);

// The spoken label of a payment entry: "دفعة <method>، <amount> <currency>" and
// "، بانتظار المزامنة" when pending.
std::string paymentAccessibleLabel(const model::TenantSettings& tenant,
                                   const model::Payment& payment);

}  // namespace dz::ui
