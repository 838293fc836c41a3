#include "devserver/mutation_apply.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dz::devserver {
namespace {

using nlohmann::json;

class DevServerMutations : public ::testing::Test {
 protected:
  DevServerMutations() : data(":memory:") {
    std::vector<std::string> tables;
    for (const auto& [table, columns] : data.tables()) tables.push_back(table);
    data.defineBucket("global", 3, tables);
  }

  void apply(const std::string& op, const std::string& type, const std::string& id,
             const json& changes) {
    applyMutation(data, {{"op_id", "x"}, {"op", op}, {"type", type}, {"id", id}, {"data", changes}},
                  {"2024-06-01T10:00:00Z", "rep-1"});
  }

  json order(const std::string& id) { return data.row("commerce_orders", id).value_or(json()); }

  std::vector<std::string> lines(const std::string& orderId) {
    std::vector<std::string> result;
    for (const auto& id : data.idsWhere("commerce_order_items", "order_id", orderId)) {
      const auto line = *data.row("commerce_order_items", id);
      result.push_back(line["product_id"].get<std::string>() + ":" +
                       std::to_string(line["quantity"].get<std::int64_t>()));
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  ServerData data;
};

TEST_F(DevServerMutations, OrdersFollowEachKindOfOperation) {
  apply("PUT", "commerce_orders", "o",
        {{"customer_id", "c"}, {"status", "pending"}, {"paid", true}, {"note", ""},
         {"fulfillment_mode", "van"},
         {"items", {{{"product_id", "p"}, {"quantity", 2}, {"unit_price", 1.5}, {"note", ""}}}}});
  EXPECT_EQ(order("o")["paid"], 1);
  EXPECT_EQ(order("o")["created_at"], "2024-06-01T10:00:00Z");
  EXPECT_EQ(order("o")["created_by"], "rep-1") << "the platform knows who calls it";
  EXPECT_EQ(order("o")["number"], 1);
  EXPECT_EQ(lines("o"), (std::vector<std::string>{"p:2"}));

  apply("PUT", "commerce_orders", "o", {{"confirm", true}});
  EXPECT_EQ(order("o")["status"], "confirmed");
  apply("PUT", "commerce_orders", "o", {{"load", true}, {"loaded_location_id", "van"}});
  EXPECT_EQ(order("o")["loaded_location_id"], "van");
  apply("PUT", "commerce_orders", "o",
        {{"edit", true}, {"discount", 2.0}, {"note", "n"},
         {"items", {{{"product_id", "q"}, {"quantity", 1}, {"unit_price", 3.0}, {"note", ""}}}}});
  EXPECT_EQ(order("o")["note"], "n");
  EXPECT_EQ(lines("o"), (std::vector<std::string>{"q:1"}));
  apply("PUT", "commerce_orders", "o", {{"deliver", true}, {"delivery_date", "2024-06-02"}});
  EXPECT_EQ(order("o")["status"], "delivered");
  EXPECT_EQ(order("o")["delivery_date"], "2024-06-02");
  EXPECT_TRUE(order("o")["loaded_location_id"].is_null());
  apply("PUT", "commerce_orders", "o", {{"cancel", true}});
  EXPECT_EQ(order("o")["status"], "cancelled");
  EXPECT_EQ(order("o")["customer_id"], "c") << "an action keeps the rest of the order";
  EXPECT_EQ(order("o")["number"], 1);
  apply("PUT", "commerce_orders", "o2", {{"status", "pending"}, {"items", json::array()}});
  EXPECT_EQ(order("o2")["number"], 2);

  EXPECT_THROW(apply("PUT", "commerce_orders", "unknown", {{"confirm", true}}),
               std::invalid_argument);
}

TEST_F(DevServerMutations, RowsAreMergedMovementsStampedAndUnknownsRefused) {
  apply("PUT", "commerce_products", "p", {{"name", "a"}, {"brand", "b"}});
  apply("PUT", "commerce_products", "p", {{"name", "c"}});
  EXPECT_EQ(data.row("commerce_products", "p")->at("name"), "c");
  EXPECT_EQ(data.row("commerce_products", "p")->at("brand"), "b");
  apply("DELETE", "commerce_products", "p", json::object());
  EXPECT_FALSE(data.row("commerce_products", "p"));

  apply("PUT", "commerce_inventory_movements", "m",
        {{"type", "transfer"}, {"qty", 3}, {"lots", {{{"id", "l"}, {"qty", 3}}}}});
  EXPECT_EQ(data.row("commerce_inventory_movements", "m")->at("created_at"),
            "2024-06-01T10:00:00Z");

  EXPECT_THROW(apply("PUT", "commerce_suppliers", "s", json::object()), std::invalid_argument);
  EXPECT_THROW(apply("PUT", "commerce_products", "p", {{"colour", "red"}}),
               std::invalid_argument);
  EXPECT_THROW(apply("PATCH", "commerce_products", "p", json::object()), std::invalid_argument);
}

// A new movement makes the stock rows the platform derives from it, once.
TEST_F(DevServerMutations, MovementsMakeTheirStockRowsOnce) {
  const auto lot = [&](const std::string& id, const std::string& at, int qty) {
    data.putRow("commerce_inventory_lots", {{"id", id}, {"product_id", "p"}, {"location_id", "wh"},
                                            {"unit_cost", 1.0}, {"qty_received", qty},
                                            {"qty_remaining", qty}, {"received_at", at}});
  };
  lot("newer", "2024-02-01", 5);
  lot("older", "2024-01-01", 2);
  data.putRow("commerce_inventory", {{"id", "inv"}, {"product_id", "p"}, {"location_id", "wh"},
                                     {"qty", 7}});
  const auto remaining = [&](const std::string& id) {
    return data.row("commerce_inventory_lots", id)->at("qty_remaining").get<int>();
  };
  const auto consumed = [&](const std::string& movementId) {
    std::vector<std::string> slices;
    for (const auto& id :
         data.idsWhere("commerce_inventory_lot_consumptions", "movement_id", movementId)) {
      const auto row = *data.row("commerce_inventory_lot_consumptions", id);
      slices.push_back(row["lot_id"].get<std::string>() + ":" + row["qty"].dump());
    }
    std::sort(slices.begin(), slices.end());
    return slices;
  };

  const json sale = {{"type", "sale"}, {"product_id", "p"}, {"from_location_id", "wh"},
                     {"qty", 3}, {"ref_type", "order"}, {"ref_id", "o"}};
  apply("PUT", "commerce_inventory_movements", "mv-sale", sale);
  apply("PUT", "commerce_inventory_movements", "mv-sale", sale);
  EXPECT_EQ(consumed("mv-sale"), (std::vector<std::string>{"newer:1", "older:2"}));
  EXPECT_EQ(remaining("older"), 0);
  EXPECT_EQ(remaining("newer"), 4);
  EXPECT_EQ(data.row("commerce_inventory", "inv")->at("qty"), 4);

  apply("PUT", "commerce_inventory_movements", "mv-load",
        {{"type", "transfer"}, {"product_id", "p"}, {"from_location_id", "wh"},
         {"to_location_id", "van"}, {"qty", 2}, {"ref_type", "load"},
         {"lots", {{{"id", "van-lot"}, {"qty", 2}, {"unit_cost", 1.0}}}}});
  EXPECT_EQ(consumed("mv-load"), (std::vector<std::string>{"newer:2"}));
  const auto vanLot = data.row("commerce_inventory_lots", "van-lot");
  ASSERT_TRUE(vanLot);
  EXPECT_EQ(vanLot->at("location_id"), "van");
  EXPECT_EQ(vanLot->at("qty_remaining"), 2);
  EXPECT_EQ(vanLot->at("source_movement_id"), "mv-load");
  EXPECT_EQ(data.row("commerce_inventory", "inv")->at("qty"), 2);
  const auto vanCounts = data.idsWhere("commerce_inventory", "location_id", "van");
  ASSERT_EQ(vanCounts.size(), 1u);
  EXPECT_EQ(data.row("commerce_inventory", vanCounts[0])->at("qty"), 2);

  // Cancelling the order gives the sale's stock back and drops its rows.
  apply("PUT", "commerce_orders", "o", {{"customer_id", "c"}, {"items", json::array()}});
  apply("PUT", "commerce_orders", "o", {{"cancel", true}});
  apply("PUT", "commerce_orders", "o", {{"cancel", true}});
  EXPECT_TRUE(consumed("mv-sale").empty());
  EXPECT_FALSE(data.row("commerce_inventory_movements", "mv-sale"));
  EXPECT_EQ(remaining("older"), 2);
  EXPECT_EQ(remaining("newer"), 3) << "the transfer's slice stays taken";
  EXPECT_EQ(data.row("commerce_inventory", "inv")->at("qty"), 5);
}

}  // namespace
}  // namespace dz::devserver
