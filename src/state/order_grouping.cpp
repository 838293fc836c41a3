/*
 * Folds flat store rows into per-customer lists in two passes: rows are first collected by order
 * id, then each order is built from its first row and filed under that row's customer. The raw
 * numbers are kept in lists parallel to the orders, so a changed template can be applied in place
 * without the rows. Payments need a single pass, since each row is a whole payment.
 */
#include "state/order_grouping.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "model/number_template.h"
#include "store/order_reads.h"

namespace dz::state {

namespace {

// An absent number gives the empty text whatever the pattern, so a pattern's fixed text never
// shows on an unnumbered document.
std::string documentNumber(const std::optional<std::int64_t>& number, std::string_view pattern) {
  return number ? model::expandNumberTemplate(*number, pattern) : std::string();
}

}  // namespace

NumberedOrders groupNumberedOrderRows(const std::vector<store::OrderLineRow>& rows,
                                      std::string_view orderNumberTemplate) {
  struct Collected {
    const store::OrderLineRow* header;
    std::vector<model::OrderItem> items;
    bool unreadable = false;
  };
  std::vector<std::string> orderIds;
  std::unordered_map<std::string, Collected> byId;
  for (const auto& row : rows) {
    // try_emplace leaves an existing entry alone, so the header stays the order's first row; the
    // pointer holds because rows outlives byId.
    auto [entry, isNew] = byId.try_emplace(row.orderId, Collected{&row, {}});
    if (isNew) orderIds.push_back(row.orderId);
    // One unreadable row marks the whole order, even when it is not the header.
    entry->second.unreadable = entry->second.unreadable || row.unreadable;
    if (const auto item = store::orderItemFromRow(row)) entry->second.items.push_back(*item);
  }

  NumberedOrders grouped;
  // byId iterates in no defined order, so orderIds carries the order of first appearance.
  for (const auto& id : orderIds) {
    auto& collected = byId.at(id);
    const store::OrderLineRow& h = *collected.header;
    model::Order order = store::orderFromHeadRow(
        h, documentNumber(h.number, orderNumberTemplate), model::OrderStatus::confirmed);
    order.items = std::move(collected.items);
    order.unreadable = collected.unreadable;
    grouped.orders[h.customerId].push_back(std::move(order));
    // Pushed in step with the order above: renumberOrders pairs the two lists by index.
    grouped.numbers[h.customerId].push_back(h.number);
  }
  return grouped;
}

std::map<std::string, std::vector<model::Order>> groupOrderRows(
    const std::vector<store::OrderLineRow>& rows, std::string_view orderNumberTemplate) {
  return groupNumberedOrderRows(rows, orderNumberTemplate).orders;
}

void renumberOrders(std::map<std::string, std::vector<model::Order>>& orders,
                    const OrderNumbers& numbers, std::string_view orderNumberTemplate) {
  for (auto& [customerId, list] : orders) {
    const auto found = numbers.find(customerId);
    if (found == numbers.end()) continue;
    const std::size_t count = std::min(list.size(), found->second.size());
    for (std::size_t i = 0; i < count; ++i) {
      list[i].number = documentNumber(found->second[i], orderNumberTemplate);
    }
  }
}

std::map<std::string, std::vector<model::Payment>> groupPaymentRows(
    const std::vector<store::PaymentSyncRow>& rows, std::string_view paymentNumberTemplate) {
  std::map<std::string, std::vector<model::Payment>> byCustomer;
  for (const auto& row : rows) {
    byCustomer[row.customerId].push_back(model::Payment{
        .id = row.id,
        .number = documentNumber(row.number, paymentNumberTemplate),
        .date = row.date,
        .amount = row.amount,
        .method = row.method,
        .note = row.note,
        .pending = !row.number.has_value(),
        .orderId = row.orderId,
        .unreadable = row.unreadable,
    });
  }
  return byCustomer;
}

}  // namespace dz::state
