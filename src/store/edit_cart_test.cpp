#include "store/edit_cart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/test_main_executor.h"
#include "model/registries.h"
#include "model/tenant_settings.h"
#include "store/testing/fake_edit_cart_host.h"

namespace dz::store {
namespace {

using EditAnswer = FakeEditCartHost::EditAnswer;

const std::string kAlef = "\xD8\xA7";  // ا, two bytes in UTF-8
const std::string kFamily =            // man ZWJ woman ZWJ girl, 18 bytes
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A confirmed van order: p-b at 4.5 with a note, p-a at the catalogue price, p-c at 1.25.
model::Order vanOrder() {
  model::Order order;
  order.id = "order-1";
  order.number = "INV-0042";
  order.status = model::OrderStatus::confirmed;
  order.customerId = "shop-1";
  order.discount = 3;
  order.note = "call first";
  order.items = {{"p-b", 2, 4.5, "fragile"}, {"p-a", 3, std::nullopt, ""}, {"p-c", 5, 1.25, ""}};
  return order;
}

model::Shop shop() {
  model::Shop customer;
  customer.id = "shop-1";
  customer.name = "بقالة النور";
  return customer;
}

// The main executor, a fake application state and a clean catalogue for one test.
struct Harness {
  Harness() { model::setCatalogProducts({}); }
  ~Harness() { model::setCatalogProducts({}); }

  // Opens an edit of `order` and, unless told otherwise, lets the earlier sources load.
  std::unique_ptr<EditCart> open(const model::Order& order, bool loadSources = true) {
    auto cart = std::make_unique<EditCart>(host, order, shop());
    if (loadSources) main.poll();
    return cart;
  }

  bool confirm(EditCart& cart) { return main.run(cart.confirm()); }

  engine::TestMainExecutor main;
  std::shared_ptr<FakeEditCartHost> host = std::make_shared<FakeEditCartHost>(main.executor());
};

TEST(EditCart, StartsFromTheOrderValues) {
  Harness h;
  const auto cart = h.open(vanOrder(), /*loadSources=*/false);

  EXPECT_EQ(cart->customerId(), "shop-1");
  EXPECT_EQ(cart->customerName(), "بقالة النور");
  EXPECT_EQ(cart->lines(), (std::vector<CartLine>{{"p-a", 3}, {"p-b", 2}, {"p-c", 5}}));
  EXPECT_EQ(cart->discount(), 3);
  EXPECT_EQ(cart->orderNote(), "call first");
  EXPECT_EQ(cart->priceOverride("p-b"), 4.5);
  EXPECT_EQ(cart->priceOverride("p-a"), std::nullopt);
  EXPECT_EQ(cart->lineNote("p-b"), "fragile");
  EXPECT_EQ(cart->lineNote("p-c"), "");
  EXPECT_FALSE(cart->isReady());
  EXPECT_TRUE(cart->priorSource().empty());
}

// An order holding one product on two items: the edit keeps all its units instead of the
// quantity of one item, counts all of them as held by the order, and writes them back as one.
TEST(EditCart, OneProductOnTwoItemsIsEditedWithSummedQuantities) {
  Harness h;
  model::Order order = vanOrder();
  order.items = {{"p-a", 2, 5.0, "first"}, {"p-b", 1, 2.0, ""}, {"p-a", 3, 6.0, ""}};
  h.host->sources = {{"p-a", "van-1"}, {"p-b", "van-1"}};
  const auto cart = h.open(order);

  EXPECT_EQ(cart->qty("p-a"), 5);
  EXPECT_EQ(cart->priceOverride("p-a"), 6.0);  // the later item's price
  EXPECT_EQ(cart->lineNote("p-a"), "first");   // the only note given

  // Nothing left at the van: all five units come back from the order itself.
  EXPECT_FALSE(cart->hasStockShortage());
  cart->setQty("p-a", 6);
  EXPECT_TRUE(cart->hasStockShortage());
  cart->clear();
  EXPECT_EQ(cart->qty("p-a"), 5);

  ASSERT_TRUE(h.confirm(*cart));
  ASSERT_EQ(h.host->edits.size(), 1u);
  const auto& items = h.host->edits[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].productId, "p-a");
  EXPECT_EQ(items[0].qty, 5);
  EXPECT_EQ(items[0].unitPrice, 6.0);
}

TEST(EditCart, QuantityBelowOneRemovesTheLineWithItsOverrideAndNote) {
  for (const std::int64_t removing : {std::int64_t{0}, std::int64_t{-3}}) {
    Harness h;
    const auto cart = h.open(vanOrder());
    cart->setQty("p-b", removing);

    EXPECT_EQ(cart->qty("p-b"), 0) << removing;
    EXPECT_EQ(cart->lines(), (std::vector<CartLine>{{"p-a", 3}, {"p-c", 5}})) << removing;
    cart->setQty("p-b", 1);
    EXPECT_EQ(cart->qty("p-b"), 1);
    EXPECT_EQ(cart->priceOverride("p-b"), std::nullopt) << "the override does not come back";
    EXPECT_EQ(cart->lineNote("p-b"), "") << "the note does not come back";
  }
}

TEST(EditCart, NotesAreCutToTheirByteLimits) {
  struct NoteCase {
    const char* name;
    std::string typed;
    std::optional<std::string> stored;  // nullopt: the line has no note
  };
  const NoteCase lineNotes[] = {
      {"600 ASCII characters keep their first 500", std::string(600, 'n'), std::string(500, 'n')},
      {"251 Arabic letters keep 250", repeat(kAlef, 251), repeat(kAlef, 250)},
      {"an emoji sequence at the cut is dropped whole", std::string(490, 'n') + kFamily,
       std::string(490, 'n')},
      {"spaces only are a note", "   ", "   "},
      {"the empty text removes the note", "", std::nullopt},
  };
  for (const auto& c : lineNotes) {
    Harness h;
    const auto cart = h.open(vanOrder());
    cart->setLineNote("p-b", c.typed);
    EXPECT_EQ(cart->lineNote("p-b"), c.stored.value_or("")) << c.name;
    ASSERT_TRUE(h.confirm(*cart));
    EXPECT_EQ(h.host->edits.at(0).items.at(1).note, c.stored.value_or("")) << c.name;
  }

  Harness h;
  const auto cart = h.open(vanOrder());
  cart->setOrderNote(std::string(2100, 'o'));
  EXPECT_EQ(cart->orderNote(), std::string(2000, 'o'));
  cart->setOrderNote(repeat(kAlef, 1001));
  EXPECT_EQ(cart->orderNote(), repeat(kAlef, 1000));
}

// Notes that came with the order over the limits are cut when the edit is written.
TEST(EditCart, ConfirmCutsOversizedNotesOfTheOrder) {
  Harness h;
  model::Order order = vanOrder();
  order.items[0].note = std::string(600, 'n');
  order.note = std::string(2500, 'o');
  const auto cart = h.open(order);

  ASSERT_TRUE(h.confirm(*cart));
  const auto& edit = h.host->edits.at(0);
  EXPECT_EQ(edit.items.at(1).productId, "p-b");
  EXPECT_EQ(edit.items.at(1).note, std::string(500, 'n'));
  EXPECT_EQ(edit.note, std::string(2000, 'o'));
}

TEST(EditCart, DiscountIsNeverNegativeOrInfinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double typed;
    double stored;
  } cases[] = {
      // An infinite discount is refused and the order's discount of 3 stays.
      {-5, 0}, {-0.01, 0}, {0, 0}, {12.5, 12.5}, {std::nan(""), 0}, {inf, 3}, {-inf, 0},
      {5e12, 3},
  };
  for (const auto& c : cases) {
    Harness h;
    const auto cart = h.open(vanOrder());
    cart->setDiscount(c.typed);
    EXPECT_EQ(cart->discount(), c.stored) << c.typed;
  }
}

TEST(EditCart, PriceOverrides) {
  Harness h;
  const auto cart = h.open(vanOrder());

  EXPECT_EQ(cart->effectivePrice("p-a", 7.0), 7.0) << "no override: the catalogue price";
  cart->setPriceOverride("p-a", 0.0);
  EXPECT_EQ(cart->effectivePrice("p-a", 7.0), 0.0) << "an override of 0 still wins";
  cart->setPriceOverride("p-a", std::nullopt);
  EXPECT_EQ(cart->priceOverride("p-a"), std::nullopt);

  cart->setPriceOverride("p-b", 3.0);
  cart->setPriceOverride("p-b", std::nan(""));
  cart->setPriceOverride("p-b", std::numeric_limits<double>::infinity());
  EXPECT_EQ(cart->priceOverride("p-b"), 3.0) << "a price that is not a number changes nothing";
}

// The minimum-price rule belongs to the application state's edit: the cart passes an override
// below it through unchanged and reports the refusal.
TEST(EditCart, OverrideBelowTheMinimumIsLeftToTheHostToRefuse) {
  Harness h;
  h.host->editAnswer = EditAnswer::refused;
  const auto cart = h.open(vanOrder());
  cart->setPriceOverride("p-c", 0.1);

  EXPECT_FALSE(h.confirm(*cart));
  ASSERT_EQ(h.host->edits.size(), 1u);
  EXPECT_EQ(h.host->edits[0].items.at(2).unitPrice, 0.1);
  EXPECT_EQ(cart->priceOverride("p-c"), 0.1);
}

TEST(EditCart, StockShortageWeighsTheLineAgainstHeldUnitsAndItsSource) {
  // The order holds p-a ×3, p-b ×2 and p-c ×5; the cases ask for `qty` of `product`.
  struct ShortageCase {
    const char* name;
    std::map<std::string, std::string> sources;
    std::vector<InventoryCacheRow> cache;
    std::string product;
    std::int64_t qty;
    bool shortage;
  };
  const ShortageCase cases[] = {
      {"held plus stock at the earlier source is enough",
       {{"p-a", "van"}}, {{"1", "p-a", "van", 4}, {"2", "p-a", "store", 100}}, "p-a", 7, false},
      {"one more is short: other locations do not count",
       {{"p-a", "van"}}, {{"1", "p-a", "van", 4}, {"2", "p-a", "store", 100}}, "p-a", 8, true},
      {"rows at the source add up, negative ones too",
       {{"p-a", "van"}}, {{"1", "p-a", "van", 5}, {"2", "p-a", "van", -2}}, "p-a", 7, true},
      {"lowering a line is never short", {{"p-a", "van"}}, {}, "p-a", 1, false},
      {"no earlier source: the largest single row counts",
       {{"p-b", "van"}}, {{"1", "p-x", "store", 4}, {"2", "p-x", "van", 6}}, "p-x", 6, false},
      {"no earlier source: rows are not added up",
       {{"p-b", "van"}}, {{"1", "p-x", "store", 4}, {"2", "p-x", "van", 6}}, "p-x", 7, true},
      {"an empty earlier location counts as none",
       {{"p-a", ""}}, {{"1", "p-a", "store", 5}}, "p-a", 8, false},
      {"no positive row: the first earlier source by product id",
       {{"p-a", "van"}, {"p-z", "store"}}, {{"1", "p-b", "van", -1}, {"2", "p-b", "store", 0}},
       "p-b", 2, true},
      {"no positive row: held units still cover the old quantity",
       {{"p-a", "van"}, {"p-z", "store"}}, {{"1", "p-b", "van", -1}}, "p-b", 1, false},
      {"nothing known: a new product is short", {}, {}, "p-x", 1, true},
      {"nothing known: the order's own units are enough", {}, {}, "p-c", 5, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.host->sources = c.sources;
    h.host->cache = c.cache;
    const auto cart = h.open(vanOrder());
    ASSERT_TRUE(cart->isReady()) << c.name;
    cart->setQty(c.product, c.qty);
    EXPECT_EQ(cart->hasStockShortage(), c.shortage) << c.name;
  }
}

TEST(EditCart, StockCheckWaitsForTheEarlierSources) {
  Harness h;
  h.host->sources = {{"p-a", "van"}};
  const auto cart = h.open(vanOrder(), /*loadSources=*/false);
  cart->setQty("p-a", 1000);

  EXPECT_FALSE(cart->isReady());
  EXPECT_FALSE(cart->hasStockShortage());
  h.main.poll();
  EXPECT_EQ(h.host->sourceReads, std::vector<std::string>{"order-1"});
  EXPECT_EQ(cart->priorSource(), (std::map<std::string, std::string>{{"p-a", "van"}}));
  EXPECT_TRUE(cart->isReady());
  EXPECT_TRUE(cart->hasStockShortage());
}

TEST(EditCart, FailedSourceReadStillCompletesTheCheck) {
  Harness h;
  h.host->sourcesFail = true;
  h.host->cache = {{"1", "p-a", "van", 2}};
  const auto cart = h.open(vanOrder());

  EXPECT_TRUE(cart->isReady());
  EXPECT_TRUE(cart->priorSource().empty());
  cart->setQty("p-a", 5);  // held 3 + largest row 2
  EXPECT_FALSE(cart->hasStockShortage());
  cart->setQty("p-a", 6);
  EXPECT_TRUE(cart->hasStockShortage());
}

TEST(EditCart, ClosedScreenIsLeftAloneByTheSourceRead) {
  {
    Harness h;
    h.open(vanOrder(), /*loadSources=*/false).reset();  // gone before its task ran
    h.main.poll();
    EXPECT_TRUE(h.host->sourceReads.empty()) << "nothing asked of the store";
  }
  {
    Harness h;
    h.host->holdSourcesRead = true;
    h.host->sources = {{"p-a", "van"}};
    auto cart = h.open(vanOrder());
    ASSERT_EQ(h.host->sourceReads.size(), 1u);
    cart.reset();  // gone while the read is in flight
    h.host->releaseSourcesRead();
    EXPECT_GT(h.main.poll(), 0u);  // the read finishes and writes to nothing
  }
}

TEST(EditCart, ConfirmWritesTheEditedOrder) {
  Harness h;
  model::Product catalogued;
  catalogued.productId = "p-a";
  catalogued.price = 7.25;
  model::setCatalogProducts({catalogued});
  const auto cart = h.open(vanOrder());
  cart->setQty("p-x", 4);  // neither an override nor a catalogue price
  cart->setQty("p-c", 0);
  cart->setQty("p-b", 9);
  cart->setLineNote("p-a", "top shelf");
  cart->setDiscount(1.5);
  cart->setOrderNote("بعد العصر");

  ASSERT_TRUE(h.confirm(*cart));
  ASSERT_EQ(h.host->edits.size(), 1u);
  const auto& edit = h.host->edits[0];
  EXPECT_EQ(edit.order, vanOrder());
  EXPECT_EQ(edit.customerId, "shop-1");
  EXPECT_EQ(edit.note, "بعد العصر");
  EXPECT_EQ(edit.discount, 1.5);
  EXPECT_FALSE(edit.suppressPaymentAdjustPrompt);

  struct Expected {
    std::string productId;
    std::int64_t qty;
    double unitPrice;
    std::string note;
  };
  const Expected expected[] = {
      {"p-a", 3, 7.25, "top shelf"}, {"p-b", 9, 4.5, "fragile"}, {"p-x", 4, 0, ""}};
  ASSERT_EQ(edit.items.size(), std::size(expected));
  for (std::size_t i = 0; i < edit.items.size(); ++i) {
    EXPECT_EQ(edit.items[i].productId, expected[i].productId) << i;
    EXPECT_EQ(edit.items[i].qty, expected[i].qty) << i;
    EXPECT_EQ(edit.items[i].unitPrice, expected[i].unitPrice) << i;
    EXPECT_EQ(edit.items[i].note, expected[i].note) << i;
  }

  // The cart keeps its values, and a second confirm commits them again.
  EXPECT_EQ(cart->qty("p-b"), 9);
  ASSERT_TRUE(h.confirm(*cart));
  EXPECT_EQ(h.host->edits.size(), 2u);
}

TEST(EditCart, ConfirmReportsWhetherTheEditWasSaved) {
  const struct {
    EditAnswer answer;
    bool saved;
  } cases[] = {
      {EditAnswer::saved, true},
      {EditAnswer::refused, false},
      {EditAnswer::throws, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.host->editAnswer = c.answer;
    const auto cart = h.open(vanOrder());
    EXPECT_EQ(h.confirm(*cart), c.saved) << static_cast<int>(c.answer);
    EXPECT_EQ(h.host->edits.size(), 1u);
  }
}

TEST(EditCart, ConfirmWithNoLinesLeftWritesNothing) {
  Harness h;
  const auto cart = h.open(vanOrder());
  for (const auto& line : cart->lines()) cart->setQty(line.productId, 0);

  EXPECT_FALSE(h.confirm(*cart));
  EXPECT_TRUE(h.host->edits.empty());
  EXPECT_EQ(cart->order().items.size(), 3u);
}

TEST(EditCart, ClearReturnsToTheOrderAndKeepsTheSources) {
  Harness h;
  h.host->sources = {{"p-a", "van"}};
  const auto cart = h.open(vanOrder());
  cart->setQty("p-a", 9);
  cart->setQty("p-b", 0);
  cart->setQty("p-x", 1);
  cart->setDiscount(10);
  cart->setPriceOverride("p-c", 2);
  cart->setLineNote("p-c", "new");
  cart->setOrderNote("changed");

  cart->clear();
  const auto fresh = h.open(vanOrder());
  EXPECT_EQ(cart->lines(), fresh->lines());
  EXPECT_EQ(cart->discount(), 3);
  EXPECT_EQ(cart->priceOverride("p-b"), 4.5);
  EXPECT_EQ(cart->priceOverride("p-c"), 1.25);
  EXPECT_EQ(cart->lineNote("p-b"), "fragile");
  EXPECT_EQ(cart->lineNote("p-c"), "");
  EXPECT_EQ(cart->orderNote(), "call first");
  EXPECT_TRUE(cart->isReady());
  EXPECT_EQ(cart->priorSource().size(), 1u);
}

TEST(EditCart, ChangedFiresForEveryEditAndForTheLoadedSources) {
  Harness h;
  const auto cart = h.open(vanOrder(), /*loadSources=*/false);
  int changes = 0;
  cart->changed().connect([&] { ++changes; });

  h.main.poll();
  EXPECT_EQ(changes, 1);
  cart->setQty("p-a", 4);
  cart->setDiscount(1);
  cart->setOrderNote("x");
  cart->setLineNote("p-a", "y");
  cart->setPriceOverride("p-a", 2);
  cart->clear();
  EXPECT_EQ(changes, 7);
}

// An order of 1.1 + 1.13 charged 2.20 in 0.05 steps: its stored 0.03 is the rounding remainder.
model::Order roundedOrder() {
  model::Order order = vanOrder();
  order.discount = (1.1 + 1.13) - 2.2;
  order.items = {{"p-a", 1, 1.1, ""}, {"p-b", 1, 1.13, ""}};
  return order;
}

// The edit starts from the rep's own discount: recovered from the stored amounts at once, then
// the one this device recorded, when the amounts bear it out and the rep has not set one since.
TEST(EditCart, StartsFromTheRepsDiscountNotTheStoredRemainder) {
  model::TenantSettings tenant;
  tenant.roundingIncrement = 0.05;
  model::TenantSettings::setCurrent(tenant);
  struct Case {
    const char* name;
    std::optional<double> recorded;
    bool readFails;
    bool repTypes;  // the rep sets 0.2 before the record arrives
    double opening;
    double loaded;
    std::optional<model::OrderAmounts> writeOff = std::nullopt;  // recorded with the discount
  };
  const Case cases[] = {
      {"no record", std::nullopt, false, false, 0, 0},
      {"a record the amounts bear out", 0.05, false, false, 0, 0.05},
      {"a record the amounts contradict", 0.15, false, false, 0, 0},
      {"a failed read", 0.05, true, false, 0, 0},
      {"the rep typed first", 0.05, false, true, 0, 0.2},
      // A write-off's record is taken while the order holds the amounts it left, though a new
      // order with that discount would charge 2.10, and checked as any other once it does not.
      {"a write-off's record", 0.15, false, false, 0, 0.15, model::OrderAmounts{1.1 + 1.13, 2.2}},
      {"a write-off the order has moved on from", 0.15, false, false, 0, 0,
       model::OrderAmounts{1.1 + 1.13, 2.1}},
      {"a write-off on other lines", 0.15, false, false, 0, 0, model::OrderAmounts{2.33, 2.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.host->recordedDiscount = c.recorded;
    h.host->recordedDiscountFails = c.readFails;
    h.host->recordedWriteOff = c.writeOff;
    const auto cart = h.open(roundedOrder(), /*loadSources=*/false);
    EXPECT_EQ(cart->discount(), c.opening);
    if (c.repTypes) cart->setDiscount(0.2);
    h.main.poll();
    ASSERT_TRUE(cart->isReady());
    EXPECT_EQ(h.host->discountReads, std::vector<std::string>{"order-1"});
    EXPECT_EQ(cart->discount(), c.loaded);
    // Clearing returns to the rep's discount on the order, as loaded.
    cart->clear();
    EXPECT_EQ(cart->discount(), c.repTypes ? 0.05 : c.loaded);
    ASSERT_TRUE(h.confirm(*cart));
    EXPECT_EQ(h.host->edits.back().discount, cart->discount());
  }
  model::TenantSettings::setCurrent(model::TenantSettings{});
}

}  // namespace
}  // namespace dz::store
