// Grouping the store's order and payment rows into per-customer lists.
#include <gtest/gtest.h>

#include "state/order_grouping.h"

namespace dz::state {
namespace {

// Builds a confirmed van row and leaves number, price, notes and the rest unset, so that each test
// sets just the fields it checks. Passing nullopt for the product or the quantity makes a row that
// adds no item.
store::OrderLineRow row(std::string orderId, std::string customerId,
                        std::optional<std::string> productId, std::optional<std::int64_t> qty) {
  store::OrderLineRow r;
  r.orderId = std::move(orderId);
  r.customerId = std::move(customerId);
  r.date = "2025-06-15";
  r.status = "confirmed";
  r.fulfillmentMode = "van";
  r.productId = std::move(productId);
  r.qty = qty;
  return r;
}

std::vector<std::string> ids(const std::vector<model::Order>& orders) {
  std::vector<std::string> out;
  for (const auto& o : orders) out.push_back(o.id);
  return out;
}

// The header fields are set on the first row alone, so finding them on the grouped order shows
// that later rows neither supply nor overwrite them.
TEST(GroupOrderRows, RowsOfOneOrderBecomeItsItemsInArrivalOrder) {
  auto first = row("o-9", "c1", "p1", 2);
  first.unitPrice = 3.5;
  first.itemNote = "cold";
  first.number = 7;
  first.note = "front door";
  first.discount = 1.5;
  first.createdBy = "rep-1";
  first.deliveryDate = "2025-06-20";
  first.loadedLocationId = "van-1";
  first.supersedesOrderId = "o-1";
  auto second = row("o-9", "c1", "p2", 1);  // unit price absent: the catalogue price applies
  // A product without a quantity must drop out of the items while its order keeps the other two.
  auto noQty = row("o-9", "c1", "p3", std::nullopt);
  auto empty = row("o-8", "c1", std::nullopt, std::nullopt);  // an order without items

  const auto grouped = groupOrderRows({first, second, noQty, empty}, "ORD-{N}");
  ASSERT_EQ(grouped.size(), 1u);
  const auto& orders = grouped.at("c1");
  // o-9 stays ahead of o-8 because its rows came first; sorting by id would give the reverse.
  ASSERT_EQ(ids(orders), (std::vector<std::string>{"o-9", "o-8"}));

  const model::Order& o = orders[0];
  EXPECT_EQ(o.number, "ORD-7");
  EXPECT_FALSE(o.pending);
  EXPECT_EQ(o.items, (std::vector<model::OrderItem>{{"p1", 2, 3.5, "cold"},
                                                    {"p2", 1, std::nullopt, ""}}));
  EXPECT_EQ(o.note, "front door");
  EXPECT_EQ(o.discount, 1.5);
  EXPECT_EQ(o.createdBy, "rep-1");
  EXPECT_EQ(o.deliveryDate, "2025-06-20");
  EXPECT_EQ(o.loadedLocationId, "van-1");
  EXPECT_EQ(o.supersedesOrderId, "o-1");
  EXPECT_EQ(o.customerId, "c1");

  EXPECT_TRUE(orders[1].items.empty());
  // The row without a number still makes an order, with the empty text as number and pending set.
  EXPECT_EQ(orders[1].number, "");
  EXPECT_TRUE(orders[1].pending);
}

// Near misses must fall back instead of matching: "Delivered" becomes confirmed, and "Delivery" or
// "delivery " with its trailing space becomes van. The two texts are judged apart, so a valid
// "cancelled" survives next to an unknown mode.
TEST(GroupOrderRows, StatusAndModeTextsMatchExactly) {
  struct Case {
    std::string status, mode;
    model::OrderStatus expectedStatus;
    model::FulfillmentMode expectedMode;
  };
  const std::vector<Case> cases{
      {"delivered", "delivery", model::OrderStatus::delivered, model::FulfillmentMode::delivery},
      {"pending", "van", model::OrderStatus::pending, model::FulfillmentMode::van},
      {"cancelled", "Delivery", model::OrderStatus::cancelled, model::FulfillmentMode::van},
      {"Delivered", "", model::OrderStatus::confirmed, model::FulfillmentMode::van},
      {"", "delivery ", model::OrderStatus::confirmed, model::FulfillmentMode::van},
  };
  for (const auto& c : cases) {
    auto r = row("o", "c", std::nullopt, std::nullopt);
    r.status = c.status;
    r.fulfillmentMode = c.mode;
    // The grouping is a temporary: keep it while its order is read.
    const auto grouped = groupOrderRows({r}, "ORD-{N}");
    const auto& o = grouped.at("c").front();
    EXPECT_EQ(o.status, c.expectedStatus) << c.status;
    EXPECT_EQ(o.fulfillmentMode, c.expectedMode) << c.mode;
  }
}

// The rows of c1 are split by one of c2, so a grouping that relied on a customer's rows being
// adjacent would lose or misplace o-a.
TEST(GroupOrderRows, CustomersNeverMixAndKeepTheStoreOrder) {
  auto a2 = row("o-b", "c1", "p", 1);
  auto b1 = row("o-x", "c2", "p", 1);
  auto a1 = row("o-a", "c1", "p", 1);  // same date, smaller id: after o-b as the store sends it
  a2.number = 12;
  const auto grouped = groupOrderRows({a2, b1, a1}, "INV-{N:5}");
  EXPECT_EQ(ids(grouped.at("c1")), (std::vector<std::string>{"o-b", "o-a"}));
  EXPECT_EQ(ids(grouped.at("c2")), (std::vector<std::string>{"o-x"}));
  // {N:5} pads with zeros to five digits, so 12 becomes 00012.
  EXPECT_EQ(grouped.at("c1").front().number, "INV-00012");
  EXPECT_FALSE(grouped.contains("c3"));
}

// A new template renumbers a grouping from the numbers kept with it: the result is what grouping
// the rows again with that template gives, for every customer, numbered or not.
TEST(GroupOrderRows, RenumberingEqualsGroupingAgainWithTheNewTemplate) {
  auto a1 = row("o-3", "c1", "p1", 1);
  a1.number = 12;
  auto a1b = row("o-3", "c1", "p2", 4);
  a1b.number = 12;
  auto a2 = row("o-2", "c1", std::nullopt, std::nullopt);  // no items, not numbered yet
  auto b1 = row("o-1", "c2", "p1", 2);
  b1.number = 7;
  // The two rows of o-3 must yield one number, not two; otherwise o-2 would take the second 12
  // instead of staying unnumbered.
  const std::vector<store::OrderLineRow> rows{a1, a1b, a2, b1};
  const auto grouped = groupNumberedOrderRows(rows, "ORD-{N}");
  ASSERT_EQ(grouped.orders, groupOrderRows(rows, "ORD-{N}"));
  // The patterns cover padding, a bare number and a text without {N}. The last one is the starting
  // template, for which renumbering must change nothing.
  for (const char* pattern : {"INV-{N:5}", "{N}", "N{N:1}", "", "بلا رقم", "ORD-{N}"}) {
    SCOPED_TRACE(pattern);
    // A fresh copy for each pattern, so that a number left unformatted could not pass on the
    // strength of an earlier round.
    auto renumbered = grouped.orders;
    renumberOrders(renumbered, grouped.numbers, pattern);
    EXPECT_EQ(renumbered, groupOrderRows(rows, pattern));
  }
}

// The payments of c1 cover both states: number 3 becomes PAY-3 and is not pending, while the one
// without a number is pending. The payment of c2 must not land in the list of c1.
TEST(GroupOrderRows, PaymentsAreGroupedAndNumberedByTheirTemplate) {
  store::PaymentSyncRow numbered{"pay-2", "c1", "2025-06-15", 40, "نقدي", "n", 3, "o-1"};
  store::PaymentSyncRow unnumbered{"pay-1", "c1", "2025-06-14", 10, "شيك", "", std::nullopt,
                                   std::nullopt};
  store::PaymentSyncRow other{"pay-3", "c2", "2025-06-13", 5, "نقدي", "", 9, std::nullopt};
  const auto grouped = groupPaymentRows({numbered, unnumbered, other}, "PAY-{N}");
  ASSERT_EQ(grouped.at("c1").size(), 2u);
  const auto& p = grouped.at("c1")[0];
  // Comparing the whole payment also checks the fields that have no expectation of their own;
  // unreadable is left at its default on both sides.
  EXPECT_EQ(p, (model::Payment{"pay-2", "PAY-3", "2025-06-15", 40, "نقدي", "n", false, "o-1"}));
  EXPECT_EQ(grouped.at("c1")[1].number, "");
  EXPECT_TRUE(grouped.at("c1")[1].pending);
  EXPECT_EQ(grouped.at("c2").front().number, "PAY-9");
}

}  // namespace
}  // namespace dz::state
