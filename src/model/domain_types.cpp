/*
 * Gives the model's types their text forms, order amounts, equality and hashes. Two constant
 * tables hold the text and label of the order statuses and fulfillment modes, and conversion,
 * parsing and listing all read them, so these can't drift apart. An order's total builds on its
 * subtotal, which prices items from the order itself or from the catalog, and an amount that can't
 * be known is passed on as nullopt. The equality operators and the std::hash specialisations at
 * the end belong together: values that compare equal must give the same hash, so a change to a
 * field's comparison has to be matched there.
 */
#include "model/domain_types.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/money_sum.h"
#include "model/registries.h"
#include "model/value_hashing.h"

namespace dz::model {
namespace {

// One status with the text that parseOrderStatus accepts and the label for display. The views
// point at string literals, so what toString and displayName return stays valid for the whole run.
struct StatusRow {
  OrderStatus status;
  std::string_view text;
  std::string_view label;
};
// The row order is also the order in which allOrderStatuses lists the values. A new status needs a
// row here and a larger array size.
constexpr std::array<StatusRow, 4> kStatuses{{
    {OrderStatus::delivered, "delivered", "تم التوصيل"},
    {OrderStatus::confirmed, "confirmed", "مؤكد"},
    {OrderStatus::pending, "pending", "مسودة"},
    {OrderStatus::cancelled, "cancelled", "ملغى"},
}};

struct ModeRow {
  FulfillmentMode mode;
  std::string_view text;
  std::string_view label;
};
constexpr std::array<ModeRow, 2> kModes{{
    {FulfillmentMode::van, "van", "من السيارة"},
    {FulfillmentMode::delivery, "delivery", "توصيل"},
}};

// The search result is dereferenced without a check, so a row must exist for the status passed in;
// an enumerator without one would read past the end of the table.
const StatusRow& rowOf(OrderStatus status) {
  return *std::find_if(kStatuses.begin(), kStatuses.end(),
                       [status](const StatusRow& row) { return row.status == status; });
}
// The overload is picked by the enum's type, which lets the toString and displayName pairs below
// share one form. The rule about missing rows holds here too.
const ModeRow& rowOf(FulfillmentMode mode) {
  return *std::find_if(kModes.begin(), kModes.end(),
                       [mode](const ModeRow& row) { return row.mode == mode; });
}

}  // namespace

std::string_view toString(OrderStatus status) { return rowOf(status).text; }
std::string_view toString(FulfillmentMode mode) { return rowOf(mode).text; }
std::string_view displayName(OrderStatus status) { return rowOf(status).label; }
std::string_view displayName(FulfillmentMode mode) { return rowOf(mode).label; }

// The match is exact, including case: "pending" is found, while "Pending" or an empty text gives
// nullopt. Since the texts in the table are distinct, parsing the result of toString gives back
// the same status.
std::optional<OrderStatus> parseOrderStatus(std::string_view text) {
  for (const auto& row : kStatuses) {
    if (row.text == text) return row.status;
  }
  return std::nullopt;
}

std::optional<FulfillmentMode> parseFulfillmentMode(std::string_view text) {
  for (const auto& row : kModes) {
    if (row.text == text) return row.mode;
  }
  return std::nullopt;
}

// The list is built from the table on the first call, which C++ makes safe between threads, and
// later calls return a reference to the same vector.
const std::vector<OrderStatus>& allOrderStatuses() {
  static const std::vector<OrderStatus> all = [] {
    std::vector<OrderStatus> values;
    for (const auto& row : kStatuses) values.push_back(row.status);
    return values;
  }();
  return all;
}

const std::vector<FulfillmentMode>& allFulfillmentModes() {
  static const std::vector<FulfillmentMode> all = [] {
    std::vector<FulfillmentMode> values;
    for (const auto& row : kModes) values.push_back(row.mode);
    return values;
  }();
  return all;
}

// Adds price times quantity over the items. The price agreed on the item comes first, then the
// catalog's. One unreadable item, or a catalog product without a price, makes the whole amount
// unknown instead of too low. An order without items goes through the loop untouched and gets the
// value of an empty MoneySum.
std::optional<double> Order::subtotal() const {
  if (unreadable) return std::nullopt;
  const auto& index = catalogProductIndex();
  MoneySum sum;
  for (const auto& item : items) {
    if (item.unreadable) return std::nullopt;
    // This 0 remains when the item has no price of its own and its product isn't in the catalog:
    // such an item adds nothing but doesn't void the subtotal.
    double price = 0.0;
    if (item.unitPrice) {
      price = *item.unitPrice;
    } else if (auto found = index.find(item.productId); found != index.end()) {
      if (!found->second.price) return std::nullopt;
      price = *found->second.price;
    }
    sum.addTimes(price, item.qty);
  }
  const double value = sum.value();
  // An overflow to infinity or a NaN from a price or quantity ends here as an unknown amount, so
  // callers only get finite numbers.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// A missing discount makes the total unknown; it is not read as 0.
std::optional<double> Order::total() const {
  const std::optional<double> sub = subtotal();
  if (!sub || !discount) return std::nullopt;
  // Written so that a NaN discount fails the ">= 0" test and counts as none.
  const double nonNegative = *discount >= 0 ? *discount : 0.0;
  // Caps the discount at the subtotal: with a subtotal of 100, a discount of 130 is applied as 100
  // and leaves 0, while -5 became 0 above and leaves 100.
  const double applied = nonNegative < *sub ? nonNegative : *sub;
  return moneyDifference(*sub, applied);
}

// Texts are compared through canonicalEquals, the remaining fields with plain ==. Two absent unit
// prices are equal, but an absent price differs from a price of 0, as the two are also priced
// differently in subtotal.
bool operator==(const OrderItem& a, const OrderItem& b) {
  return canonicalEquals(a.productId, b.productId) && a.qty == b.qty &&
         a.unitPrice == b.unitPrice && canonicalEquals(a.note, b.note) &&
         a.unreadable == b.unreadable;
}

// The items are compared pairwise in their stored order, so the same items in another sequence
// make a different order.
bool operator==(const Order& a, const Order& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.number, b.number) &&
         canonicalEquals(a.date, b.date) && a.status == b.status && a.items == b.items &&
         a.paid == b.paid && canonicalEquals(a.customerId, b.customerId) &&
         a.pending == b.pending && canonicalEquals(a.createdBy, b.createdBy) &&
         canonicalEquals(a.createdAt, b.createdAt) && a.discount == b.discount &&
         canonicalEqualsOptional(a.supersedesOrderId, b.supersedesOrderId) &&
         a.fulfillmentMode == b.fulfillmentMode &&
         canonicalEqualsOptional(a.deliveryDate, b.deliveryDate) &&
         canonicalEqualsOptional(a.loadedLocationId, b.loadedLocationId) &&
         canonicalEquals(a.note, b.note) && a.unreadable == b.unreadable;
}

bool operator==(const Payment& a, const Payment& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.number, b.number) &&
         canonicalEquals(a.date, b.date) && a.amount == b.amount &&
         canonicalEquals(a.method, b.method) && canonicalEquals(a.note, b.note) &&
         a.pending == b.pending && canonicalEqualsOptional(a.orderId, b.orderId) &&
         a.unreadable == b.unreadable;
}

bool operator==(const Product& a, const Product& b) {
  return canonicalEquals(a.name, b.name) && canonicalEquals(a.brand, b.brand) &&
         canonicalEquals(a.cat, b.cat) && canonicalEquals(a.pack, b.pack) &&
         canonicalEquals(a.unit, b.unit) && a.price == b.price &&
         canonicalEquals(a.abbr, b.abbr) && canonicalEquals(a.barcode, b.barcode) &&
         canonicalEquals(a.productId, b.productId) && canonicalEquals(a.imagePath, b.imagePath) &&
         a.unreadable == b.unreadable;
}

// The colour numbers are compared exactly, without a tolerance.
bool operator==(const Category& a, const Category& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) && a.l == b.l &&
         a.c == b.c && a.h == b.h;
}

// Includes the full lists of orders and payments, so comparing two equal shops costs time in
// proportion to their history. The short fields come first and end the comparison early when they
// differ.
bool operator==(const Shop& a, const Shop& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) &&
         canonicalEquals(a.area, b.area) && a.l == b.l && a.c == b.c && a.h == b.h &&
         canonicalEquals(a.address, b.address) && canonicalEquals(a.phone, b.phone) &&
         canonicalEquals(a.contact, b.contact) && canonicalEquals(a.tier, b.tier) &&
         canonicalEquals(a.since, b.since) && canonicalEquals(a.route, b.route) &&
         a.orders == b.orders && a.payments == b.payments;
}

bool operator==(const Agent& a, const Agent& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) &&
         canonicalEquals(a.role, b.role) && canonicalEquals(a.route, b.route) &&
         canonicalEquals(a.initial, b.initial) && a.l == b.l && a.c == b.c && a.h == b.h;
}

bool operator==(const InvInfo& a, const InvInfo& b) {
  return a.cost == b.cost && a.stock == b.stock && a.reorder == b.reorder;
}

}  // namespace dz::model

using dz::model::ValueHasher;

// The hash chains the same fields that equality compares. Texts that canonicalEquals treats as
// equal must therefore add the same value to the hasher, or equal items would land in different
// buckets.
std::size_t std::hash<dz::model::OrderItem>::operator()(const dz::model::OrderItem& v) const {
  return ValueHasher().add(v.productId).add(v.qty).add(v.unitPrice).add(v.note).add(v.unreadable)
      .value();
}

// The unreadable flag counts in equality but not in this hash. That is allowed: two orders that
// differ only in the flag collide, and equality tells them apart. The reverse, hashing a field
// that equality ignores, would break lookups.
std::size_t std::hash<dz::model::Order>::operator()(const dz::model::Order& v) const {
  return ValueHasher()
      .add(v.id).add(v.number).add(v.date).add(v.status).add(v.items).add(v.paid)
      .add(v.customerId).add(v.pending).add(v.createdBy).add(v.createdAt).add(v.discount)
      .add(v.supersedesOrderId).add(v.fulfillmentMode).add(v.deliveryDate)
      .add(v.loadedLocationId).add(v.note)
      .value();
}

std::size_t std::hash<dz::model::Payment>::operator()(const dz::model::Payment& v) const {
  return ValueHasher()
      .add(v.id).add(v.number).add(v.date).add(v.amount).add(v.method).add(v.note)
      .add(v.pending).add(v.orderId).add(v.unreadable)
      .value();
}

std::size_t std::hash<dz::model::Product>::operator()(const dz::model::Product& v) const {
  return ValueHasher()
      .add(v.name).add(v.brand).add(v.cat).add(v.pack).add(v.unit).add(v.price).add(v.abbr)
      .add(v.barcode).add(v.productId).add(v.imagePath).add(v.unreadable)
      .value();
}

// If these numbers are floating point, 0.0 and -0.0 compare equal and so must hash alike.
std::size_t std::hash<dz::model::Category>::operator()(const dz::model::Category& v) const {
  return ValueHasher().add(v.id).add(v.name).add(v.l).add(v.c).add(v.h).value();
}

// Covers the nested orders and payments, so a change to one of them can change the shop's hash; a
// shop used as a key must not be altered while it is in the container.
std::size_t std::hash<dz::model::Shop>::operator()(const dz::model::Shop& v) const {
  return ValueHasher()
      .add(v.id).add(v.name).add(v.area).add(v.l).add(v.c).add(v.h).add(v.address)
      .add(v.phone).add(v.contact).add(v.tier).add(v.since).add(v.route).add(v.orders)
      .add(v.payments)
      .value();
}

std::size_t std::hash<dz::model::Agent>::operator()(const dz::model::Agent& v) const {
  return ValueHasher()
      .add(v.id).add(v.name).add(v.role).add(v.route).add(v.initial).add(v.l).add(v.c).add(v.h)
      .value();
}

std::size_t std::hash<dz::model::InvInfo>::operator()(const dz::model::InvInfo& v) const {
  return ValueHasher().add(v.cost).add(v.stock).add(v.reorder).value();
}
