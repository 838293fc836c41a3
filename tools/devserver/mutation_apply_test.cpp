/*
 * Checks applyMutation on its own, without the HTTP route, by sending operations and reading the
 * stored rows back. Each test starts from an empty in-memory data set and sends everything with
 * one fixed time and rep, so that stamped columns can be compared exactly. The steps within a test
 * build on each other: an order is created, confirmed, loaded, edited, delivered and cancelled as
 * one row, so moving a step changes what later expectations see.
 */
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
    // One op_id can serve every call because the mutations route, not this helper, looks up and
    // records applied ids. replacesSale keeps its default of false, so no edit here undoes an
    // earlier sale.
    applyMutation(data, {{"op_id", "x"}, {"op", op}, {"type", type}, {"id", id}, {"data", changes}},
                  {"2024-06-01T10:00:00Z", "rep-1"});
  }

  // An order that is not held reads as JSON null, and indexing it yields null rather than
  // throwing.
  json order(const std::string& id) { return data.row("commerce_orders", id).value_or(json()); }

  // Line ids are the server's own, so lines are compared by content: product "p" with quantity 2
  // becomes "p:2".
  std::vector<std::string> lines(const std::string& orderId) {
    std::vector<std::string> result;
    for (const auto& id : data.idsWhere("commerce_order_items", "order_id", orderId)) {
      const auto line = *data.row("commerce_order_items", id);
      result.push_back(line["product_id"].get<std::string>() + ":" +
                       std::to_string(line["quantity"].get<std::int64_t>()));
    }
    // Sorted so that expectations do not depend on the order in which the ids come back.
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
  // JSON true and 1 do not compare equal, so this also checks that the flag is stored as a number.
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
  // Delivery clears the "van" that the load step stored.
  EXPECT_TRUE(order("o")["loaded_location_id"].is_null());
  apply("PUT", "commerce_orders", "o", {{"cancel", true}});
  EXPECT_EQ(order("o")["status"], "cancelled");
  EXPECT_EQ(order("o")["customer_id"], "c") << "an action keeps the rest of the order";
  EXPECT_EQ(order("o")["number"], 1);
  apply("PUT", "commerce_orders", "o2", {{"status", "pending"}, {"items", json::array()}});
  // The changes to "o" in between used up no number, so the second order gets 2.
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

  // The data is empty, so only the table can be the reason for the refusal.
  EXPECT_THROW(apply("PUT", "commerce_suppliers", "s", json::object()), std::invalid_argument);
  EXPECT_THROW(apply("PUT", "commerce_products", "p", {{"colour", "red"}}),
               std::invalid_argument);
  EXPECT_THROW(apply("PATCH", "commerce_products", "p", json::object()), std::invalid_argument);
}

}  // namespace
}  // namespace dz::devserver
