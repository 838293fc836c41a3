/*
 * Checks the stock-transfer rules with small hand-built orders, lots and drafts, comparing whole
 * results where it can. The builders order() and lot() fill in the fields these cases need and
 * leave the rest at their defaults. Each test calls the functions directly with its own values, so
 * the tests can run in any order. Several inputs are deliberately listed out of order, to show
 * that the order of a result comes from the rule and not from the input.
 */
#include "state/stock_transfer.h"

#include <gtest/gtest.h>

#include "state/transfer_texts.h"

namespace dz::state {
namespace {

// An order with one item per pair of product id and quantity; an empty list gives an order without
// items.
model::Order order(std::string id, std::string date,
                   std::vector<std::pair<std::string, std::int64_t>> items) {
  model::Order o;
  o.id = std::move(id);
  o.date = std::move(date);
  o.fulfillmentMode = model::FulfillmentMode::delivery;
  for (auto& [productId, qty] : items) {
    model::OrderItem item;
    item.productId = productId;
    item.qty = qty;
    o.items.push_back(item);
  }
  return o;
}

// sourceStock does not look at the lot id; it serves to tell the rows apart here.
store::InventoryLotRow lot(std::string id, std::string productId, std::string locationId,
                           std::int64_t qty) {
  store::InventoryLotRow row;
  row.id = std::move(id);
  row.productId = std::move(productId);
  row.locationId = std::move(locationId);
  row.qtyRemaining = qty;
  return row;
}

TEST(StockTransferRules, ResultMessageForms) {
  struct Case {
    std::int64_t transferred;
    std::int64_t created;
    const char* message;
  };
  // Covers both counts present, each one alone, and neither; the last case falls back to the form
  // for moved units.
  const Case cases[] = {
      {4, 6, "تم التحويل: نقل 4 · جديد 6"},
      {0, 6, "تم التحويل: 6 صنف جديد"},
      {12, 0, "تم التحويل: نقل 12"},
      {0, 0, "تم التحويل: نقل 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transferResultMessage({c.transferred, c.created}), c.message);
  }
}

TEST(StockTransferRules, ChecksComeInOrderAndOnlyTheFirstIsReported) {
  const std::vector<store::VanLoadLine> none;
  const std::vector<store::VanLoadLine> some{{"p", 2}};
  EXPECT_EQ(transferRefusal(none, "", ""), kToastTransferListEmpty);
  // Two valid locations do not help an empty list, because the list is checked first.
  EXPECT_EQ(transferRefusal(none, "a", "b"), kToastTransferListEmpty);
  EXPECT_EQ(transferRefusal(some, "", ""), kToastChooseSource);
  EXPECT_EQ(transferRefusal(some, "a", ""), kToastChooseDestination);
  EXPECT_EQ(transferRefusal(some, "a", "a"), kToastSourceEqualsDestination);
  EXPECT_EQ(transferRefusal(some, "a", "b"), std::nullopt);

  // Unlike a transfer, moving everything has one shared message for a missing source or
  // destination.
  EXPECT_EQ(moveAllRefusal("", "b"), kToastChooseSourceAndDestination);
  EXPECT_EQ(moveAllRefusal("a", ""), kToastChooseSourceAndDestination);
  EXPECT_EQ(moveAllRefusal("a", "a"), kToastSourceEqualsDestination);
  EXPECT_EQ(moveAllRefusal("a", "b"), std::nullopt);
}

TEST(StockTransferRules, DraftQuantitiesAndLines) {
  LoadDraft draft;
  setDraftQuantity(draft, "p", 3);
  setDraftQuantity(draft, "q", 1'000'000);  // no upper bound
  // Set and then dropped to 0, r must vanish from the draft and not stay as a zero entry.
  setDraftQuantity(draft, "r", 2);
  setDraftQuantity(draft, "r", 0);
  EXPECT_EQ(draft, (LoadDraft{{"p", 3}, {"q", 1'000'000}}));
  draft["s"] = 0;  // a stray entry below 1 never becomes a line
  const std::vector<store::VanLoadLine> lines = transferLines(draft);
  // The lines follow the map's key order, p before q, and the stray s is gone.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].productId, "p");
  EXPECT_EQ(lines[0].loaded, 3);
}

// Product p has 4 + 3 units in lots at "wh" and an empty lot that adds nothing, against 5 in the
// availability map. At "van" the lots are the smaller side, so both directions of the minimum are
// covered.
TEST(StockTransferRules, SourceStockIsTheSmallerOfLotsAndCache) {
  const std::vector<store::InventoryLotRow> lots{
      lot("l1", "p", "wh", 4), lot("l2", "p", "wh", 3), lot("l3", "p", "van", 9),
      lot("l4", "q", "wh", 8), lot("l5", "p", "wh", 0)};
  std::map<std::string, store::ProductAvailability> availability;
  availability["p"].byLocation = {{"wh", 5}, {"van", 20}};
  EXPECT_EQ(sourceStock("p", "wh", lots, availability), 5);   // lots 7, cache 5
  EXPECT_EQ(sourceStock("p", "van", lots, availability), 9);  // lots 9, cache 20
  EXPECT_EQ(sourceStock("q", "wh", lots, availability), 0);   // not in the cache
  EXPECT_EQ(sourceStock("p", "elsewhere", lots, availability), 0);
}

TEST(StockTransferRules, ChangingTheOrderSelectionReplacesItsQuantities) {
  const std::vector<model::Order> orders{order("A", "2025-03-01", {{"p", 3}}),
                                         order("B", "2025-03-02", {{"p", 2}, {"q", 1}})};
  // The typed 1 of p and 4 of r belong to no order and have to survive the changes that follow: p
  // becomes 1 + 3 + 2 = 6.
  LoadDraft typed{{"p", 1}, {"r", 4}};
  const LoadDraft both = mergeOrderSelection(typed, orders, {}, {"A", "B"});
  EXPECT_EQ(both, (LoadDraft{{"p", 6}, {"q", 1}, {"r", 4}}));
  // Both orders are taken out, leaving p at 1 and removing q, and then B is added again, which
  // gives p 3 and q 1.
  const LoadDraft onlyB = mergeOrderSelection(both, orders, {"A", "B"}, {"B"});
  EXPECT_EQ(onlyB, (LoadDraft{{"p", 3}, {"q", 1}, {"r", 4}}));
  // The rep lowered p below what the old orders needed: the product leaves the list.
  LoadDraft lowered = onlyB;
  lowered["p"] = 1;
  // Taking B out leaves p at 1 - 2 = -1 and q at 0; both fall below 1, so r alone remains.
  EXPECT_EQ(mergeOrderSelection(lowered, orders, {"B"}, {}), (LoadDraft{{"r", 4}}));
}

TEST(StockTransferRules, OnlySelectedOrdersThatFitAreMarkedOldestFirst) {
  // C is listed before the older A and B, so returning A first shows that the ids are sorted by
  // date. D would fit the one unit left over, which makes its absence a matter of selection and
  // not of stock.
  const std::vector<model::Order> orders{order("C", "2025-03-03", {{"p", 2}}),
                                         order("A", "2025-03-01", {{"p", 3}}),
                                         order("B", "2025-03-02", {{"p", 4}}),
                                         order("D", "2025-03-04", {{"p", 1}})};
  const std::vector<store::VanLoadLine> lines{{"p", 6}};
  // A takes 3, B needs 4 of the 3 left and is skipped, C takes 2; D is not selected.
  EXPECT_EQ(ordersServedByTransfer(orders, {"A", "B", "C"}, lines),
            (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(ordersServedByTransfer(orders, {}, lines).empty());
}

TEST(StockTransferRules, AllOrdersKeepCustomerThenListOrder) {
  // c2 is written first, but the map visits c1 first, so z leads. x and y keep their places in
  // c2's list, and the empty dates play no part.
  std::map<std::string, std::vector<model::Order>> byCustomer{
      {"c2", {order("x", "", {}), order("y", "", {})}}, {"c1", {order("z", "", {})}}};
  std::vector<std::string> ids;
  for (const model::Order& o : allCustomerOrders(byCustomer)) ids.push_back(o.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "x", "y"}));
}

}  // namespace
}  // namespace dz::state
