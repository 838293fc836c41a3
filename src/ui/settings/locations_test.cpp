// The locations list: kind and status of each location, its accessibility label, and the list
// following the app state (an inactive one still listed; the empty state).
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/locations_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using testing::q;

// The comparison is exact and case-sensitive: "Warehouse" with a capital gets the store icon and
// the shared branch label, as do "van" and an empty type.
TEST(LocationsList, KindComesFromTheExactTypeAndStatusFromActive) {
  struct Case {
    std::string type;
    const char* icon;
    const char* label;
  };
  for (const Case& c : {Case{"warehouse", "box", "مستودع"}, Case{"Warehouse", "store", "فرع / فان"},
                        Case{"store", "store", "فرع / فان"}, Case{"van", "store", "فرع / فان"},
                        Case{"", "store", "فرع / فان"}}) {
    // Icon and label are C strings, so the text is compared rather than the pointers; the streamed
    // type tells which case failed.
    EXPECT_STREQ(locationKind(c.type).icon, c.icon) << c.type;
    EXPECT_STREQ(locationKind(c.type).label, c.label) << c.type;
  }
  EXPECT_EQ(locationStatus(true).pill, PillKind::ok);
  EXPECT_STREQ(locationStatus(true).text, "نشط");
  EXPECT_EQ(locationStatus(false).pill, PillKind::muted);
  EXPECT_STREQ(locationStatus(false).text, "غير نشط");
  // The location is filled by position as id, name, type and active flag. The label must carry the
  // kind's text, مستودع, and not the raw type.
  EXPECT_EQ(locationAccessibleLabel({"l1", "المستودع الرئيسي", "warehouse", false, ""}),
            "المستودع الرئيسي، مستودع، غير نشط");
}

TEST(LocationsList, TheListFollowsTheSyncedLocationsOnScreen) {
  auto fixture = testing::ScreenFixture::make("empty");
  auto& app = fixture->app();
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("StoresSettingsView.qml"), {390, 844});
  ASSERT_TRUE(window.loaded());
  // The empty state and the note exclude each other, and both flip once the first location
  // arrives.
  EXPECT_TRUE(window.find("locationsEmpty", false)->isVisible());
  EXPECT_FALSE(window.find("locationsNote", false)->isVisible());

  // The only location is inactive, which shows that the list does not filter by status.
  app.syncedLocations.set({{"l1", "فان 1", "van", false, "note"}});
  window.pump();
  EXPECT_FALSE(window.find("locationsEmpty", false)->isVisible());
  EXPECT_TRUE(window.find("locationsNote", false)->isVisible());
  auto* row = window.find("locationRow_0", false);
  ASSERT_NE(row, nullptr);
  // The same model pointer is used after the second sync below, so the rows must change inside the
  // existing model.
  auto* model = window.root()->findChild<LocationsModel*>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->data(model->index(0), LocationsModel::StatusRole).toString(), q("غير نشط"));
  EXPECT_EQ(model->data(model->index(0), LocationsModel::KindRole).toString(), q("فرع / فان"));

  // A location synced while the page is open shows up in its place.
  app.syncedLocations.set({{"l2", "المستودع", "warehouse", true, ""},
                           {"l1", "فان 1", "van", false, ""}});
  window.pump();
  EXPECT_EQ(model->rowCount(), 2);
  // Row 0 was the van and is now the warehouse: the model keeps the published order, and l1 moves
  // to row 1.
  EXPECT_EQ(model->data(model->index(0), LocationsModel::IconRole).toString(), "box");
  EXPECT_EQ(model->data(model->index(0), LocationsModel::StatusRole).toString(), q("نشط"));
  EXPECT_TRUE(window.find("locationRow_1", false)->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
