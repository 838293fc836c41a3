// The edit cart's host over a real app state and store file: an EditCart made over it loads the
// order's earlier sale sources, judges shortages on the state's inventory mirror and saves
// through the state's order edit; once the state is gone the host answers without touching it.
#include "state/app_state_edit_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>

#include <boost/asio/co_spawn.hpp>

#include "state/order_texts.h"
#include "state/testing/order_test_support.h"
#include "store/edit_cart.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using Sources = std::map<std::string, std::string>;

class AppStateEditHostTest : public test::ShopFixture {
 protected:
  // A confirmed van order: 3 of p and 1 of q, whose confirmation took its stock from the van.
  AppStateEditHostTest() {
    place("o", "pending", "van");
    state().confirmPendingOrder(order("o"), "shop");
    EXPECT_TRUE(toastShown(kToastOrderConfirmed));
    app.advance(3s);  // the toast goes
  }

  std::shared_ptr<store::EditCart> open(const std::shared_ptr<store::EditCartHost>& host) {
    model::Shop shop;
    shop.id = "shop";
    shop.name = "بقالة النور";
    return std::make_shared<store::EditCart>(host, order("o"), shop);
  }

  std::string items() {
    return text("SELECT group_concat(product_id || ':' || quantity || ':' || unit_price, ' ') "
                "FROM (SELECT * FROM commerce_order_items WHERE order_id = 'o' "
                "ORDER BY product_id)");
  }
};

TEST_F(AppStateEditHostTest, AnEditOverTheStateUsesItsSourcesItsStockAndItsOrderEdit) {
  auto host = std::make_shared<AppStateEditHost>(app.statePtr());
  auto cart = open(host);
  EXPECT_FALSE(cart->isReady());
  ASSERT_TRUE(app.waitUntil([&] { return cart->isReady(); }));
  EXPECT_EQ(cart->priorSource(), (Sources{{"p", "van"}, {"q", "van"}}));

  // 7 of p left at the van, and the order's own 3 come back with the edit: 10 fit, 11 do not.
  state().inventoryCache.set({{"inv-p", "p", "van", 7}, {"inv-p2", "p", "wh", 50}});
  cart->setQty("p", 10);
  EXPECT_FALSE(cart->hasStockShortage());
  cart->setQty("p", 11);
  EXPECT_TRUE(cart->hasStockShortage());
  // The mirror is read on every call: new stock at the van ends the shortage.
  state().inventoryCache.set({{"inv-p", "p", "van", 8}});
  EXPECT_FALSE(cart->hasStockShortage());

  // Below the minimum price of p (9): refused with the state's toast, nothing written.
  cart->setQty("p", 4);
  cart->setPriceOverride("p", 8.5);
  EXPECT_FALSE(app.run(cart->confirm()));
  EXPECT_TRUE(toastShown(kToastBelowMinimumPrice));
  EXPECT_EQ(items(), "p:3:10.0 q:1:5.0");
  app.advance(3s);

  cart->setPriceOverride("p", 9.5);
  EXPECT_TRUE(app.run(cart->confirm()));
  EXPECT_TRUE(toastShown(kToastOrderEdited));
  EXPECT_EQ(items(), "p:4:9.5 q:1:5.0");
}

TEST_F(AppStateEditHostTest, OnceTheStateIsGoneItAnswersWithoutTouchingIt) {
  auto host = std::make_shared<AppStateEditHost>(app.statePtr());
  state().inventoryCache.set({{"inv-p", "p", "van", 7}});
  ASSERT_EQ(host->inventoryCache().size(), 1u);
  const model::Order stored = order("o");

  // A screen opened the edit and went before the sources came; the state goes too.
  auto orphan = open(host);
  orphan.reset();
  app.releaseState();

  EXPECT_TRUE(host->inventoryCache().empty());
  EXPECT_TRUE(app.run(host->orderSaleSources("o")).empty());
  EXPECT_FALSE(app.run(host->editOrder(stored, "shop", {{"p", 1, 10.0, ""}}, "", false, 0)));
  EXPECT_EQ(items(), "p:3:10.0 q:1:5.0");

  // A cart made afterwards loads (no sources) and refuses to save, writing nothing.
  auto late = open(host);
  app.poll();
  EXPECT_TRUE(late->isReady());
  EXPECT_TRUE(late->priorSource().empty());
  late->setQty("p", 2);
  EXPECT_FALSE(app.run(late->confirm()));
  EXPECT_EQ(items(), "p:3:10.0 q:1:5.0");
}

TEST_F(AppStateEditHostTest, ASaveRunsToItsEndWhenTheScreenLetsGoOfTheCart) {
  auto host = std::make_shared<AppStateEditHost>(app.statePtr());
  auto cart = open(host);
  ASSERT_TRUE(app.waitUntil([&] { return cart->isReady(); }));
  cart->setQty("q", 2);

  // The save starts; its screen lets go of the cart at once, as a closing screen does.
  bool done = false;
  bool saved = false;
  boost::asio::co_spawn(
      app.main().executor(),
      [](std::shared_ptr<store::EditCart> cart) -> boost::asio::awaitable<bool> {
        co_return co_await cart->confirm();
      }(std::exchange(cart, nullptr)),
      [&](std::exception_ptr error, bool result) {
        done = !error;
        saved = result;
      });
  host.reset();
  ASSERT_TRUE(app.waitUntil([&] { return done; }));
  EXPECT_TRUE(saved);
  EXPECT_EQ(items(), "p:3:10.0 q:2:5.0");
}

}  // namespace
}  // namespace dz::state
