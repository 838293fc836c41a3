// An order taken while the platform cannot be reached is never lost, whatever the rep does to it
// before the platform is back: through the real app state, engine, connector and development
// server, the order is placed, its upload fails (the server stopped, answering 500, or applying
// the body and dropping the connection before its answer), the rep pays, forgives, edits,
// delivers, loads, unloads, confirms or cancels it, one step after another, and the platform
// comes back. The platform then holds the order as the device does, with its payments and
// exactly its stock movements, every step the rep took reached it in turn, the device keeps the
// order at the step the rep left it, also after the next sync, and nothing was set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devserver/fault_switches.h"
#include "model/identifiers.h"
#include "services/auth/auth_error.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "state/testing/recovering_platform.h"
#include "state/testing/session_test_support.h"
#include "store/commerce_store.h"

namespace dz::state::testing::offline_order_kept {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using nlohmann::json;

constexpr const char* kRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kRepPin = "2580";
// The seed's "هايبر ماركت الكرمل", its van, its warehouse and three products the van carries.
constexpr const char* kShop = "cus-0061";
constexpr const char* kVan = "loc-van-1";
constexpr const char* kWarehouse = "loc-warehouse";
constexpr const char* kOil = "prd-0001";
constexpr const char* kRice = "prd-0031";
constexpr const char* kSugar = "prd-0037";

// How the platform is out of reach while the rep works.
enum class Outage {
  stopped,        // the server is gone: the connection is refused
  answers500,     // the server answers 500 and keeps nothing
  dropsAnswer,    // the server applies the body, then closes the connection without an answer
};

// One thing the rep does to the order.
enum class Step { pay10, payShortAndForgive, edit, deliver, loadForTheVan, unload, cancel, confirm };

// What the rep does to the order before the platform is back: the order placed (a draft, or for
// delivery, where the story says so), then its steps in turn.
struct Change {
  const char* name;
  bool draft = false;
  bool delivery = false;
  std::vector<Step> steps;
};

const Change kChanges[] = {
    {"LeftAsPlaced", false, false, {}},
    {"PaidShortAndForgiven", false, false, {Step::payShortAndForgive}},
    {"Edited", false, false, {Step::edit}},
    {"Delivered", false, false, {Step::deliver}},
    {"LoadedForTheVan", false, true, {Step::loadForTheVan}},
    {"Cancelled", false, false, {Step::cancel}},
    {"DraftThenConfirmed", true, false, {Step::confirm}},
    {"PaidEditedDelivered", false, false, {Step::pay10, Step::edit, Step::deliver}},
    // A step, then a change of the same order: each goes up as it was written.
    {"DeliveredThenPaidShortAndForgiven", false, false, {Step::deliver, Step::payShortAndForgive}},
    {"DeliveredThenEdited", false, false, {Step::deliver, Step::edit}},
    {"DraftConfirmedThenEdited", true, false, {Step::confirm, Step::edit}},
    {"DraftConfirmedThenPaidShortAndForgiven", true, false,
     {Step::confirm, Step::payShortAndForgive}},
    {"LoadedThenEdited", false, true, {Step::loadForTheVan, Step::edit}},
    {"UnloadedThenEdited", false, true, {Step::loadForTheVan, Step::unload, Step::edit}},
    {"ConfirmedEditedDeliveredEdited", true, false,
     {Step::confirm, Step::edit, Step::deliver, Step::edit}},
    {"DeliveredEditedCancelled", false, false, {Step::deliver, Step::edit, Step::cancel}},
};

const char* name(Outage outage) {
  switch (outage) {
    case Outage::stopped: return "Stopped";
    case Outage::answers500: return "Answers500";
    case Outage::dropsAnswer: return "DropsAnswer";
  }
  return "";
}

bool has(const Change& change, Step step) {
  return std::find(change.steps.begin(), change.steps.end(), step) != change.steps.end();
}

struct Row {
  Outage outage;
  Change change;
};

void PrintTo(const Row& row, std::ostream* out) { *out << name(row.outage) << row.change.name; }

class OfflineOrderKeptFixture : protected RecoveringPlatform {
 protected:
  OfflineOrderKeptFixture() : RecoveringPlatform(kRep) {}

  AppState& state() { return harness.state(); }
  engine::SharedSyncStatus& status() { return engineStatus(harness); }

  // Enrolled, unlocked, and the first sync done.
  void signIn() {
    harness.run(state().start());
    harness.run(state().enrollWorkspace("alreef", kRepPin, {}));
    state().unlockRep(kRep, kRepPin);
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          return status().lastSyncedAt().has_value() && state().isStoreReady.get() &&
                 !state().syncedProducts->empty() && !state().syncedLocations->empty() &&
                 state().queueCount.get() == 0;
        },
        "the first sync"));
  }

  std::string localText(const std::string& sql) {
    const auto values = harness.texts(sql);
    return values.empty() ? std::string() : values.front();
  }

  double catalogPrice(const std::string& productId) {
    for (const auto& product : state().syncedProducts.get()) {
      if (product.id == productId && product.price) return *product.price;
    }
    ADD_FAILURE() << "no price for " << productId;
    return 0;
  }

  // Places the cart of 3 oil and 2 rice for the shop, in `mode`, with `status`; waits until the
  // order is written and returns its id.
  std::string placeOrder(model::OrderStatus orderStatus, model::FulfillmentMode mode) {
    state().selectCustomer(kShop);
    state().setDraftFulfillmentMode(mode);
    state().setQty(kOil, 3);
    state().setQty(kRice, 2);
    const std::optional<std::string> id = state().placeOrderFromCart(orderStatus);
    EXPECT_TRUE(id.has_value()) << "the cart was refused";
    if (!id) return {};
    EXPECT_TRUE(harness.waitUntil(
        [&] {
          return localText("SELECT count(*) FROM commerce_orders WHERE id = '" + *id + "'") == "1";
        },
        "the order written"));
    return *id;
  }

  model::Order order(const std::string& id) {
    const auto loaded = harness.run(harness.store().loadOrder(id));
    EXPECT_TRUE(loaded.has_value()) << id;
    return loaded.value_or(model::Order{});
  }

  bool orderIs(const std::string& id, const std::function<bool(const model::Order&)>& test) {
    const auto loaded = harness.run(harness.store().loadOrder(id));
    return loaded && test(*loaded);
  }

  void outageBegins(Outage outage) {
    switch (outage) {
      case Outage::stopped: server.stop(); break;
      case Outage::answers500: server->faults().set("mutations", Fault::serverError); break;
      case Outage::dropsAnswer: server->faults().set("mutations", Fault::applyThenDrop); break;
    }
  }

  void outageEnds(Outage outage) {
    if (outage == Outage::stopped) {
      server.start();
    } else {
      server->faults().clear("mutations");
    }
  }

  // The upload of the order's create has been tried and has failed: from here the device cannot
  // know whether the platform has it.
  // The queue was empty before the order, so the first upload error is its create's.
  void waitForAFailedUploadOf(Outage outage, const std::string& orderId) {
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          if (!status().uploadError()) return false;
          if (outage == Outage::stopped) return true;
          for (const auto& request : server->recorder().matching("/api/commerce/mutations")) {
            if (request.body.find(orderId) != std::string::npos) return true;
          }
          return false;
        },
        "a failed upload of the order's create"));
  }

  void pay(const std::string& orderId, double amount) {
    harness.run(state().recordPayment(model::uuidV7String(), kShop, amount, "نقدي", "", orderId,
                                      std::nullopt));
  }

  void payShortAndForgive(const std::string& orderId) {
    const std::optional<double> readTotal = order(orderId).total();
    ASSERT_TRUE(readTotal.has_value());
    const double total = *readTotal;
    pay(orderId, total - 3);
    ASSERT_TRUE(harness.waitUntil([&] { return state().pendingForgiveness->has_value(); },
                                  "the forgiveness question"));
    const auto prompt = *state().pendingForgiveness.get();
    EXPECT_NEAR(prompt.residual, 3, 1e-9);
    state().pendingForgiveness.set(std::nullopt);
    state().resolveForgiveness(prompt);
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          return orderIs(orderId, [&](const model::Order& o) {
            return o.total() && *o.total() < total;
          });
        },
        "the remainder written off"));
  }

  // The rep's edit: the first takes a rice off and adds a sugar, a later one adds a rice back.
  void edit(const std::string& orderId, int nth = 1) {
    const model::Order before = order(orderId);
    std::vector<store::OrderItemWrite> lines = {{kOil, 2, catalogPrice(kOil), ""},
                                                {kSugar, 1, catalogPrice(kSugar), "بلا كيس"}};
    if (nth > 1) lines.push_back({kRice, 1, catalogPrice(kRice), ""});
    const std::string note = nth > 1 ? "عدّل مرة أخرى" : "عدّل على الهاتف";
    ASSERT_TRUE(harness.run(state().editOrder(before, kShop, lines, note, true, 1.0)));
  }

  void deliver(const std::string& orderId) {
    std::optional<bool> done;
    state().deliverOrder(order(orderId), kShop, std::nullopt, [&](bool ok) { done = ok; });
    ASSERT_TRUE(harness.waitUntil([&] { return done.has_value(); }, "the delivery"));
    ASSERT_TRUE(*done);
  }

  void confirm(const std::string& orderId) {
    std::optional<bool> done;
    state().confirmPendingOrder(order(orderId), kShop, [&](bool ok) { done = ok; });
    ASSERT_TRUE(harness.waitUntil([&] { return done.has_value(); }, "the confirmation"));
    ASSERT_TRUE(*done);
  }

  void cancel(const std::string& orderId) {
    state().cancelOrder(order(orderId));
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          return orderIs(orderId, [](const model::Order& o) {
            return o.status == model::OrderStatus::cancelled;
          });
        },
        "the order cancelled"));
  }

  // Moves the delivery order's goods from the warehouse onto the van, the order with them.
  void loadForTheVan(const std::string& orderId) {
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          const auto orders = state().loadableDeliveryOrders();
          return std::any_of(orders.begin(), orders.end(),
                             [&](const model::Order& o) { return o.id == orderId; });
        },
        "the delivery order loadable"));
    state().resetLoadDraft();
    state().loadSourceLocationId.set(kWarehouse);
    state().loadTargetLocationId.set(kVan);
    state().addSelectedOrdersToLoadDraft({orderId});
    bool loaded = false;
    state().commitStockTransfer([&] { loaded = true; });
    ASSERT_TRUE(harness.waitUntil([&] { return loaded; }, "the van loaded"));
    ASSERT_EQ(localText("SELECT loaded_location_id FROM commerce_orders WHERE id = '" + orderId +
                        "'"),
              kVan);
  }

  // Every queued write gone up, the platform's checkpoint of them back on the device, and no
  // error left on either side.
  void waitForRecovery() {
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          return localText("SELECT count(*) FROM ks_crud") == "0" && !status().uploadError() &&
                 !status().downloadError() && state().queueCount.get() == 0 &&
                 localText("SELECT target_op <= last_op FROM ks_buckets WHERE name = '$local'") ==
                     "1";
        },
        "everything uploaded and the platform's state back"));
  }

  // The order's lines as "product:quantity:price:note", sorted: on the device and on the server.
  std::multiset<std::string> localLines(const std::string& orderId) {
    const auto rows = harness.texts(
        "SELECT product_id || ':' || quantity || ':' || printf('%.6f', unit_price) || ':' || "
        "COALESCE(note, '') FROM commerce_order_items WHERE order_id = '" + orderId + "'");
    return {rows.begin(), rows.end()};
  }
  std::multiset<std::string> serverLines(const std::string& orderId) {
    std::multiset<std::string> lines;
    for (const auto& id : server->data().idsWhere("commerce_order_items", "order_id", orderId)) {
      const json line = *server->data().row("commerce_order_items", id);
      char price[64];
      std::snprintf(price, sizeof price, "%.6f", line.value("unit_price", 0.0));
      lines.insert(line.value("product_id", "") + ":" +
                   std::to_string(line.value("quantity", std::int64_t{0})) + ":" + price + ":" +
                   (line.contains("note") && line["note"].is_string() ? line["note"].get<std::string>()
                                                                       : std::string()));
    }
    return lines;
  }

  // Units sold by the order's sale movements, per product: on the device and on the server.
  std::map<std::string, std::int64_t> localSales(const std::string& orderId) {
    std::map<std::string, std::int64_t> sold;
    for (const auto& row : harness.texts(
             "SELECT product_id || ' ' || qty FROM commerce_inventory_movements WHERE type = "
             "'sale' AND ref_type = 'order' AND ref_id = '" + orderId + "'")) {
      const auto space = row.find(' ');
      sold[row.substr(0, space)] += std::stoll(row.substr(space + 1));
    }
    return sold;
  }
  // On the server, only those taken from `from` when it is given.
  std::map<std::string, std::int64_t> serverSales(const std::string& orderId,
                                                  const std::string& from = {}) {
    std::map<std::string, std::int64_t> sold;
    for (const auto& id : server->data().idsWhere("commerce_inventory_movements", "ref_id", orderId)) {
      const json movement = *server->data().row("commerce_inventory_movements", id);
      if (movement.value("type", "") != "sale" || movement.value("ref_type", "") != "order") continue;
      if (!from.empty() && movement.value("from_location_id", "") != from) continue;
      sold[movement.value("product_id", "")] += movement.value("qty", std::int64_t{0});
    }
    return sold;
  }

  // What the lots of a product hold at a location, on the device and on the server.
  std::int64_t localStock(const std::string& productId, const std::string& locationId) {
    return std::stoll(localText("SELECT COALESCE(SUM(qty_remaining), 0) FROM "
                                "commerce_inventory_lots WHERE product_id = '" + productId +
                                "' AND location_id = '" + locationId + "'"));
  }
  std::int64_t serverStock(const std::string& productId, const std::string& locationId) {
    std::int64_t total = 0;
    for (const auto& id : server->data().idsWhere("commerce_inventory_lots", "product_id", productId)) {
      const json lot = *server->data().row("commerce_inventory_lots", id);
      if (lot.value("location_id", "") == locationId) total += lot.value("qty_remaining", std::int64_t{0});
    }
    return total;
  }

  // The order's payments as "id:amount", on the device and on the server.
  std::set<std::string> localPayments(const std::string& orderId) {
    const auto rows = harness.texts("SELECT id || ':' || printf('%.6f', amount) FROM "
                                    "commerce_payments WHERE order_id = '" + orderId + "'");
    return {rows.begin(), rows.end()};
  }
  std::set<std::string> serverPayments(const std::string& orderId) {
    std::set<std::string> payments;
    for (const auto& id : server->data().idsWhere("commerce_payments", "order_id", orderId)) {
      const json payment = *server->data().row("commerce_payments", id);
      char amount[64];
      std::snprintf(amount, sizeof amount, "%.6f", payment.value("amount", 0.0));
      payments.insert(id + ":" + amount);
    }
    return payments;
  }

  // Takes the van off the loaded delivery order, as the van screen's "remove" does.
  void unload(const std::string& orderId) {
    state().removeOrdersFromVan({orderId});
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          return localText("SELECT COALESCE(loaded_location_id, '') FROM commerce_orders WHERE "
                           "id = '" + orderId + "'").empty();
        },
        "the order off the van"));
  }

  // Places the order of `change` while the platform is out of reach, waits for its create's
  // upload to fail, then runs the rep's steps; returns the order's id.
  std::string takeOrderAndChangeIt(Outage outage, const Change& change) {
    outageBegins(outage);
    const std::string id =
        placeOrder(change.draft ? model::OrderStatus::pending : model::OrderStatus::confirmed,
                   change.delivery ? model::FulfillmentMode::delivery : model::FulfillmentMode::van);
    if (id.empty()) return id;
    waitForAFailedUploadOf(outage, id);
    int edits = 0;
    for (const Step step : change.steps) {
      switch (step) {
        case Step::pay10: pay(id, 10); break;
        case Step::payShortAndForgive: payShortAndForgive(id); break;
        case Step::edit: edit(id, ++edits); break;
        case Step::deliver: deliver(id); break;
        case Step::loadForTheVan: loadForTheVan(id); break;
        case Step::unload: unload(id); break;
        case Step::cancel: cancel(id); break;
        case Step::confirm: confirm(id); break;
      }
      if (::testing::Test::HasFatalFailure()) return id;
    }
    return id;
  }

  // The platform holds the order as the device does; nothing was set aside or applied twice.
  void expectKeptOnBothSides(const std::string& id, std::int64_t vanOilBefore,
                             std::int64_t vanRiceBefore) {
    const auto serverOrder = server->data().row("commerce_orders", id);
    ASSERT_TRUE(serverOrder) << "the platform has the order";
    const std::string localStatus =
        localText("SELECT status FROM commerce_orders WHERE id = '" + id + "'");
    ASSERT_FALSE(localStatus.empty()) << "the device keeps the order";
    EXPECT_EQ(serverOrder->value("status", ""), localStatus);
    EXPECT_EQ(serverOrder->value("note", ""),
              localText("SELECT COALESCE(note, '') FROM commerce_orders WHERE id = '" + id + "'"));
    EXPECT_NEAR(serverOrder->value("discount", 0.0),
                std::stod(localText("SELECT COALESCE(discount, 0) FROM commerce_orders WHERE id "
                                    "= '" + id + "'")),
                1e-9);
    EXPECT_EQ(serverOrder->value("loaded_location_id", json()).is_string()
                  ? serverOrder->value("loaded_location_id", "")
                  : std::string(),
              localText("SELECT COALESCE(loaded_location_id, '') FROM commerce_orders WHERE id "
                        "= '" + id + "'"));
    EXPECT_EQ(serverLines(id), localLines(id));
    EXPECT_FALSE(localLines(id).empty());
    EXPECT_EQ(serverPayments(id), localPayments(id));
    EXPECT_EQ(serverSales(id), localSales(id));
    // The van gave exactly what the order's sale took from it, once (a line an edit adds takes
    // its stock where the sale's planning finds it).
    std::int64_t oilSold = 0;
    std::int64_t riceSold = 0;
    for (const auto& [product, qty] : serverSales(id, kVan)) {
      if (product == kOil) oilSold = qty;
      if (product == kRice) riceSold = qty;
    }
    EXPECT_EQ(serverStock(kOil, kVan), localStock(kOil, kVan));
    EXPECT_EQ(serverStock(kRice, kVan), localStock(kRice, kVan));
    if (localText("SELECT fulfillment_mode FROM commerce_orders WHERE id = '" + id + "'") == "van") {
      EXPECT_EQ(serverStock(kOil, kVan), vanOilBefore - oilSold);
      EXPECT_EQ(serverStock(kRice, kVan), vanRiceBefore - riceSold);
    }
    EXPECT_EQ(localText("SELECT count(*) FROM commerce_upload_deadletter"), "0")
        << "nothing set aside";
    EXPECT_EQ(state().pendingDeadLetterCount.get(), 0);
  }
};

class OfflineOrderKept : public OfflineOrderKeptFixture, public ::testing::TestWithParam<Row> {};

TEST_P(OfflineOrderKept, ThePlatformEndsWithTheOrderAsTheDeviceHoldsIt) {
  const Row row = GetParam();
  signIn();
  const std::int64_t vanOil = serverStock(kOil, kVan);
  const std::int64_t vanRice = serverStock(kRice, kVan);
  ASSERT_EQ(localStock(kOil, kVan), vanOil);

  const std::string id = takeOrderAndChangeIt(row.outage, row.change);
  ASSERT_FALSE(id.empty());
  if (row.outage == Outage::dropsAnswer) {
    ASSERT_TRUE(server->data().row("commerce_orders", id))
        << "the platform applied the create whose answer was lost";
  }
  // The order as the rep left it.
  const std::string leftAs = "SELECT status || '|' || COALESCE(delivery_date, '') || '|' || "
                             "COALESCE(loaded_location_id, '') FROM commerce_orders WHERE id = '" +
                             id + "'";
  const std::string left = localText(leftAs);
  outageEnds(row.outage);
  waitForRecovery();
  expectKeptOnBothSides(id, vanOil, vanRice);

  // The next sync brings the device back to no earlier step: a fresh connection downloads the
  // platform's whole state again.
  const store::SyncOutcomeMark reconnected =
      harness.run(harness.store().reconnect(state().connector));
  harness.run(harness.store().waitForSyncOutcome(reconnected));
  ASSERT_FALSE(status().downloadError()) << "the sync after the reconnect completed";
  ASSERT_TRUE(status().lastSyncedAt().has_value());
  EXPECT_EQ(localText(leftAs), left);
  const auto serverOrder = *server->data().row("commerce_orders", id);
  EXPECT_EQ(serverOrder.value("delivery_date", json()).is_string()
                ? serverOrder.value("delivery_date", "")
                : std::string(),
            localText("SELECT COALESCE(delivery_date, '') FROM commerce_orders WHERE id = '" + id +
                      "'"));

  const Change& change = row.change;
  const std::string expected = has(change, Step::cancel)    ? "cancelled"
                               : has(change, Step::deliver) ? "delivered"
                               : change.draft && !has(change, Step::confirm) ? "pending"
                                                                             : "confirmed";
  EXPECT_EQ(left.substr(0, left.find('|')), expected);
  EXPECT_EQ(server->data().row("commerce_orders", id)->value("status", ""), expected);
}

std::vector<Row> everyRow() {
  std::vector<Row> rows;
  for (Outage outage : {Outage::stopped, Outage::answers500, Outage::dropsAnswer}) {
    for (const Change& change : kChanges) rows.push_back({outage, change});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OfflineOrderKept, ::testing::ValuesIn(everyRow()),
    [](const ::testing::TestParamInfo<Row>& info) {
      return std::string(name(info.param.outage)) + info.param.change.name;
    });

// An hour of 500s from the platform: an outage, not a refusal of anything written, however long.
// The engine retries through the first seconds of it; the rest of the hour is stood in for by
// the uploads the engine would have made at its pace, one every 1.5 s, called on the app's own
// connector while the engine is stopped (an upload never runs beside another). An order paid
// short and forgiven, a payment on account and a new customer then go up whole.
class OfflineOrderKeptThroughAnHour : public OfflineOrderKeptFixture, public ::testing::Test {};

TEST_F(OfflineOrderKeptThroughAnHour, OfFiveHundredsSetsNothingAside) {
  signIn();
  const std::int64_t vanOil = serverStock(kOil, kVan);
  const std::int64_t vanRice = serverStock(kRice, kVan);
  const Change forgiven{"PaidShortAndForgiven", false, false, {Step::payShortAndForgive}};
  const std::string id = takeOrderAndChangeIt(Outage::answers500, forgiven);
  ASSERT_FALSE(id.empty());
  const std::string paymentId = model::uuidV7String();
  harness.run(state().recordPayment(paymentId, kShop, 25, "نقدي", "", std::nullopt, std::nullopt));
  store::SyncedCustomer customer = store::SyncedCustomer::newDraft();
  customer.name = "بقالة الساعة";
  customer.area = "الحي الجديد";
  ASSERT_TRUE(harness.run(state().saveCustomer(customer, /*isNew=*/true)));

  const auto retried = [&] { return server->recorder().matching("/api/commerce/mutations").size(); };
  ASSERT_TRUE(harness.waitUntil([&] { return retried() >= 5; }, "the engine retrying"));
  // The pill says the sync failed and the panel why: the writes are kept on the device.
  EXPECT_EQ(state().syncPillState(), 3);
  EXPECT_EQ(state().lastSyncError.get(), std::optional<std::string>("server(500)"));
  EXPECT_EQ(state().pendingDeadLetterCount.get(), 0);
  harness.run(harness.store().disconnect());
  constexpr int kAnHourOfRetries = 3600 * 2 / 3;
  int outages = 0;
  for (int retry = 0; retry < kAnHourOfRetries; ++retry) {
    try {
      harness.run(state().connector->uploadData(*harness.store().db()));
    } catch (const services::auth::AuthError& error) {
      if (error == services::auth::AuthError::server(500)) ++outages;
    }
    // Each retry stands for its minute and a half: a time of the last counted failure, which
    // an uploader that counted an outage once per so many minutes would keep, is gone.
    harness.exec("DELETE FROM _meta WHERE key = 'upload_head_failure_at'");
  }
  EXPECT_EQ(outages, kAnHourOfRetries) << "every upload of the hour met the outage";
  EXPECT_EQ(localText("SELECT count(*) FROM commerce_upload_deadletter"), "0");
  EXPECT_EQ(localText("SELECT count(DISTINCT json_extract(data, '$.id')) FROM ks_crud WHERE "
                      "json_extract(data, '$.id') IN ('" + id + "', '" + paymentId + "', '" +
                      customer.id + "')"),
            "3")
      << "the writes wait in the queue";

  outageEnds(Outage::answers500);
  harness.run(harness.store().connect(state().connector));
  waitForRecovery();
  expectKeptOnBothSides(id, vanOil, vanRice);
  const auto payment = server->data().row("commerce_payments", paymentId);
  ASSERT_TRUE(payment) << "the payment on account reached the platform";
  EXPECT_EQ(payment->value("amount", 0.0), 25.0);
  const auto shop = server->data().row("commerce_customers", customer.id);
  ASSERT_TRUE(shop) << "the new customer reached the platform";
  EXPECT_EQ(shop->value("name", ""), "بقالة الساعة");
}

// Online, an order placed and cancelled at once, round after round: the cancel lands as the
// upload of the order's create begins, often while its body is being built. Building writes
// nothing of its own, so nothing is ever set aside; the order ends on neither side, or (when its
// create had left before the cancel) cancelled on both, and the stock is as it was.
class CancelAsItsUploadBegins : public OfflineOrderKeptFixture, public ::testing::Test {};

TEST_F(CancelAsItsUploadBegins, SetsNothingAsideAndLeavesTheStockAsItWas) {
  signIn();
  const std::int64_t vanOil = serverStock(kOil, kVan);
  const std::int64_t vanRice = serverStock(kRice, kVan);
  std::vector<std::string> ids;
  for (int round = 0; round < 30; ++round) {
    const std::string id = placeOrder(model::OrderStatus::confirmed, model::FulfillmentMode::van);
    ASSERT_FALSE(id.empty());
    state().cancelOrder(order(id));
    ids.push_back(id);
    ASSERT_TRUE(harness.waitUntil(
        [&] {
          const std::string status =
              localText("SELECT COALESCE(MAX(status), 'gone') FROM commerce_orders WHERE id = '" +
                        id + "'");
          return status == "gone" || status == "cancelled";
        },
        "the order cancelled"));
  }
  waitForRecovery();

  int deleted = 0;
  for (const auto& id : ids) {
    const std::string local =
        localText("SELECT COALESCE(MAX(status), '') FROM commerce_orders WHERE id = '" + id + "'");
    const auto remote = server->data().row("commerce_orders", id);
    if (local.empty()) {
      ++deleted;
      EXPECT_FALSE(remote) << id << ": deleted on the device, so never sent";
    } else {
      EXPECT_EQ(local, "cancelled") << id;
      ASSERT_TRUE(remote) << id << ": its create left before the cancel";
      EXPECT_EQ(remote->value("status", ""), "cancelled") << id;
    }
  }
  RecordProperty("deleted_before_upload", deleted);
  EXPECT_EQ(localText("SELECT count(*) FROM commerce_upload_deadletter"), "0")
      << "nothing set aside";
  EXPECT_EQ(state().pendingDeadLetterCount.get(), 0);
  EXPECT_EQ(serverStock(kOil, kVan), vanOil);
  EXPECT_EQ(serverStock(kRice, kVan), vanRice);
  EXPECT_EQ(localStock(kOil, kVan), vanOil);
  EXPECT_EQ(localStock(kRice, kVan), vanRice);
}

}  // namespace
}  // namespace dz::state::testing::offline_order_kept
