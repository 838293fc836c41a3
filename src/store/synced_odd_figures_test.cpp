// Figures the platform sends that hold no amount of money, pushed through the real sync core into
// the store's tables and read back by the store: a bare number no double holds (1e400, -1e400),
// a 30-digit integer (a double far past any amount) and the same figures sent as text. Each row
// lands and reads as unreadable, with no figure; the rows after it in its line land as sent, and
// the download goes on to its next line and its completion.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/sync/core_control.h"
#include "store/commerce_store.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

using Args = engine::DarireruControlArguments;

struct Figure {
  const char* name;
  std::string json;  // as the line carries it
};

const std::vector<Figure>& figures() {
  static const std::vector<Figure> all{
      {"1e400", "1e400"},
      {"-1e400", "-1e400"},
      {"30 digits", "123456789012345678901234567890"},
      {"1e400 as text", R"("1e400")"},
      {"-1e400 as text", R"("-1e400")"},
      {"30 digits as text", R"("123456789012345678901234567890")"},
  };
  return all;
}

class SyncedOddFigures : public test::StoreTest {
 protected:
  std::vector<engine::Instruction> send(Args arguments) {
    return run(engine::control(*store().db(), std::move(arguments)));
  }

  // A PUT of `type` row `id` with `columns`, a JSON object's inside written as the line has it.
  std::string put(const std::string& type, const std::string& id, const std::string& columns) {
    return R"({"op_id": ")" + std::to_string(++opId_) + R"(", "op": "PUT", "type": ")" + type +
           R"(", "id": ")" + id + R"(", "data": {)" + columns + "}}";
  }

  static std::string dataLine(const std::vector<std::string>& ops) {
    std::string line = R"({"data": {"bucket": "global", "ops": [)";
    for (std::size_t i = 0; i < ops.size(); ++i) line += (i == 0 ? "" : ", ") + ops[i];
    return line + "]}}";
  }

  // One line per figure: a product price, an order's discount, an order line's price and a
  // payment holding it, each followed in the line by a row whose figures read.
  std::string figureLine(const std::string& k, const std::string& figure) {
    const std::string order = R"("customer_id": "c", "order_date": "2026-12-01", )"
                              R"("status": "confirmed", "fulfillment_mode": "van", )";
    const std::string payment =
        R"("customer_id": "c", "payment_date": "2026-12-01", "method": "cash", "amount": )";
    const auto item = [&](const std::string& orderId) {
      return R"("order_id": ")" + orderId + R"(", "product_id": "p-)" + k + R"(", "quantity": 2, )";
    };
    return dataLine({
        put("commerce_product_prices", "pp-" + k,
            R"("product_id": "p-)" + k + R"(", "price": )" + figure),
        put("commerce_products", "p-" + k, R"("name": "صنف")"),
        put("commerce_orders", "od-" + k, order + R"("discount": )" + figure),
        put("commerce_order_items", "odi-" + k, item("od-" + k) + R"("unit_price": 3)"),
        put("commerce_orders", "ol-" + k, order + R"("discount": 0)"),
        put("commerce_order_items", "oli-" + k, item("ol-" + k) + R"("unit_price": )" + figure),
        put("commerce_payments", "pay-" + k, payment + figure),
        put("commerce_payments", "paid-" + k, payment + "5"),
    });
  }

  int opId_ = 0;
};

TEST_F(SyncedOddFigures, EachRowLandsUnreadableAndTheDownloadGoesOn) {
  const std::size_t opsPerFigure = 8;
  const std::string lastOpId = std::to_string(figures().size() * opsPerFigure + 2);
  send(Args::start({}));
  send(Args::connectionEstablished());
  send(Args::textLine(R"({"checkpoint": {"last_op_id": ")" + lastOpId +
                      R"(", "buckets": [{"bucket": "global", "count": )" + lastOpId + "}]}}"));
  for (std::size_t i = 0; i < figures().size(); ++i) {
    SCOPED_TRACE(figures()[i].name);
    EXPECT_NO_THROW(send(Args::textLine(figureLine(std::to_string(i), figures()[i].json))));
  }
  // A later line of the same download.
  send(Args::textLine(dataLine({put("commerce_products", "p-later", R"("name": "لاحق")"),
                                put("commerce_product_prices", "pp-later",
                                    R"("product_id": "p-later", "price": 4.5)")})));
  bool completed = false;
  for (const engine::Instruction& instruction : send(Args::textLine(
           R"({"checkpoint_complete": {"last_op_id": ")" + lastOpId + R"("}})"))) {
    completed |= std::holds_alternative<engine::Instruction::DidCompleteSync>(instruction.value);
  }
  EXPECT_TRUE(completed);

  auto productWatch = store().watchProducts();
  std::map<std::string, SyncedProduct> products;
  for (SyncedProduct& product : next(productWatch)) products[product.id] = std::move(product);
  std::map<std::string, OrderLineRow> orders;
  for (OrderLineRow& row : run(store().loadOrders())) orders[row.orderId] = std::move(row);
  std::map<std::string, PaymentSyncRow> payments;
  for (PaymentSyncRow& row : run(store().loadPayments())) payments[row.id] = std::move(row);

  for (std::size_t i = 0; i < figures().size(); ++i) {
    SCOPED_TRACE(figures()[i].name);
    const std::string k = std::to_string(i);
    ASSERT_TRUE(products.contains("p-" + k));
    const SyncedProduct& product = products["p-" + k];
    EXPECT_TRUE(product.unreadable);
    EXPECT_EQ(product.price, std::nullopt);
    EXPECT_EQ(product.priceId, "pp-" + k);

    ASSERT_TRUE(orders.contains("od-" + k));
    const OrderLineRow& discounted = orders["od-" + k];
    EXPECT_TRUE(discounted.unreadable);
    EXPECT_EQ(discounted.discount, std::nullopt);
    EXPECT_FALSE(discounted.itemUnreadable);
    EXPECT_EQ(discounted.unitPrice, 3.0);

    ASSERT_TRUE(orders.contains("ol-" + k));
    const OrderLineRow& line = orders["ol-" + k];
    EXPECT_TRUE(line.unreadable);
    EXPECT_TRUE(line.itemUnreadable);
    EXPECT_EQ(line.unitPrice, std::nullopt);
    EXPECT_EQ(line.qty, 2);
    EXPECT_EQ(line.discount, 0.0);

    ASSERT_TRUE(payments.contains("pay-" + k));
    EXPECT_TRUE(payments["pay-" + k].unreadable);
    EXPECT_EQ(payments["pay-" + k].amount, std::nullopt);
    ASSERT_TRUE(payments.contains("paid-" + k));
    EXPECT_FALSE(payments["paid-" + k].unreadable);
    EXPECT_EQ(payments["paid-" + k].amount, 5.0);
  }
  ASSERT_TRUE(products.contains("p-later"));
  EXPECT_FALSE(products["p-later"].unreadable);
  EXPECT_EQ(products["p-later"].price, 4.5);
  EXPECT_TRUE(queuedEntries().empty()) << "a download queues nothing";
}

}  // namespace
}  // namespace dz::store
