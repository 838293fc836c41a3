#pragma once
// The domain values the store, the application state and the screens pass to one another:
// orders with their items, payments, catalogue products, categories, customers (shops), reps as
// shown in lists (agents), per-product inventory figures and toasts.
//
// They carry data only and are copied by value; any copy may move to any thread. Equality
// compares every field in declaration order (nested lists included); texts compare by Unicode
// canonical equivalence, doubles by numeric value (so a NaN field never equals), and an absent
// optional equals only another absent one. Hashing (std::hash below) feeds the same fields in
// the same order and hashes 0.0 and -0.0 alike. Identity, the key by which lists tell values
// apart, is `id` (`productId` for Product, the UUID for Toast).
//
// Amounts and prices are doubles in the tenant's currency, quantities signed 64-bit integers,
// business dates day texts ("YYYY-MM-DD"), ids texts (UUIDv7 for rows made on the device), and
// colours OKLCH triples `l`, `c`, `h`.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/identifiers.h"

namespace dz::model {

// Lifecycle of an order, stored and sent as its text. Declared in lifecycle order.
enum class OrderStatus {
  delivered,  // "delivered": handed over to the customer
  confirmed,  // "confirmed": placed and confirmed, not yet delivered
  pending,    // "pending": a draft, saved without confirming
  cancelled,  // "cancelled"
};

// How an order is fulfilled, stored and sent as its text.
enum class FulfillmentMode {
  van,       // "van": sold from the stock carried in the rep's van
  delivery,  // "delivery": taken now, delivered later
};

// The stored text of the value ("delivered", "van", ...).
std::string_view toString(OrderStatus status);
std::string_view toString(FulfillmentMode mode);

// The Arabic text shown to the rep ("تم التوصيل", "من السيارة", ...).
std::string_view displayName(OrderStatus status);
std::string_view displayName(FulfillmentMode mode);

// The value whose text equals `text` exactly (case-sensitive, no trimming); nullopt for any
// other text. Each caller chooses its own fallback.
std::optional<OrderStatus> parseOrderStatus(std::string_view text);
std::optional<FulfillmentMode> parseFulfillmentMode(std::string_view text);

// All statuses and modes, in declaration order.
const std::vector<OrderStatus>& allOrderStatuses();
const std::vector<FulfillmentMode>& allFulfillmentModes();

// One order line.
struct OrderItem {
  std::string productId;
  std::int64_t qty = 0;
  std::optional<double> unitPrice;  // absent: the product's catalogue price applies
  std::string note;                 // empty when none
  // The stored quantity or unit price is not one (or their product is past what a sum of money
  // holds): the line has no figure. Its unit price is then absent and its qty reads 0, and no
  // reader may take the catalogue price or either of them for it.
  bool unreadable = false;

  friend bool operator==(const OrderItem& a, const OrderItem& b);
};

// One customer order.
struct Order {
  std::string id;
  std::string number;  // server number through the tenant's template; empty until numbered
  std::string date;    // business date (day text)
  OrderStatus status = OrderStatus::confirmed;
  std::vector<OrderItem> items;  // in line order
  bool paid = false;
  std::string customerId;
  bool pending = false;  // true while the server's numbered copy has not come back
  std::string createdBy;
  std::string createdAt;
  // Absent when the stored discount is not an amount of money (see `unreadable`).
  std::optional<double> discount = 0.0;
  std::optional<std::string> supersedesOrderId;
  FulfillmentMode fulfillmentMode = FulfillmentMode::van;
  std::optional<std::string> deliveryDate;
  std::optional<std::string> loadedLocationId;  // the van the order is loaded onto
  std::string note;
  // A stored amount or quantity of the order is not one (the store's read: text in a numeric
  // column, a fraction of a unit, an infinity, more than a sum of money holds). Its figures are
  // then unknown: the discount or the line that held it has no figure, subtotal() and total()
  // give none, and nothing shows, sums or writes back the order's amounts.
  bool unreadable = false;

  // Sum over the items of qty × price, where the price is the line's unit price, else the
  // catalogue price of its product in catalogProductIndex(), else 0, summed exactly to the
  // millionth (MoneySum). nullopt when the order is unreadable, a line's catalogue price cannot
  // be read, or the sum is not finite. Reads the catalogue registry: call on the
  // main executor only.
  std::optional<double> subtotal() const;

  // subtotal − min(max(discount, 0), subtotal), exact to the millionth: a negative or NaN
  // discount counts as none, and the total never goes below 0 through the discount. nullopt
  // when subtotal() is or the discount cannot be read. Main executor only, like subtotal().
  std::optional<double> total() const;

  friend bool operator==(const Order& a, const Order& b);
};

// One payment received from a customer.
struct Payment {
  std::string id;
  std::string number;  // server number through the tenant's template; empty until numbered
  std::string date;
  std::optional<double> amount = 0.0;  // absent when the stored amount cannot be read
  std::string method;  // as recorded by the payment screen
  std::string note;
  bool pending = false;
  std::optional<std::string> orderId;  // absent for a payment on account
  // The stored amount is not an amount of money (as Order::unreadable); `amount` is absent.
  bool unreadable = false;

  friend bool operator==(const Payment& a, const Payment& b);
};

// One catalogue product.
struct Product {
  std::string name;
  std::string brand;
  std::string cat;  // Category::id
  std::string pack;
  std::string unit;
  // Catalogue (list) price; absent when the stored price cannot be read.
  std::optional<double> price = 0.0;
  std::string abbr;
  std::string barcode;  // empty when none
  std::string productId;
  std::string imagePath;  // server path; empty when none
  // The stored price or minimum price is not an amount of money (as Order::unreadable); `price`
  // is absent when the price is the one that cannot be read.
  bool unreadable = false;

  friend bool operator==(const Product& a, const Product& b);
};

// A product category and its colour. Fixed once made.
struct Category {
  std::string id;  // the key Product::cat holds
  std::string name;
  double l = 0;
  double c = 0;
  double h = 0;

  friend bool operator==(const Category& a, const Category& b);
};

// One customer. `orders` and `payments` hold the customer's history where a caller attaches
// it; the catalogue registry's shops carry them empty.
struct Shop {
  std::string id;
  std::string name;
  std::string area;
  double l = 0;
  double c = 0;
  double h = 0;
  std::string address;
  std::string phone;
  std::string contact;  // the contact person
  std::string tier;     // pricing tier key
  std::string since;    // customer since
  std::string route;    // route id
  std::vector<Order> orders;
  std::vector<Payment> payments;

  friend bool operator==(const Shop& a, const Shop& b);
};

// A rep as shown in lists and avatars. Fixed once made.
struct Agent {
  std::string id;
  std::string name;
  std::string role;
  std::string route;
  std::string initial;
  double l = 0;
  double c = 0;
  double h = 0;

  friend bool operator==(const Agent& a, const Agent& b);
};

// Inventory figures of one product.
struct InvInfo {
  double cost = 0;
  std::int64_t stock = 0;
  std::int64_t reorder = 0;

  friend bool operator==(const InvInfo& a, const InvInfo& b);
};

// A transient message shown over every screen. Has identity (its UUID) and no equality.
struct Toast {
  // A toast with a fresh random id.
  explicit Toast(std::string message) : id(randomUuid()), msg(std::move(message)) {}

  Uuid id;
  std::string msg;
};

}  // namespace dz::model

template <>
struct std::hash<dz::model::OrderItem> {
  std::size_t operator()(const dz::model::OrderItem& value) const;
};
template <>
struct std::hash<dz::model::Order> {
  std::size_t operator()(const dz::model::Order& value) const;
};
template <>
struct std::hash<dz::model::Payment> {
  std::size_t operator()(const dz::model::Payment& value) const;
};
template <>
struct std::hash<dz::model::Product> {
  std::size_t operator()(const dz::model::Product& value) const;
};
template <>
struct std::hash<dz::model::Category> {
  std::size_t operator()(const dz::model::Category& value) const;
};
template <>
struct std::hash<dz::model::Shop> {
  std::size_t operator()(const dz::model::Shop& value) const;
};
template <>
struct std::hash<dz::model::Agent> {
  std::size_t operator()(const dz::model::Agent& value) const;
};
template <>
struct std::hash<dz::model::InvInfo> {
  std::size_t operator()(const dz::model::InvInfo& value) const;
};
