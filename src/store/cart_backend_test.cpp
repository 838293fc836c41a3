/*
 * Checks how EditCart, the cart of an order already placed, answers through the CartBackend
 * interface. Each test builds the edit from placedOrder() and customer() over a fake host whose
 * executor comes from a TestMainExecutor, then asks its questions through a base-class reference,
 * as a screen would. Awaited operations are driven to their end with main.run().
 */
#include "store/cart_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/async/test_main_executor.h"
#include "store/edit_cart.h"
#include "store/testing/fake_edit_cart_host.h"

namespace dz::store {
namespace {

// The items are built to show what the cart does with them: p-2 stands before p-1, so sorting is
// visible, and p-3 has quantity 0, so it must not become a line.
model::Order placedOrder(std::string number) {
  model::Order order;
  order.id = "order-7";
  order.number = std::move(number);
  order.customerId = "shop-2";
  order.fulfillmentMode = model::FulfillmentMode::delivery;
  order.items = {{"p-2", 4, 3.0, ""}, {"p-1", 1, 2.0, ""}, {"p-3", 0, 1.0, ""}};
  return order;
}

model::Shop customer() {
  model::Shop shop;
  shop.id = "shop-2";
  shop.name = "ماركت الأمل";
  return shop;
}

TEST(CartBackend, EditTitleNamesTheOrderNumberWhenThereIsOne) {
  const struct {
    std::string number;
    std::string title;
  } cases[] = {
      {"", "تعديل الطلب"},  // no trailing blank
      {"INV-0007", "تعديل الطلب INV-0007"},
      {"ف-12", "تعديل الطلب ف-12"},
  };
  for (const auto& c : cases) {
    engine::TestMainExecutor main;
    auto host = std::make_shared<FakeEditCartHost>(main.executor());
    EditCart edit(host, placedOrder(c.number), customer());
    // A const reference is enough here, since title() must not change the cart.
    const CartBackend& cart = edit;
    EXPECT_EQ(cart.title(), c.title) << c.number;
  }
}

// The screens ask every cart the same questions; an edit answers those about a new order as an
// order that is already placed.
TEST(CartBackend, EditAnswersTheNewOrderQuestionsAsAPlacedOrder) {
  engine::TestMainExecutor main;
  auto host = std::make_shared<FakeEditCartHost>(main.executor());
  EditCart edit(host, placedOrder("INV-0007"), customer());
  CartBackend& cart = edit;

  EXPECT_EQ(cart.customerId(), "shop-2");
  // The balance is a present 0, not nullopt, which would mean that the figure was refused.
  EXPECT_EQ(cart.balance(), 0);
  EXPECT_FALSE(cart.isNewOrder());
  // The setter is called first to show that it has no effect: the date read back stays empty.
  cart.setOrderDate("2024-05-01");
  EXPECT_EQ(cart.orderDate(), "");
  cart.setFulfillmentMode(model::FulfillmentMode::delivery);
  // The order was placed for delivery and delivery has just been set again, yet the answer is van:
  // neither the order's own mode nor the setter reaches this getter.
  EXPECT_EQ(cart.fulfillmentMode(), model::FulfillmentMode::van);
  EXPECT_FALSE(main.run(cart.saveDraft()));
  EXPECT_TRUE(host->edits.empty()) << "a draft save writes nothing";
}

TEST(CartBackend, EditListsItsLinesByProductId) {
  engine::TestMainExecutor main;
  auto host = std::make_shared<FakeEditCartHost>(main.executor());
  EditCart edit(host, placedOrder(""), customer());
  CartBackend& cart = edit;

  // The order's empty item is no line; lines come sorted, not in item order.
  EXPECT_EQ(cart.lines(), (std::vector<CartLine>{{"p-1", 1}, {"p-2", 4}}));
  // p-0 sorts before the lines already there, so a new line is put in its place by id and not
  // added at the end.
  cart.setQty("p-0", 2);
  EXPECT_EQ(cart.lines(), (std::vector<CartLine>{{"p-0", 2}, {"p-1", 1}, {"p-2", 4}}));
  // A product the cart does not hold gives neutral answers and no error.
  EXPECT_EQ(cart.qty("p-9"), 0);
  EXPECT_EQ(cart.lineNote("p-9"), "");
  EXPECT_EQ(cart.priceOverride("p-9"), std::nullopt);
}

}  // namespace
}  // namespace dz::store
