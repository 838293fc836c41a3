// The two stock-source sheets over a real app state: the listed locations, "لا يكفي" and "نقص",
// the check mark, and what a choice stores.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/app_state.h"
#include "ui/order/source_pickers_model.h"
#include "ui/order/testing/order_state_fixture.h"

namespace dz::ui {
namespace {

using testing::q;

class SourcePickers : public testing::OrderStateFixture {};

// "<id>:<kind>:<notEnough>:<checked>" for each row of the cart sheet.
std::vector<std::string> cartRows(CartSourcePickerModel& picker) {
  std::vector<std::string> out;
  for (const SourceRow& r : picker.rows()->rows()) {
    out.push_back(r.locationId.toStdString() + ":" + r.kindText.toStdString() + ":" +
                  (r.notEnough ? "short" : "ok") + (r.checked ? ":checked" : ""));
  }
  return out;
}

// "<id>:<qty>:<short>" for each row of the line sheet.
std::vector<std::string> lineRows(LineSourcePickerModel& picker) {
  std::vector<std::string> out;
  for (const SourceRow& r : picker.rows()->rows()) {
    out.push_back(r.locationId.toStdString() + ":" + r.qtyText.toStdString() +
                  (r.isShort ? ":short" : ""));
  }
  return out;
}

TEST_F(SourcePickers, TheCartSheetListsActiveLocationsWithCoverageAndTheCurrentSource) {
  CartSourcePickerModel picker;
  picker.setShopId("c1");
  picker.setContext(&context);
  using Rows = std::vector<std::string>;
  // An empty cart is covered everywhere; the check sits on the sales location.
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:ok:checked", "wh:مستودع:ok"}));

  picker.setCart({{"p", 4}});
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:ok:checked", "wh:مستودع:short"}));
  picker.setCart({{"p", 4}, {"q", 1}});
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:short:checked", "wh:مستودع:short"}));
  picker.setCart({{"nothing-anywhere", 1}});
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:short:checked", "wh:مستودع:short"}));
  picker.setCart({{"p", 0}});
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:ok:checked", "wh:مستودع:ok"}));

  // A choice is stored for the customer, line sources stay, and the sheet asks to close.
  app().setLineSource(std::string("van"), "q", std::string("c1"));
  QSignalSpy dismissed(&picker, &CartSourcePickerModel::dismissRequested);
  picker.choose("wh");
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(app().cartSourceByShop.get().at("c1"), "wh");
  EXPECT_EQ(app().lineSource("q", std::string("c1")), "van");
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:ok", "wh:مستودع:ok:checked"}));

  // A chosen source that became inactive is not listed and nothing carries the mark.
  app().applyLocationRows({{"van", "سيارة التوزيع", "store", true, ""},
                           {"wh", "المستودع الرئيسي", "warehouse", false, ""}});
  EXPECT_EQ(cartRows(picker), (Rows{"van:فرع / فان:ok"}));
  app().applyLocationRows({});
  EXPECT_TRUE(cartRows(picker).empty());
}

TEST_F(SourcePickers, TheLineSheetShowsEachLocationsStockAndShortages) {
  LineSourcePickerModel picker;
  picker.setProductId("p");
  picker.setShopId("c1");
  picker.setQty(0);
  picker.setContext(&context);
  using Rows = std::vector<std::string>;
  EXPECT_EQ(lineRows(picker), (Rows{"van:10", "wh:0"}));  // quantity 0: nothing is short
  picker.setQty(4);
  EXPECT_EQ(lineRows(picker), (Rows{"van:10", "wh:0:short"}));
  picker.setQty(11);
  EXPECT_EQ(lineRows(picker), (Rows{"van:10:short", "wh:0:short"}));

  QSignalSpy dismissed(&picker, &LineSourcePickerModel::dismissRequested);
  picker.choose("wh");
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(app().lineSource("p", std::string("c1")), "wh");
  EXPECT_EQ(app().activeCartSource(std::string("c1")), "van");
}

}  // namespace
}  // namespace dz::ui
