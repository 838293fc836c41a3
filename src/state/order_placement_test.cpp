/*
 * Exercises preparePlacement and effectiveOrderDate with fixed inputs. The fixture supplies a
 * placement that is accepted as it stands, and each test changes a few fields and checks the
 * refusal toast or the order, plans and receipt that come back. Many tests are tables whose cases
 * start from fresh inputs, but the inputs refer to the fixture's catalogue, tenant and source map,
 * so changes to those reach inputs already built. The date tests stand apart from the fixture and
 * pass in the instant, so the clock of the machine plays no part.
 */
#include "state/order_placement.h"

#include <cmath>
#include <functional>
#include <limits>

#include <date/tz.h>
#include <gtest/gtest.h>

#include "model/receipt_texts.h"
#include "state/order_texts.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using namespace date::literals;

// A catalogue entry with a readable price; without the last argument it has no minimum, so the
// minimum check is skipped for it.
store::SyncedProduct pricedProduct(std::string id, std::string name, double price,
                             std::optional<double> minPrice = std::nullopt) {
  store::SyncedProduct p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.pack = "كرتون";
  p.price = price;
  p.minPrice = minPrice;
  return p;
}

// Owns what the inputs borrow, so the inputs must not outlive the fixture. GoogleTest builds a new
// fixture for each test, so changes to its members carry over between the cases of one test but
// not between tests.
class PlaceOrderStatePrepare : public ::testing::Test {
 protected:
  // Returns inputs that pass every check. products is a span and tenant a pointer into the
  // fixture, and the callbacks capture this, so a test may edit those members before or after this
  // call. Resizing the products vector afterwards would leave the span dangling.
  PlacementInputs inputs() {
    PlacementInputs in;
    in.status = model::OrderStatus::confirmed;
    in.storeReady = true;
    in.customerId = "shop-1";
    // Listed with b-rice first on purpose: the cart is ordered by product id, so a-oil is expected
    // as the first line everywhere.
    in.cart = {{"b-rice", 2}, {"a-oil", 3}};
    in.products = products;
    in.orderDate = "2025-03-10";
    in.createdBy = "rep-1";
    in.repName = "سامي";
    in.shopName = "بقالة النور";
    in.tenant = &tenant;
    // A product missing from sources gets store-1, while an entry holding the empty text is
    // returned as it is and means that the line has no source.
    in.lineSource = [this](const std::string& productId) {
      const auto found = sources.find(productId);
      return found == sources.end() ? std::string("store-1") : found->second;
    };
    // Records each call before answering, so a test can tell that no plan was asked for, and
    // echoes the arguments so that a mix-up between them would show in the plan.
    in.planLineSale = [this](const std::string& productId, const std::string& location,
                             std::int64_t qty, const std::string& orderId) {
      planned.push_back(productId);
      store::SaleLinePlan plan;
      plan.productId = productId;
      plan.locationId = location;
      plan.qty = qty;
      plan.orderId = orderId;
      return plan;
    };
    // A fixed id in place of the generated one lets the tests compare it on the order and on its
    // plans.
    in.makeOrderId = [] { return std::string("order-1"); };
    return in;
  }

  std::vector<store::SyncedProduct> products{
      pricedProduct("a-oil", "زيت", 15, 12),
      pricedProduct("b-rice", "أرز", 10),
      pricedProduct("a-oil", "زيت قديم", 99),  // a later duplicate never counts
  };
  model::TenantSettings tenant;
  std::map<std::string, std::string> sources;
  std::vector<std::string> planned;
};

// A case stacks the fault under test with faults that are checked later, so the toast proves which
// check ran first. For example, a missing customer must win over an unknown product, a low price
// and a missing source.
TEST_F(PlaceOrderStatePrepare, RefusalsComeInOrderAndTheFirstWins) {
  using Edit = std::function<void(PlacementInputs&)>;
  const Edit notReady = [](PlacementInputs& in) { in.storeReady = false; };
  // Neither 0 nor -1 counts as a line, so this cart has entries and is still treated as empty.
  const Edit emptyCart = [](PlacementInputs& in) { in.cart = {{"a-oil", 0}, {"b-rice", -1}}; };
  const Edit noCustomer = [](PlacementInputs& in) { in.customerId.clear(); };
  const Edit unknownProduct = [](PlacementInputs& in) { in.cart["zz-gone"] = 1; };
  const Edit belowMinimum = [](PlacementInputs& in) { in.priceOverrides["a-oil"] = 11.99; };
  // A NaN compares false with any minimum, so the minimum check could not catch it; the money
  // check before it has to.
  const Edit nanPrice = [](PlacementInputs& in) {
    in.priceOverrides["b-rice"] = std::numeric_limits<double>::quiet_NaN();
  };
  const Edit infinitePrice = [](PlacementInputs& in) {
    in.priceOverrides["b-rice"] = std::numeric_limits<double>::infinity();
  };
  // This edit changes the fixture's map and not the inputs it is given. It still takes effect,
  // because lineSource looks the product up at the time of the call.
  const Edit noSource = [this](PlacementInputs&) { sources["b-rice"] = ""; };

  struct Case {
    const char* name;
    std::vector<Edit> edits;
    // No toast stands for a silent refusal; every case here is a refusal.
    std::optional<std::string> toast;
  };
  const Case cases[] = {
      {"store not ready, silent, before everything", {notReady, emptyCart, noCustomer}, {}},
      {"no line above 0, silent, before the customer", {emptyCart, noCustomer}, {}},
      {"no customer", {noCustomer, unknownProduct, belowMinimum, noSource},
       kToastChooseCustomerFirst},
      {"product left the catalogue", {unknownProduct, belowMinimum, noSource},
       kToastProductsMissing},
      {"override below the minimum", {belowMinimum, noSource}, kToastBelowMinimumPrice},
      {"a NaN price", {nanPrice}, kToastAmountTooLarge},
      {"an infinite price", {infinitePrice}, kToastAmountTooLarge},
      {"no stock source", {noSource}, kToastChooseStockSource},
  };
  for (const Case& c : cases) {
    // Undoes the source edit of an earlier case, which would otherwise persist in the fixture.
    sources.clear();
    PlacementInputs in = inputs();
    for (const Edit& edit : c.edits) edit(in);
    const PlacementDecision decision = preparePlacement(in);
    EXPECT_FALSE(decision.order.has_value()) << c.name;
    EXPECT_EQ(decision.refusalToast, c.toast) << c.name;
  }
}

// What no sum of money holds is refused before anything is written, with its own reason: an
// unreadable catalogue price, a line or a cart past 2^62 millionths, a discount past it. Just
// under the bound is placed.
TEST_F(PlaceOrderStatePrepare, AmountsPastWhatASumHoldsAreRefused) {
  // 2^62 millionths is 4611686018427.387904. The first value lies about 0.008 below it; the second
  // equals it as nearly as a double can, since doubles of this size are about 0.001 apart.
  const double underBound = 4611686018427.38;
  const double atBound = 4611686018427.388;
  struct Case {
    const char* name;
    std::function<void(PlacementInputs&, std::vector<store::SyncedProduct>&)> edit;
    std::optional<std::string> toast;  // nullopt: placed
  };
  const Case cases[] = {
      {"a typed price just under the bound",
       [&](auto& in, auto&) {
         // One unit makes the line amount equal to the price; the fixture's two units would double
         // it to about 9.2e12, past the bound.
         in.cart = {{"b-rice", 1}};
         in.priceOverrides["b-rice"] = underBound;
       },
       std::nullopt},
      {"a typed price at the bound",
       [&](auto& in, auto&) { in.priceOverrides["b-rice"] = atBound; }, kToastAmountTooLarge},
      {"a typed price of 5e12", [](auto& in, auto&) { in.priceOverrides["b-rice"] = 5e12; },
       kToastAmountTooLarge},
      {"4,700 units at 999,999,999.99",
       [](auto& in, auto&) {
         // 4,700 times 999,999,999.99 is just under 4.7e12, past the bound of about 4.61e12,
         // although the price alone is far below it.
         in.cart["b-rice"] = 4700;
         in.priceOverrides["b-rice"] = 999999999.99;
       },
       kToastAmountTooLarge},
      {"two lines each under the bound, past it together",
       [&](auto& in, auto&) {
         // 4e12 and 1e12 each pass the line check; their sum of 5e12 is caught only once the
         // totals are known.
         in.priceOverrides["b-rice"] = 4e12;
         in.cart = {{"b-rice", 1}, {"a-oil", 1}};
         in.priceOverrides["a-oil"] = 1e12;
       },
       kToastAmountTooLarge},
      {"a synced catalogue price of 1e300",
       [](auto&, auto& catalogue) { catalogue[1].price = 1e300; }, kToastAmountTooLarge},
      {"a catalogue price the store could not read",
       [](auto&, auto& catalogue) { catalogue[1].unreadable = true; }, kToastPriceUnreadable},
      {"a discount at the bound", [&](auto& in, auto&) { in.requestedDiscount = atBound; },
       kToastAmountTooLarge},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy, so a spoiled price does not reach the next one.
    std::vector<store::SyncedProduct> catalogue = products;
    PlacementInputs in = inputs();
    c.edit(in, catalogue);
    // inputs() pointed the span at the fixture's products; it has to be moved to the edited copy,
    // which lives until the end of this round.
    in.products = catalogue;
    const PlacementDecision decision = preparePlacement(in);
    EXPECT_EQ(decision.order.has_value(), !c.toast.has_value()) << c.name;
    EXPECT_EQ(decision.refusalToast, c.toast) << c.name;
  }
}

// The cases concern a-oil, whose minimum is 12. The check applies to the price charged, so a low
// catalogue price is refused just like a low override.
TEST_F(PlaceOrderStatePrepare, MinimumPriceBoundaries) {
  struct Case {
    std::optional<double> override;
    double catalogue;
    bool accepted;
  };
  const Case cases[] = {
      {12, 15, true},             // equal to the minimum passes
      {11.99, 15, false},         // a cent below is refused
      {std::nullopt, 11, false},  // a catalogue price below the minimum, no override
      {std::nullopt, 12, true},
  };
  for (const Case& c : cases) {
    // Changes the list price in place; the element count stays the same and inputs() is called
    // afterwards, so the span sees the new price.
    products[0].price = c.catalogue;
    PlacementInputs in = inputs();
    if (c.override) in.priceOverrides["a-oil"] = *c.override;
    EXPECT_EQ(preparePlacement(in).order.has_value(), c.accepted)
        << c.override.value_or(-1) << " / " << c.catalogue;
  }
  // A product without a minimum takes any finite price.
  PlacementInputs in = inputs();
  // a-oil keeps the list price of 12 from the last case, which meets its minimum, so the outcome
  // depends on b-rice alone.
  in.priceOverrides["b-rice"] = 0.01;
  EXPECT_TRUE(preparePlacement(in).order.has_value());
}

TEST_F(PlaceOrderStatePrepare, ConfirmedVanOrderCarriesItemsSourcesAndPlans) {
  sources["b-rice"] = "van-7";
  PlacementInputs in = inputs();
  // 600 and 2100 single-byte characters exceed the limits of 500 and 2000 bytes, and the cut falls
  // exactly on the limit because no character spans several bytes.
  in.lineNotes = {{"a-oil", std::string(600, 'x')}};
  in.orderNote = std::string(2100, 'n');
  // 13 lies between the minimum of 12 and the list price of 15, so the override is accepted and
  // can be told apart from both.
  in.priceOverrides = {{"a-oil", 13}};
  const PlacementDecision decision = preparePlacement(in);
  ASSERT_TRUE(decision.order);
  const store::NewOrder& order = decision.order->order;
  EXPECT_EQ(order.orderId, "order-1");
  EXPECT_EQ(order.customerId, "shop-1");
  EXPECT_EQ(order.orderDate, "2025-03-10");
  EXPECT_EQ(order.status, "confirmed");
  EXPECT_EQ(order.fulfillmentMode, "van");
  EXPECT_FALSE(order.paid);
  EXPECT_EQ(order.createdBy, "rep-1");
  EXPECT_EQ(order.note.size(), 2000u);
  ASSERT_EQ(order.items.size(), 2u);
  EXPECT_EQ(order.items[0].productId, "a-oil");
  EXPECT_EQ(order.items[0].qty, 3);
  EXPECT_EQ(order.items[0].unitPrice, 13);
  EXPECT_EQ(order.items[0].note.size(), 500u);
  EXPECT_EQ(order.items[1].productId, "b-rice");
  EXPECT_EQ(order.items[1].unitPrice, 10);
  EXPECT_EQ(order.items[1].note, "");
  EXPECT_EQ(order.lineSources,
            (store::ProductLocations{{"a-oil", "store-1"}, {"b-rice", "van-7"}}));
  // A confirmed van order consumes stock, so it has one plan per line; the second belongs to
  // b-rice and must carry that line's own source.
  ASSERT_EQ(order.salePlans.size(), 2u);
  EXPECT_EQ(order.salePlans[1].locationId, "van-7");
  EXPECT_EQ(order.salePlans[1].qty, 2);
  EXPECT_EQ(order.salePlans[1].orderId, "order-1");
  // Selling at 13 instead of 15 is a discount on the line and must not appear in the order's
  // discount.
  EXPECT_DOUBLE_EQ(order.discount, 0);
}

// Covers the three other combinations of these statuses and modes. A source is still required for
// each line, because that check does not depend on whether stock is consumed.
TEST_F(PlaceOrderStatePrepare, DraftsAndDeliveryOrdersGetSourcesButNoPlan) {
  for (const auto& [status, mode] :
       {std::pair{model::OrderStatus::pending, model::FulfillmentMode::van},
        std::pair{model::OrderStatus::pending, model::FulfillmentMode::delivery},
        std::pair{model::OrderStatus::confirmed, model::FulfillmentMode::delivery}}) {
    PlacementInputs in = inputs();
    in.status = status;
    in.fulfillmentMode = mode;
    const PlacementDecision decision = preparePlacement(in);
    ASSERT_TRUE(decision.order);
    EXPECT_TRUE(decision.order->order.salePlans.empty());
    EXPECT_EQ(decision.order->order.lineSources.size(), 2u);
    EXPECT_EQ(decision.order->order.status, model::toString(status));
    EXPECT_EQ(decision.order->order.fulfillmentMode, model::toString(mode));
  }
  // The record spans all three rounds: the planner was never called, which is more than its plans
  // being left out of the order.
  EXPECT_TRUE(planned.empty());
}

TEST_F(PlaceOrderStatePrepare, ReceiptFollowsTheTotalsAndTheTenant) {
  tenant.workspaceName = "النور";
  tenant.currency = "EGP";
  // The lines come to 100 after their own discounts, and 100 less 7.3 is 92.7. In steps of 0.5
  // that becomes 92.5, and the remainder of 0.2 is added to the discount, giving 7.5.
  tenant.roundingIncrement = 0.5;
  tenant.roundingMode = " Nearest ";
  // These three are set so that the expectations below can show that the receipt does not take
  // them from the tenant.
  tenant.receiptFooter = "footer of the tenant";
  tenant.taxNumber = "123";
  tenant.businessAddress = "Gaza";
  const std::string logo("\x01\x02\x03", 3);
  PlacementInputs in = inputs();
  // The missing zeros are deliberate: the receipt's date must come out in the padded form.
  in.orderDate = "2025-3-7";
  in.cart = {{"b-rice", 10}, {"a-oil", 1}};
  // One price below its list price of 10 and one above its list price of 15, since the receipt
  // shows the two cases differently.
  in.priceOverrides = {{"b-rice", 8}, {"a-oil", 20}};
  in.requestedDiscount = 7.3;
  // A view into the local string, which therefore has to outlive each call made with these inputs.
  in.logoBytes = logo;
  const PlacementDecision decision = preparePlacement(in);
  ASSERT_TRUE(decision.order);
  const ReceiptSnapshot& receipt = decision.order->receipt;
  EXPECT_EQ(receipt.workspaceName, "النور");
  EXPECT_EQ(receipt.shopName, "بقالة النور");
  EXPECT_EQ(receipt.repName, "سامي");
  EXPECT_EQ(receipt.dateText, "2025-03-07");
  EXPECT_EQ(receipt.currency, "EGP");
  ASSERT_EQ(receipt.lines.size(), 2u);
  EXPECT_EQ(receipt.lines[0].name, "زيت");  // product id order, not the catalogue's
  EXPECT_EQ(receipt.lines[0].unitPrice, 20);  // above the list price: shown as charged
  EXPECT_EQ(receipt.lines[0].lineTotal, 20);
  EXPECT_EQ(receipt.lines[0].discount, 0);
  EXPECT_EQ(receipt.lines[1].name, "أرز");
  EXPECT_EQ(receipt.lines[1].unitPrice, 10);  // below: the list price and a line discount
  EXPECT_EQ(receipt.lines[1].lineTotal, 100);
  EXPECT_EQ(receipt.lines[1].discount, 20);
  EXPECT_NE(receipt.lines[0].id, receipt.lines[1].id);
  // gross 120, line discounts 20, net 100, discount 7.3 → 7.5, total 92.5
  EXPECT_DOUBLE_EQ(receipt.subtotal, 120);
  // The receipt shows one combined discount, 20 from the lines plus 7.5 on the order, while the
  // stored order holds only the 7.5.
  EXPECT_DOUBLE_EQ(receipt.discount, 27.5);
  EXPECT_DOUBLE_EQ(receipt.total, 92.5);
  EXPECT_DOUBLE_EQ(decision.order->order.discount, 7.5);
  EXPECT_EQ(receipt.footer, model::kDefaultReceiptFooter);
  EXPECT_EQ(receipt.orderNumber, std::nullopt);
  EXPECT_EQ(receipt.taxNumber, std::nullopt);
  EXPECT_EQ(receipt.businessAddress, std::nullopt);
  EXPECT_EQ(receipt.logoBytes, logo);

  // The inputs hold a pointer to the tenant, so the same inputs see these switches without being
  // rebuilt.
  tenant.showReceiptName = false;
  tenant.showReceiptLogo = false;
  const PlacementDecision hidden = preparePlacement(in);
  EXPECT_EQ(hidden.order->receipt.workspaceName, "");
  EXPECT_EQ(hidden.order->receipt.logoBytes, std::nullopt);
  tenant.showReceiptLogo = true;
  // With the logo switched on again but no bytes given, the receipt must have no logo at all, not
  // an empty one.
  in.logoBytes = {};
  EXPECT_EQ(preparePlacement(in).order->receipt.logoBytes, std::nullopt);
}

// Converts a wall-clock time in the given zone to an instant, independent of the machine's own
// zone. to_sys throws for a local time that a clock change skips or repeats, so such times cannot
// be used here.
model::Instant wallClock(const char* zone, date::year_month_day day, std::chrono::minutes time) {
  return date::locate_zone(zone)->to_sys(date::local_seconds(date::local_days(day)) + time);
}

TEST(PlaceOrderStateDate, ClampedToThirtyDaysAroundTheBusinessDay) {
  const char* zone = "Asia/Tokyo";
  // Noon is well past the turn of the business day, so the business day is the calendar date,
  // March 10, and the limits are February 8 and April 9.
  const model::Instant noon = wallClock(zone, 2025_y / 3 / 10, 12h);
  struct Case {
    const char* chosen;
    const char* placed;
  };
  const Case cases[] = {
      {"", "2025-03-10"},
      {"2025-03-20", "2025-03-20"},
      {"2025-04-09", "2025-04-09"},  // exactly 30 days ahead
      {"2025-04-24", "2025-04-09"},  // 45 days ahead
      {"2025-02-08", "2025-02-08"},  // exactly 30 days back
      {"2025-01-01", "2025-02-08"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(effectiveOrderDate(c.chosen, zone, noon), c.placed) << c.chosen;
  }
}

// One minute apart, the two instants fall on different business days. 05:00 in Tokyo is 20:00 UTC
// on March 9, so the second result also shows that the zone decides the day, not UTC.
TEST(PlaceOrderStateDate, TheBusinessDayTurnsAtFive) {
  const char* zone = "Asia/Tokyo";
  EXPECT_EQ(effectiveOrderDate("", zone, wallClock(zone, 2025_y / 3 / 10, 4h + 59min)),
            "2025-03-09");
  EXPECT_EQ(effectiveOrderDate("", zone, wallClock(zone, 2025_y / 3 / 10, 5h)), "2025-03-10");
}

}  // namespace
}  // namespace dz::state
