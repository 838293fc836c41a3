// Every amount of a write may be within the bound while the customer's balance it leads to is
// not: a customer owing 100 and an order just under the bound. Where the rep commits such a write
// (the cart's confirm and draft, the feed's confirm and delivery of a draft, the order editor's
// save, the payment modal, the record and edit of a payment), it is refused with
// "المبلغ أكبر من الحد المسموح" and nothing is written: no order or payment row, no queued upload,
// no stock taken. The same write a hundred short of it lands, and the balance reads on the hub,
// the header, the cart's banner and the client picker. Over the real SQLite file, the real app
// state and the screens' view-models.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/testing/app_harness.h"
#include "state/testing/raw_rows.h"
#include "store/edit_cart.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/edit_order_screen_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/harness_events.h"

// Named apart: the test program's unity files join the anonymous namespaces of its files.
namespace dz::ui::balance_bound_at_commit {
namespace {

using state::testing::AppHarness;
using ui::testing::settle;
using ui::testing::toastShown;

QString q(const char* text) { return QString::fromUtf8(text); }

// The bound is just under 2^62 millionths, 4,611,686,018,427.387904. A customer owing 100 who
// buys for kOver owes past it; for kUnder, exactly kReadable.
constexpr const char* kOver = "4611686018427.38";
constexpr const char* kUnder = "4611686018327.38";
constexpr double kReadable = 4611686018427.38;

// How the customer stands before the write.
enum class Start {
  owes100,    // order "o0": 1 unit of "q" at 100
  credit100,  // "o0", and payment "pay0" of 200 paid before it
  settled,    // "o0", and payment "pay0" of 100 paid yesterday
};

// Customer "bad" as a sync leaves it: "o0" dated two days ago; "o1" of the same day, a confirmed
// delivery order of 1 unit of "over" at its price with the whole of it as discount (total 0);
// products "q" at 100, "over" at kOver and "under" at kUnder, each held at the van in one lot.
class Shop {
 public:
  explicit Shop(Start start) {
    state::AppState& s = harness.state();
    const std::string today = model::dayString(s.now());
    const std::string earlier = model::addDaysToDayString(today, -2, "UTC");
    const std::string yesterday = model::addDaysToDayString(today, -1, "UTC");
    harness.run(harness.store().db()->writeTransaction([&](engine::Transaction& tx) {
      tx.execute("INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
                 "('van', 'سيارة التوزيع', 'van', 1), ('wh', 'المستودع', 'store', 1)");
      tx.execute("INSERT INTO commerce_products (id, name, packaging) VALUES "
                 "('q', 'أرز', 'كيس'), ('over', 'زيت', 'كرتون'), ('under', 'سكر', 'كيس')");
      tx.execute(std::string("INSERT INTO commerce_product_prices (id, product_id, price) VALUES "
                             "('pq', 'q', 100), ('pover', 'over', ") +
                 kOver + "), ('punder', 'under', " + kUnder + ")");
      tx.execute("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
                 "('iq', 'q', 'van', 10), ('iover', 'over', 'van', 10), "
                 "('iunder', 'under', 'van', 10)");
      tx.execute("INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
                 "qty_received, qty_remaining, received_at) VALUES "
                 "('lq', 'q', 'van', 3, 10, 10, '" + earlier + "'), ('lover', 'over', 'van', 3, "
                 "10, 10, '" + earlier + "'), ('lunder', 'under', 'van', 3, 10, 10, '" + earlier +
                 "')");
      tx.execute("INSERT INTO commerce_customers (id, name) VALUES ('bad', 'بقالة الأمل')");
      tx.execute("INSERT INTO commerce_orders (id, customer_id, order_date, status, discount, "
                 "fulfillment_mode, number) VALUES ('o0', 'bad', '" + earlier +
                 "', 'confirmed', 0, 'delivery', 6)");
      tx.execute("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, "
                 "unit_price) VALUES ('o0-1', 'o0', 'q', 1, 100)");
      if (start == Start::credit100) {
        tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, "
                   "method) VALUES ('pay0', 'bad', '" + earlier + "', 200, 'نقدًا')");
      } else if (start == Start::settled) {
        tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, "
                   "method) VALUES ('pay0', 'bad', '" + yesterday + "', 100, 'نقدًا')");
      }
      tx.execute("DELETE FROM ks_crud");
    }));
    state::testing::startMirrorWatches(s);
    const std::size_t payments = start == Start::owes100 ? 0 : 1;
    EXPECT_TRUE(harness.waitUntil([&] {
      return model::catalogProductIndex().contains("under") && !s.storeLocationId().empty() &&
             s.availabilityByProduct->contains("under") &&
             !s.lotsForPlanning({"over", "under"}).empty() &&
             state::testing::mirrorsHold(s, "bad", 1, payments);
    }));
    s.isStoreReady.set(true);
    s.cartSourceByShop.set({{"bad", "van"}});
    s.setDraftFulfillmentMode(model::FulfillmentMode::van);
    s.selectCustomer("bad");
    settle(harness);
  }
  ~Shop() {
    model::setCatalogShops({});
    model::setCatalogProducts({});
  }

  state::AppState& app() { return harness.state(); }

  // Writes, as a sync would, the confirmed delivery order "o1" of one unit of `productId` at its
  // catalogue price `price` with all of it as discount, and waits until the mirror holds it.
  void writeDiscountedOrder(const std::string& productId, const std::string& price) {
    const std::string today = model::dayString(app().now());
    harness.run(harness.store().db()->writeTransaction([&](engine::Transaction& tx) {
      tx.execute("INSERT INTO commerce_orders (id, customer_id, order_date, status, discount, "
                 "fulfillment_mode, number) VALUES ('o1', 'bad', '" + today + "', 'confirmed', " +
                 price + ", 'delivery', 7)");
      tx.execute("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, "
                 "unit_price) VALUES ('o1-1', 'o1', '" + productId + "', 1, " + price + ")");
      tx.execute("DELETE FROM ks_crud");
    }));
    EXPECT_TRUE(harness.waitUntil([&] { return ordersOf("bad") == 2; }));
    settle(harness);
  }

  std::size_t ordersOf(const std::string& shopId) {
    const auto found = app().sessionOrders->find(shopId);
    return found == app().sessionOrders->end() ? 0 : found->second.size();
  }

  // Everything a commit may write: the orders, their items, the payments, the stock and its
  // movements, the saved carts and the upload queue.
  std::vector<std::string> written() {
    std::vector<std::string> all;
    for (const char* sql :
         {"SELECT id || ':' || status || ':' || quote(discount) FROM commerce_orders ORDER BY id",
          "SELECT order_id || ':' || product_id || ':' || quantity || ':' || quote(unit_price) "
          "FROM commerce_order_items ORDER BY order_id, product_id",
          "SELECT id || ':' || quote(amount) || ':' || payment_date FROM commerce_payments "
          "ORDER BY id",
          "SELECT id || ':' || qty FROM commerce_inventory ORDER BY id",
          "SELECT id || ':' || qty_remaining FROM commerce_inventory_lots ORDER BY id",
          "SELECT 'movements:' || count(*) FROM commerce_inventory_movements",
          "SELECT 'consumptions:' || count(*) FROM commerce_inventory_lot_consumptions",
          "SELECT shop_id || ':' || product_id || ':' || qty FROM carts ORDER BY shop_id, "
          "product_id",
          "SELECT 'queued:' || count(*) FROM ks_crud"}) {
      for (std::string& row : harness.texts(sql)) all.push_back(std::move(row));
    }
    return all;
  }

  AppHarness harness;
  AppContext context{harness.statePtr(), nullptr};
};

// The feed of "bad", its settle window held open so that a draft that just landed takes a tap.
struct Feed {
  explicit Feed(Shop& shop) {
    feed.setSettleClock([this] { return now; });
    feed.setShopId(QStringLiteral("bad"));
    feed.setContext(&shop.context);
    settle(shop.harness);
  }
  void tapLater(const std::function<void()>& tap) {
    now += std::chrono::seconds(10);
    tap();
  }
  std::chrono::steady_clock::time_point now{};
  ActivityFeedModel feed;
};

// The id of the draft the cart's draft button placed, once it is in the mirror.
std::string landedDraft(Shop& shop) {
  EXPECT_TRUE(shop.harness.waitUntil([&] { return shop.ordersOf("bad") == 2; }));
  settle(shop.harness);
  for (const model::Order& order : shop.app().sessionOrders->at("bad")) {
    if (order.status == model::OrderStatus::pending) return order.id;
  }
  ADD_FAILURE() << "no draft landed";
  return {};
}

// Puts one unit of `productId` into the customer's cart through the pane; the cart is saved.
void fillCart(Shop& shop, const std::string& productId) {
  CartPaneModel pane;
  pane.setContext(&shop.context);
  pane.setQty(QString::fromStdString(productId), 1);
  const std::string saved = "bad:" + productId + ":1";
  ASSERT_TRUE(shop.harness.waitUntil([&] {
    settle(shop.harness);
    return shop.harness.texts("SELECT shop_id || ':' || product_id || ':' || qty FROM carts") ==
           std::vector<std::string>{saved};
  }));
}

// Commits the customer's cart through the pane (the confirm, or the draft), dated `day` when
// one is given.
void commitCart(Shop& shop, bool draft, const std::string& day = {}) {
  CartPaneModel pane;
  pane.setContext(&shop.context);
  if (!day.empty()) pane.setOrderDate(QString::fromStdString(day));
  settle(shop.harness);
  if (draft) {
    pane.commitDraft();
  } else {
    pane.commitOrder();
  }
  ASSERT_TRUE(shop.harness.waitUntil([&] { return !pane.committing(); }));
  settle(shop.harness);
}

// One commit, at the figure that passes the bound and at the one a hundred short of it.
struct Case {
  const char* name;
  Start start;
  // Readies what the commit needs (a draft, an order to edit), which may write: the rows are
  // compared from after it.
  std::function<void(Shop&, const std::string& product, const std::string& amount)> prepare;
  // The rep's commit, given the product ("over" or "under") and the amount (kOver or kUnder).
  std::function<void(Shop&, const std::string& product, const std::string& amount)> commit;
  // The balance once the commit a hundred short of the bound has landed.
  double landedBalance = kReadable;
  // Rows the landed commit leaves: orders and payments of "bad".
  std::size_t landedOrders = 2;
  std::size_t landedPayments = 0;
};

const std::vector<Case>& cases() {
  const auto nothing = [](Shop&, const std::string&, const std::string&) {};
  static const std::vector<Case> all{
      {.name = "an order confirmed from the cart",
       .start = Start::owes100,
       .prepare = [](Shop& shop, const std::string& product,
                     const std::string&) { fillCart(shop, product); },
       .commit = [](Shop& shop, const std::string&,
                    const std::string&) { commitCart(shop, /*draft=*/false); }},
      {.name = "a van draft confirmed from the feed",
       .start = Start::owes100,
       .prepare =
           [](Shop& shop, const std::string& product, const std::string&) {
             fillCart(shop, product);
             commitCart(shop, /*draft=*/true);
           },
       .commit =
           [](Shop& shop, const std::string&, const std::string&) {
             const std::string draft = landedDraft(shop);
             Feed feed(shop);
             feed.tapLater([&] { feed.feed.confirmDraft(QString::fromStdString(draft)); });
           }},
      {.name = "a delivery draft delivered from the feed",
       .start = Start::owes100,
       .prepare =
           [](Shop& shop, const std::string& product, const std::string&) {
             shop.app().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
             fillCart(shop, product);
             commitCart(shop, /*draft=*/true);
           },
       .commit =
           [](Shop& shop, const std::string&, const std::string&) {
             const std::string draft = landedDraft(shop);
             Feed feed(shop);
             feed.tapLater([&] { feed.feed.deliver(QString::fromStdString(draft)); });
           }},
      {.name = "an order's discount taken off in the order editor",
       .start = Start::owes100,
       .prepare = [](Shop& shop, const std::string& product,
                     const std::string& amount) { shop.writeDiscountedOrder(product, amount); },
       .commit =
           [](Shop& shop, const std::string&, const std::string&) {
             EditOrderScreenModel editor;
             editor.setContext(&shop.context);
             editor.setShopId(QStringLiteral("bad"));
             editor.setOrderId(QStringLiteral("o1"));
             ASSERT_TRUE(shop.harness.waitUntil([&] {
               settle(shop.harness);
               return editor.editCart() && editor.editCart()->isReady();
             }));
             CartPaneModel pane;
             pane.setContext(&shop.context);
             pane.setBackend(editor.backend());
             pane.cancelDiscount();
             settle(shop.harness);
             pane.commitOrder();
             ASSERT_TRUE(shop.harness.waitUntil([&] { return !pane.committing(); }));
             settle(shop.harness);
           }},
      {.name = "a payment from the modal to a customer in credit",
       .start = Start::credit100,
       .prepare = nothing,
       .commit =
           [](Shop& shop, const std::string&, const std::string& amount) {
             PaymentModalModel modal;
             modal.setContext(&shop.context);
             modal.setShopName(q("بقالة الأمل"));
             modal.selectMethod(q(customers_texts::kMethodTransfer));
             modal.editAmount(QString::fromStdString(amount));
             ASSERT_TRUE(modal.confirmEnabled());
             modal.save();
             ASSERT_TRUE(shop.harness.waitUntil([&] { return !modal.saving(); }));
             settle(shop.harness);
           },
       .landedBalance = -kReadable,
       .landedOrders = 1,
       .landedPayments = 2},
      {.name = "a negative payment recorded",
       .start = Start::owes100,
       .prepare = nothing,
       .commit =
           [](Shop& shop, const std::string&, const std::string& amount) {
             shop.harness.run(shop.app().recordPayment("pay1", "bad", -std::stod(amount),
                                                       "نقدًا", "", std::nullopt, std::nullopt));
             settle(shop.harness);
           },
       .landedOrders = 1,
       .landedPayments = 1},
      {.name = "a payment edited to a negative amount",
       .start = Start::credit100,
       .prepare = nothing,
       .commit =
           [](Shop& shop, const std::string&, const std::string& amount) {
             const model::Payment paid = shop.app().sessionPayments->at("bad").front();
             shop.harness.run(shop.app().editPayment(paid.id, -std::stod(amount),
                                                     paid.method, paid.note, paid.date,
                                                     paid.orderId));
             settle(shop.harness);
           },
       .landedOrders = 1,
       .landedPayments = 1},
  };
  return all;
}

TEST(BalanceBoundAtCommit, AWritePastTheBoundIsRefusedWhereItIsCommittedAndNothingIsWritten) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Shop shop(c.start);
    c.prepare(shop, "over", kOver);
    const double before = shop.app().balance("bad").value_or(-1);
    ASSERT_TRUE(shop.app().balance("bad").has_value());
    shop.harness.exec("DELETE FROM ks_crud");
    const std::vector<std::string> rows = shop.written();
    shop.harness.state().toasts.set({});

    c.commit(shop, "over", kOver);
    EXPECT_TRUE(shop.harness.waitUntil([&] {
      settle(shop.harness);
      return toastShown(shop.harness, state::kToastAmountTooLarge);
    }));
    EXPECT_EQ(shop.written(), rows);
    // The customer's balance reads as it did.
    EXPECT_EQ(shop.app().balance("bad"), before);
  }
}

TEST(BalanceBoundAtCommit, TheSameWriteAHundredShortLandsAndTheBalanceReadsOnEveryScreen) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Shop shop(c.start);
    c.prepare(shop, "under", kUnder);
    const std::vector<std::string> rows = shop.written();
    shop.harness.state().toasts.set({});

    c.commit(shop, "under", kUnder);
    ASSERT_TRUE(shop.harness.waitUntil([&] {
      settle(shop.harness);
      const auto balance = shop.app().balance("bad");
      return balance && *balance == c.landedBalance;
    })) << shop.app().balance("bad").value_or(0);
    EXPECT_FALSE(toastShown(shop.harness, state::kToastAmountTooLarge));
    EXPECT_NE(shop.written(), rows);
    EXPECT_EQ(shop.ordersOf("bad"), c.landedOrders);
    const auto payments = shop.app().sessionPayments->find("bad");
    EXPECT_EQ(payments == shop.app().sessionPayments->end() ? 0 : payments->second.size(),
              c.landedPayments);

    CustomerHubModel hub;
    hub.setContext(&shop.context);
    ShellHeaderModel header;
    header.setContext(&shop.context);
    CartPaneModel pane;
    pane.setContext(&shop.context);
    ClientPickerModel picker;
    picker.setContext(&shop.context);
    settle(shop.harness);
    EXPECT_FALSE(hub.balanceRefused());
    EXPECT_EQ(hub.balance(), c.landedBalance);
    EXPECT_FALSE(header.balanceRefused());
    EXPECT_EQ(header.ledgerBalance(), c.landedBalance);
    EXPECT_FALSE(pane.bannerRefused());
    bool listed = false;
    for (const ClientPickerRows::Row& row :
         static_cast<ClientPickerRows*>(picker.rows())->rows()) {
      if (row.shopId != QStringLiteral("bad")) continue;
      listed = true;
      EXPECT_FALSE(row.refused);
      EXPECT_NE(row.balanceText, q(customers_texts::kBalanceRefused));
    }
    EXPECT_TRUE(listed);
  }
}

// The screens refuse a balance when any running balance of the customer's statement passes the
// bound, not only the last one. A customer who owed 100 two days ago and paid it yesterday, and
// an order of kOver: dated today, every balance reads (100, 0, then kOver) and it lands; dated
// three days ago, the balance after the old order of 100 is past the bound though the last one
// is not, and it is refused.
TEST(BalanceBoundAtCommit, AnOrderDatedBackIsRefusedWhenABalanceOfTheStatementWouldPassTheBound) {
  Shop shop(Start::settled);
  ASSERT_EQ(shop.app().balance("bad"), 0.0);
  fillCart(shop, "over");
  const std::vector<std::string> rows = shop.written();
  const std::string today = model::dayString(shop.app().now());
  commitCart(shop, /*draft=*/false, model::addDaysToDayString(today, -3, "UTC"));
  EXPECT_TRUE(shop.harness.waitUntil([&] {
    settle(shop.harness);
    return toastShown(shop.harness, state::kToastAmountTooLarge);
  }));
  EXPECT_EQ(shop.written(), rows);
  EXPECT_EQ(shop.app().balance("bad"), 0.0);

  shop.harness.state().toasts.set({});
  commitCart(shop, /*draft=*/false, today);
  EXPECT_TRUE(shop.harness.waitUntil([&] {
    settle(shop.harness);
    return shop.app().balance("bad") == std::stod(kOver);
  }));
  EXPECT_FALSE(toastShown(shop.harness, state::kToastAmountTooLarge));
}

}  // namespace
}  // namespace dz::ui::balance_bound_at_commit
