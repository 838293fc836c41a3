#pragma once
// Turning the store's order and payment rows into the per-customer lists the screens show.
// Numbers are formatted on the device from the server's integer and the tenant's template; a
// document the server has not numbered yet has the empty text as number and is pending. Pure
// functions; safe from any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"
#include "store/ledger_rows.h"

namespace dz::state {

// The orders of the joined order-and-item rows, grouped by customer id. Rows of one order are
// adjacent; the first row of an order is its header; each row with both a product id and a
// quantity adds an item, in row order. Orders keep the order of their first rows (the store's:
// newest date first). An unknown status text is confirmed; a mode other than exactly "delivery"
// is van.
std::map<std::string, std::vector<model::Order>> groupOrderRows(
    const std::vector<store::OrderLineRow>& rows, std::string_view orderNumberTemplate);

// The platform's number of each order of a grouping (none while it has none), by customer id
// and at the order's position in that customer's list.
using OrderNumbers = std::map<std::string, std::vector<std::optional<std::int64_t>>>;

// What groupOrderRows gives, with the number behind each order's formatted one.
struct NumberedOrders {
  std::map<std::string, std::vector<model::Order>> orders;
  OrderNumbers numbers;
};
NumberedOrders groupNumberedOrderRows(const std::vector<store::OrderLineRow>& rows,
                                      std::string_view orderNumberTemplate);

// Formats every order's number of `orders` again with `orderNumberTemplate`, from `numbers` (as
// groupNumberedOrderRows gave them with those orders): the same orders that grouping their rows
// with that template gives, without the rows.
void renumberOrders(std::map<std::string, std::vector<model::Order>>& orders,
                    const OrderNumbers& numbers, std::string_view orderNumberTemplate);

// The payments of the rows grouped by customer id, in row order.
std::map<std::string, std::vector<model::Payment>> groupPaymentRows(
    const std::vector<store::PaymentSyncRow>& rows, std::string_view paymentNumberTemplate);

}  // namespace dz::state
