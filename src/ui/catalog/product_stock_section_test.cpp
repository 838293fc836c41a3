// The product editor's stock and transfer section: the rows of the active locations with the
// product's quantities, the quantity the shortcut puts on the transfer list, and the shortcut's
// steps over a real app state (refused for an incomplete changed form, saving a valid change
// first, never saving an unchanged one), and the rows in the real editor offscreen.
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include "model/number_format.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/catalog/product_editor_logic.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/catalog/testing/editor_test_support.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using Mode = state::AppState::ConsoleMode;

TEST(ProductStockSection, RowsListActiveLocationsInOrderWithZeroWhereNothingIsKnown) {
  const std::vector<store::SyncedLocation> locations = {
      {"store", "المستودع", "store", true, ""},
      {"van", "الشاحنة", "van", true, ""},
      {"old", "مستودع قديم", "store", false, ""},
  };
  std::map<std::string, store::ProductAvailability> byProduct;
  // The 7 units lie at the inactive location, so they must not appear in any row even though the
  // product has them. The van has no entry and therefore shows 0.
  byProduct["p1"] = {12, {{"store", 5}, {"old", 7}}};
  EXPECT_EQ(stockRows(locations, byProduct, "p1"),
            (std::vector<StockRow>{{"store", "المستودع", 5}, {"van", "الشاحنة", 0}}));
  // A product absent from the map still gets a row for each active location, all at 0.
  EXPECT_EQ(stockRows(locations, byProduct, "p2"),
            (std::vector<StockRow>{{"store", "المستودع", 0}, {"van", "الشاحنة", 0}}));
  EXPECT_TRUE(stockRows({locations[2]}, byProduct, "p1").empty());

  // No entry and an entry of 0 both give 1, while larger amounts are kept: the shortcut puts at
  // least one unit on the list and never lowers what is there.
  const std::pair<std::optional<std::int64_t>, std::int64_t> quantities[] = {
      {std::nullopt, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 5}};
  // The -1 in the failure message tells a missing entry apart from a quantity of 0.
  for (const auto& [current, expected] : quantities) {
    EXPECT_EQ(transferQuantity(current), expected) << current.value_or(-1);
  }
}

class ProductStockSectionState : public ::testing::Test {
 protected:
  ProductStockSectionState() {
    editor.setContext(fixture->context());
    // Fatal assertions cannot be used in a constructor, so each test checks for itself that the
    // row has an id before relying on it.
    row = testing::productWithStock(app());
  }
  state::AppState& app() { return fixture->app(); }
  std::vector<std::string> toasts() { return fixture->harness().toastTexts(); }
  // Gives no value when the product is not on the list, which keeps that case distinct from a
  // quantity of 0.
  std::optional<std::int64_t> onList(const std::string& id) {
    const auto& draft = app().loadDraft.get();
    const auto at = draft.find(id);
    return at == draft.end() ? std::nullopt : std::optional(at->second);
  }

  std::unique_ptr<ScreenFixture> fixture = ScreenFixture::make("seeded");
  ProductEditorModel editor;
  store::SyncedProduct row;
};

TEST_F(ProductStockSectionState, AnUnchangedProductGoesOnTheListWithoutSavingAndKeepsALargerQty) {
  ASSERT_FALSE(row.id.empty());
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);
  // A save would announce itself with a toast, as the next test shows, so an unchanged count
  // stands for "not saved".
  const auto toastsBefore = toasts().size();
  editor.edit(row, false);
  editor.transfer();
  EXPECT_EQ(onList(row.id), 1);
  EXPECT_EQ(app().consoleMode.get(), Mode::move);
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(toasts().size(), toastsBefore);  // nothing saved

  // With 5 already on the list, a second transfer must leave 5 and not put back the 1 it used for
  // a product that was absent.
  app().setLoadDraftQty(row.id, 5);
  editor.edit(row, false);
  editor.transfer();
  EXPECT_EQ(onList(row.id), 5);
  // The spy counts over the whole test, so the second transfer brings it to 2.
  EXPECT_EQ(dismissed.count(), 2);
}

TEST_F(ProductStockSectionState, ChangesAreSavedFirstAndAnIncompleteFormStaysOpen) {
  ASSERT_FALSE(row.id.empty());
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);
  editor.edit(row, false);
  // An empty name makes the form both changed and incomplete, which is the case that is refused:
  // the toast asks to complete the product's details before transferring, and neither the list nor
  // the console mode moves.
  editor.setName(QString());
  editor.transfer();
  EXPECT_EQ(toasts().back(), "أكمل بيانات المنتج قبل التحويل");
  EXPECT_FALSE(onList(row.id));
  EXPECT_EQ(app().consoleMode.get(), Mode::sell);
  EXPECT_EQ(dismissed.count(), 0);

  editor.setName(QString::fromUtf8("اسم جديد"));
  editor.setPickedImage(testing::pictureOf(50, 50));
  editor.transfer();
  // transfer() returns while the save is still running; the list, the mode and the closing of the
  // editor follow once it is done.
  EXPECT_TRUE(editor.saving());
  EXPECT_FALSE(editor.cancelEnabled());  // also holds the transfer button
  editor.transfer();                     // a second tap while saving does nothing
  // Waits for the dismissal rather than for saving() to turn false, since the dismissal is what
  // shows that the transfer went through.
  ASSERT_TRUE(fixture->harness().waitUntil([&] { return dismissed.count() == 1; }));
  const auto shown = toasts();
  // Searches all toasts instead of taking the last, so another toast after "product updated" does
  // no harm.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "تم تحديث المنتج"), shown.end());
  EXPECT_EQ(testing::storedColumn(fixture->harness(), row.id, "name"), "اسم جديد");
  EXPECT_EQ(onList(row.id), 1);
  EXPECT_EQ(app().consoleMode.get(), Mode::move);
  EXPECT_TRUE(app().productImagePending.fileURL(row.id).has_value());
}

TEST_F(ProductStockSectionState, TheRealEditorListsTheActiveLocationsAndKeepsTheHeaderWithoutAny) {
  ASSERT_FALSE(row.id.empty());
  // The expected rows come from the function tested at the top, applied to the same app state, so
  // this test is about what the screen draws from them.
  const auto expected = stockRows(app().syncedLocations.get(), app().availabilityByProduct.get(),
                                  row.id);
  ASSERT_FALSE(expected.empty());
  testing::ScreenWindow window({
      .source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml")),
      .initialProperties = {{QStringLiteral("context"),
                             QVariant::fromValue<QObject*>(fixture->context())},
                            {QStringLiteral("productId"), QString::fromStdString(row.id)}},
      .size = QSize(1024, 1400),
      .prepareEngine = [](QQmlEngine& engine) { prepareCatalogEngine(engine); },
      .pump = [&] { fixture->pump(); },
  });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  EXPECT_EQ(window.textOf(QStringLiteral("productEditorTitle")), QString::fromUtf8("تعديل المنتج"));
  EXPECT_TRUE(window.find(QStringLiteral("productStockSection"))->isVisible());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QString index = QString::number(i);
    EXPECT_EQ(window.textOf(QStringLiteral("productStockQty") + index),
              QString::fromStdString(model::formatNumber(static_cast<double>(expected[i].qty), 2)));
  }
  // Rows are numbered from 0, so the index equal to the count must not exist: with two rows,
  // productStockRow2 has to be absent.
  EXPECT_EQ(window.find(QStringLiteral("productStockRow") + QString::number(expected.size()),
                        false),
            nullptr);

  // With no active location the section keeps its header and lists nothing.
  auto locations = app().syncedLocations.get();
  // Works on a copy of the rows; the app sees the change only through applyLocationRows(), and the
  // window after the pump.
  for (auto& location : locations) location.isActive = false;
  app().applyLocationRows(locations);
  window.pump();
  QQuickItem* section = window.find(QStringLiteral("productStockSection"));
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(section->isVisible());
  bool headerShown = false;
  // Looks at direct children only, so the header text has to sit immediately under the section
  // item.
  for (QQuickItem* child : section->childItems()) {
    headerShown |= child->isVisible() &&
                   child->property("text").toString() == QString::fromUtf8("المخزون حسب الموقع");
  }
  EXPECT_TRUE(headerShown);
  EXPECT_EQ(window.find(QStringLiteral("productStockRow0"), false), nullptr);

  // The shortcut still works without an active location. The product is unchanged, so there is no
  // save to wait for and the result is checked right after the click.
  window.click(QStringLiteral("productTransfer"));
  EXPECT_EQ(app().consoleMode.get(), Mode::move);
  EXPECT_EQ(onList(row.id), 1);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
