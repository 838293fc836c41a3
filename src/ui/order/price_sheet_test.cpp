// The price sheet's view-model over a real app state: the reference prices, the reading and
// rounding of the typed price, the refusals and the save and reset of the line's override.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

#include "state/app_state.h"
#include "store/edit_cart.h"
#include "store/testing/fake_edit_cart_host.h"
#include "ui/order/price_sheet_model.h"
#include "ui/order/testing/order_state_fixture.h"

namespace dz::ui {
namespace {

using testing::q;

class PriceSheet : public testing::OrderStateFixture {
 protected:
  PriceSheet() : backend(CartBackendRef::forAppState(context, &sheet)) {
    sheet.setBackend(backend);
    sheet.setContext(&context);
  }
  PriceSheetModel sheet;
  CartBackendRef* backend;
};

TEST_F(PriceSheet, ThePlaceholderResetAndHeightFollowTheLinesOwnPrice) {
  app().setQty("r", 1);
  sheet.setProductId("r");
  EXPECT_EQ(sheet.productName(), q("سكر"));
  EXPECT_EQ(sheet.listPriceText(), q("12.5"));
  EXPECT_EQ(sheet.currentPriceText(), q("12.5"));
  EXPECT_FALSE(sheet.hasOverride());
  EXPECT_EQ(sheet.sheetHeight(), 320);
  EXPECT_TRUE(sheet.hasMinPrice());
  EXPECT_EQ(sheet.minPriceText(), q("10"));
  EXPECT_FALSE(sheet.hasLastSalePrice());

  app().setPriceOverride(11.0, "r");
  EXPECT_EQ(sheet.currentPriceText(), q("11"));
  EXPECT_TRUE(sheet.hasOverride());
  EXPECT_EQ(sheet.sheetHeight(), 380);

  QSignalSpy dismissed(&sheet, &PriceSheetModel::dismissRequested);
  sheet.reset();
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_FALSE(app().priceOverride("r").has_value());
}

TEST_F(PriceSheet, TypedPricesAreReadRoundedAndRefused) {
  app().setQty("r", 1);
  app().setQty("q", 1);
  struct Case {
    const char* product;
    double increment;
    const char* typed;
    bool canSave;
    bool below;
    const char* message;
  };
  const Case cases[] = {
      {"r", 0, "9.99", false, true, "لا يمكن أن يقل السعر عن الحد الأدنى للبيع (\u206610 \u2068₪\u2069\u2069)"},
      {"r", 0, "10", true, false, ""},
      {"r", 0.5, "12.3", true, false, "سيُحفظ السعر كـ \u206612.5 \u2068₪\u2069\u2069"},
      {"r", 0.5, "9.8", true, false, "سيُحفظ السعر كـ \u206610 \u2068₪\u2069\u2069"},  // rounds up to the minimum
      {"r", 0.5, "9.7", false, true, "لا يمكن أن يقل السعر عن الحد الأدنى للبيع (\u206610 \u2068₪\u2069\u2069)"},
      {"r", 0, "١١٫٥", true, false, ""},
      {"r", 0, " 11", false, false, ""},
      {"r", 0, "abc", false, false, ""},
      {"r", 0, "1e2", false, false, ""},
      {"q", 0, "0", true, false, ""},        // no minimum: any price that reads
      {"q", 0, "-5", false, false, ""},      // but never a negative one
      {"q", 0, "nan", false, false, ""},
  };
  for (const Case& c : cases) {
    rounding(c.increment);
    sheet.setProductId(c.product);
    sheet.setText(q(c.typed));
    EXPECT_EQ(sheet.canSave(), c.canSave) << c.typed;
    EXPECT_EQ(sheet.isBelowMinimum(), c.below) << c.typed;
    EXPECT_EQ(sheet.messageText(), q(c.message)) << c.typed;
  }
  // A refused price is not stored.
  rounding(0);
  sheet.setProductId("q");
  sheet.setText("-5");
  QSignalSpy dismissed(&sheet, &PriceSheetModel::dismissRequested);
  sheet.save();
  EXPECT_EQ(dismissed.count(), 0);
  EXPECT_FALSE(app().priceOverride("q").has_value());
}

TEST_F(PriceSheet, SavingStoresTheRoundedPriceAndTheCataloguePriceRemovesTheOverride) {
  app().setQty("p", 1);
  app().setQty("r", 1);
  rounding(0.5);
  sheet.setProductId("p");
  sheet.setText("11.3");
  QSignalSpy dismissed(&sheet, &PriceSheetModel::dismissRequested);
  sheet.save();
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(app().priceOverride("p"), 11.5);

  // 12.3 rounds to the catalogue price of "r": its override goes and the catalogue applies.
  app().setPriceOverride(11.0, "r");
  sheet.setProductId("r");
  sheet.setText("12.3");
  EXPECT_EQ(sheet.messageText(), q("سيُحفظ السعر كـ \u206612.5 \u2068₪\u2069\u2069"));
  sheet.save();
  EXPECT_FALSE(app().priceOverride("r").has_value());
  EXPECT_EQ(backend->cart().effectivePrice("r", 12.5), 12.5);
}

TEST_F(PriceSheet, TheLastSalePriceIsTheCustomersAndNeverShownForAnEditedOrder) {
  model::Order order;
  order.id = "o1";
  order.date = "2025-06-01";
  order.status = model::OrderStatus::confirmed;
  order.items = {{"r", 1, 11.5, ""}};
  app().sessionOrders.set({{"c1", {order}}});
  app().lastSoldMapCache.clear();
  sheet.setProductId("r");
  EXPECT_TRUE(sheet.hasLastSalePrice());
  EXPECT_EQ(sheet.lastSalePriceText(), q("11.5"));

  auto host = std::make_shared<store::FakeEditCartHost>(h.main().executor());
  model::Shop shop;
  shop.id = "c1";
  auto edit = std::make_shared<store::EditCart>(host, order, shop);
  PriceSheetModel edited;
  edited.setBackend(CartBackendRef::forEditCart(edit, &edited));
  edited.setProductId("r");
  edited.setContext(&context);
  EXPECT_FALSE(edited.hasLastSalePrice());
  EXPECT_TRUE(edited.hasOverride());
  EXPECT_EQ(edited.currentPriceText(), q("11.5"));
  h.poll();
}

// Seven-digit prices on a fine step: a typed price already on its step is saved exactly, in
// every mode, and one off its step goes to the neighbour its mode names, never a step further.
using LargeAmountRoundingPriceSheet = PriceSheet;

TEST_F(LargeAmountRoundingPriceSheet, ATypedSevenDigitPriceIsSavedAsTyped) {
  app().setQty("q", 1);
  struct Case {
    double increment;
    const char* mode;
    const char* typed;
    double saved;
    const char* placeholder;  // the line's price, as the field's placeholder shows it after
    const char* message;
  };
  const Case cases[] = {
      {0.001, "up", "3,730,000.891", 3730000.891, "3730000.891", ""},
      {0.001, "down", "3730000.891", 3730000.891, "3730000.891", ""},
      {0.001, "nearest", "1,234,567.891", 1234567.891, "1234567.891", ""},
      {0.01, "up", "17,520,000.37", 17520000.37, "17520000.37", ""},
      {0.01, "down", "2,850,000.37", 2850000.37, "2850000.37", ""},
      {0.25, "up", "2,850,000.37", 2850000.5, "2850000.5",
       "سيُحفظ السعر كـ \u20662,850,000.5 \u2068₪\u2069\u2069"},
      {0.25, "down", "2,850,000.37", 2850000.25, "2850000.25",
       "سيُحفظ السعر كـ \u20662,850,000.25 \u2068₪\u2069\u2069"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed << " in " << c.increment << " steps " << c.mode);
    rounding(c.increment, c.mode);
    sheet.setProductId("q");
    sheet.setText(q(c.typed));
    EXPECT_EQ(sheet.messageText(), q(c.message));
    ASSERT_TRUE(sheet.canSave());
    sheet.save();
    EXPECT_EQ(app().priceOverride("q"), c.saved);
    sheet.setText(QString());
    EXPECT_EQ(sheet.currentPriceText(), q(c.placeholder));
  }
}

// A whole price is written as its integer digits, never in exponent form ("1e+05"), and any
// other as the shortest decimal that reads back as the same double: as the line's price typed
// on the sheet, and as a catalogue price with no override.
using PriceSheetWholePrice = PriceSheet;

TEST_F(PriceSheetWholePrice, TheCurrentPriceIsWrittenAsItsDigits) {
  const struct {
    const char* typed;
    double price;
    const char* written;
  } cases[] = {
      {"100,000", 100000, "100000"},     {"500000", 500000, "500000"},
      {"1,000,000", 1000000, "1000000"}, {"250,000", 250000, "250000"},
      {"12", 12, "12"},                  {"12.5", 12.5, "12.5"},
  };
  app().setQty("q", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Typed on the sheet and saved as the line's price: the next opening's placeholder.
    sheet.setProductId("q");
    sheet.setText(q(c.typed));
    ASSERT_TRUE(sheet.canSave());
    sheet.save();
    ASSERT_EQ(app().priceOverride("q"), c.price);
    sheet.setText(QString());
    EXPECT_EQ(sheet.currentPriceText(), q(c.written));

    // The catalogue's own price, with no override over it.
    app().applyCatalogRows({product("q", "أرز", "كيس", 5, std::nullopt),
                            product("whole", "صنف", "", c.price, std::nullopt)});
    app().setQty("whole", 1);
    sheet.setProductId("whole");
    EXPECT_FALSE(sheet.hasOverride());
    EXPECT_EQ(sheet.currentPriceText(), q(c.written));
  }
}

}  // namespace
}  // namespace dz::ui
