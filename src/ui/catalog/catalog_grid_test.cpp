// The catalogue grid over a real app state: the filters that live in the app state, the chips,
// sections, scrolling, cart button, editor and state blocks; and the real grid QML driven as a
// rep would, down to the cart line in the app state.
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <functional>

#include "devserver/dev_server.h"
#include "devserver/server_data.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/catalog/catalog_grid_model.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

std::string chipKey(const CatalogGridModel& grid, int row) {
  return grid.chipsModel().chips().at(static_cast<std::size_t>(row)).key;
}

std::int64_t chipCount(const CatalogGridModel& grid, const std::string& key) {
  for (const auto& chip : grid.chipsModel().chips()) {
    if (chip.key == key) return chip.count;
  }
  return -1;
}

// The real catalogue grid over the fixture's app state, in a window of its own.
testing::ScreenWindow gridWindow(ScreenFixture& fixture) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCatalogEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return testing::ScreenWindow(std::move(options));
}

TEST(CatalogGrid, FiltersLiveInTheActiveTabAndChipsCountTheSearch) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  CatalogGridModel grid;
  grid.setContentWidth(1024);
  grid.setContext(fixture->context());
  const auto& catalogue = model::catalogProducts();
  ASSERT_GE(catalogue.size(), 300u);
  EXPECT_EQ(grid.columns(), 5);
  EXPECT_EQ(grid.block(), QString());
  EXPECT_EQ(grid.visibleCount(), static_cast<int>(catalogue.size()));
  EXPECT_EQ(chipKey(grid, 0), "all");
  EXPECT_EQ(chipCount(grid, "all"), static_cast<std::int64_t>(catalogue.size()));
  // Sort "category": the rows open with a section header.
  EXPECT_TRUE(grid.rowsModel().rows().front().header);
  QSignalSpy toTop(&grid, &CatalogGridModel::scrollToTop);

  // The search text is stored unchanged for the active customer, and does not scroll.
  const model::Product target = catalogue[catalogue.size() / 2];
  const QString fullName = QString::fromStdString(target.name);
  const std::string query = "  " + fullName.left(fullName.size() / 2 + 1).toStdString();
  grid.setSearchText(QString::fromStdString(query));
  EXPECT_EQ(app.catalogSearchByShop.get().at(app.activeTab.get()), query);
  EXPECT_TRUE(grid.clearVisible());
  const std::int64_t matches = chipCount(grid, "all");
  EXPECT_GE(matches, 1);
  EXPECT_EQ(toTop.count(), 0);

  // A category: the list narrows, "الكل" still counts every match, and the content scrolls up.
  grid.selectCategory(QString::fromStdString(target.cat));
  EXPECT_EQ(app.catalogCategory(), target.cat);
  EXPECT_EQ(chipCount(grid, "all"), matches);
  EXPECT_EQ(grid.visibleCount(), chipCount(grid, target.cat));
  for (const auto* p : grid.visibleProducts()) EXPECT_EQ(p->cat, target.cat);
  EXPECT_EQ(toTop.count(), 1);
  grid.selectCategory(QString::fromStdString(target.cat));  // the selected chip again: nothing
  EXPECT_EQ(toTop.count(), 1);

  // A sort: flat rows in price order, the dot shows, and the content scrolls up.
  grid.chooseSort(2);  // priceAsc
  EXPECT_EQ(app.catalogSort(), model::CatalogSort::priceAsc);
  EXPECT_TRUE(grid.sortDotVisible());
  EXPECT_EQ(toTop.count(), 2);
  ASSERT_FALSE(grid.rowsModel().rows().empty());
  EXPECT_FALSE(grid.rowsModel().rows().front().header);
  const auto& shown = grid.visibleProducts();
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                             [](const auto* a, const auto* b) { return a->price < b->price; }));

  // A chip of no match shows "no matches"; a key that names no category too.
  grid.setSearchText(QStringLiteral("zzzz-nothing"));
  EXPECT_EQ(grid.block(), QStringLiteral("noMatches"));
  grid.clearSearch();
  grid.selectCategory(QStringLiteral("deleted-category"));
  EXPECT_EQ(grid.block(), QStringLiteral("noMatches"));
  for (const auto& chip : grid.chipsModel().chips()) EXPECT_FALSE(chip.selected);

  // Another customer has their own search, chip and (last chosen) sort.
  const std::string before = app.activeTab.get();
  app.selectCustomer("cus-0001");
  EXPECT_EQ(grid.searchText(), QString());
  EXPECT_EQ(grid.selectedCategory(), QStringLiteral("all"));
  EXPECT_EQ(grid.sortIndex(), 2);
  app.selectCustomer(before);
  EXPECT_EQ(grid.selectedCategory(), QStringLiteral("deleted-category"));
}

TEST(CatalogGrid, CartButtonEditorAndHostQuantities) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  CatalogGridModel grid;
  grid.setContentWidth(390);
  grid.setContext(fixture->context());
  EXPECT_EQ(grid.columns(), 2);

  // Compact selling asks for the button without putting it in the toolbar: it shows anyway.
  grid.setShowCartToggle(true);
  grid.setHasCartOpen(true);
  grid.setToggleA11yPrefix(QStringLiteral("السلة"));
  EXPECT_FALSE(grid.cartToggleVisible());
  grid.setCompact(true);
  EXPECT_TRUE(grid.cartToggleVisible());
  EXPECT_EQ(grid.cartCount(), app.cart(app.activeTab.get()));
  EXPECT_EQ(grid.cartA11yLabel(),
            QStringLiteral("السلة، %1 قطعة").arg(app.cart(app.activeTab.get())));
  grid.setToggleCount(0);
  EXPECT_EQ(grid.cartA11yLabel(), QStringLiteral("السلة"));
  QSignalSpy opened(&grid, &CatalogGridModel::openCartRequested);
  grid.openCart();
  EXPECT_EQ(opened.count(), 1);

  // Editing: a product without its synced row explains by toast; one with it opens the cover.
  grid.openEditor(QStringLiteral("no-such-product"));
  ASSERT_FALSE(app.toasts->empty());
  EXPECT_EQ(app.toasts->back().msg, "تعذّر فتح المنتج، انتظر اكتمال المزامنة");
  EXPECT_FALSE(grid.editorOpen());
  const auto& row = app.syncedProducts->front();
  grid.openEditor(QString::fromStdString(row.id));
  EXPECT_TRUE(grid.editorOpen());
  EXPECT_EQ(grid.editingName(), QString::fromStdString(row.name));
  grid.closeEditor();
  EXPECT_FALSE(grid.editorOpen());
  EXPECT_TRUE(grid.editable());
  app.consoleMode.set(state::AppState::ConsoleMode::move);
  EXPECT_FALSE(grid.editable());
  app.consoleMode.set(state::AppState::ConsoleMode::sell);

  // The default quantity source is the active cart, and a card's change is written to it.
  const std::string id = model::catalogProducts().back().productId;
  grid.requestQty(QString::fromStdString(id), 3);
  EXPECT_EQ(app.carts->at(app.activeTab.get()).at(id), 3);
  // A host that keeps its own quantities is told, and the cart is left alone.
  grid.setHostQuantities(true);
  grid.setQuantities({{QString::fromStdString(id), 9}});
  QSignalSpy asked(&grid, &CatalogGridModel::qtyRequested);
  grid.requestQty(QString::fromStdString(id), 10);
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(1).toLongLong(), 10);
  EXPECT_EQ(app.carts->at(app.activeTab.get()).at(id), 3);
}

TEST(CatalogGrid, StateBlocksWithoutProducts) {
  model::setCatalogProducts({});
  state::testing::AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  auto& app = harness.state();
  CatalogGridModel grid;
  grid.setContext(&context);
  EXPECT_EQ(grid.block(), QStringLiteral("loading"));
  app.catalogLoad.set(state::AppState::SyncLoad::loaded);
  EXPECT_EQ(grid.block(), QStringLiteral("emptyCatalog"));
  app.catalogLoad.set(state::AppState::SyncLoad::failed);
  EXPECT_EQ(grid.block(), QStringLiteral("failed"));
  grid.retry();  // restarts the watch, which shows the spinner again
  EXPECT_EQ(grid.block(), QStringLiteral("loading"));
  harness.poll();
}

// The real grid QML over the seeded state, driven as a rep would.
TEST(CatalogGrid, SearchChipSortAndPlusPutTheProductInTheCart) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  const std::string shop = app.activeTab.get();
  // A product not in the cart yet, with a category and a searchable name.
  // A copy: the catalogue registry is rewritten whenever the catalogue syncs again.
  std::optional<model::Product> target;
  for (const auto& p : model::catalogProducts()) {
    if (!p.cat.empty() && model::catalogCategoryIndex().count(p.cat) &&
        !app.carts->at(shop).count(p.productId) && p.name.size() >= 6) {
      target = p;
      break;
    }
  }
  ASSERT_TRUE(target.has_value());
  const QString id = QString::fromStdString(target->productId);
  const QString name = QString::fromStdString(target->name);

  testing::ScreenWindow window = gridWindow(*fixture);
  ASSERT_TRUE(window.loaded());

  window.type(QStringLiteral("catalogSearchInput"), name);
  ASSERT_TRUE(window.waitFor([&] { return app.catalogSearch() == target->name; }))
      << app.catalogSearch() << " / " << target->name;
  EXPECT_TRUE(window.find(QStringLiteral("catalogSearchClear"))->isVisible());

  // The rep scrolls the chip row to the product's category, then taps it.
  int chipRow = 1;
  for (const auto& category : model::catalogCategories()) {
    if (category.id == target->cat) break;
    ++chipRow;
  }
  QMetaObject::invokeMethod(window.find(QStringLiteral("catalogChips")), "positionViewAtIndex",
                            Q_ARG(int, chipRow), Q_ARG(int, 4 /* ListView.Contain */));
  window.pump();
  window.click(QStringLiteral("catalogChip_") + QString::fromStdString(target->cat));
  ASSERT_TRUE(window.waitFor([&] { return app.catalogCategory() == target->cat; }));

  window.click(QStringLiteral("catalogSort"));
  // The menu's rows lie on its card, not bare over the products.
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("popupMenuCard"), false) != nullptr; }));
  EXPECT_TRUE(window.geometryOf(QStringLiteral("popupMenuCard"))
                  .contains(window.geometryOf(QStringLiteral("catalogSortOption3"))));
  window.click(QStringLiteral("catalogSortOption3"));  // price, highest first
  ASSERT_TRUE(window.waitFor([&] { return app.catalogSort() == model::CatalogSort::priceDesc; }));
  EXPECT_TRUE(window.find(QStringLiteral("catalogSortDot"))->isVisible());

  ASSERT_TRUE(window.waitFor([&] {
    auto* add = window.find(QStringLiteral("cardAdd_") + id, false);
    return add && add->isVisible();
  }));
  window.click(QStringLiteral("cardAdd_") + id);
  ASSERT_TRUE(window.waitFor([&] {
    const auto& lines = app.carts->at(shop);
    const auto line = lines.find(target->productId);
    return line != lines.end() && line->second == 1;
  }));
  // The card now shows the stepper, whose plus asks for 2.
  ASSERT_TRUE(window.waitFor([&] {
    auto* stepper = window.find(QStringLiteral("cardStepper_") + id, false);
    return stepper && stepper->isVisible();
  }));
  window.click(window.find(QStringLiteral("cardStepper_") + id)->findChild<QQuickItem*>(
      QStringLiteral("stepperPlus")));
  ASSERT_TRUE(window.waitFor([&] { return app.carts->at(shop).at(target->productId) == 2; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// Rows that leave the view wait in a pool and come back with other products: a stepper being
// typed into lets go of the keyboard as its row leaves, so the entry lands on its own product
// and no later key reaches the product the row shows next.
TEST(CatalogGrid, ARowLeavingTheViewSettlesItsStepperEntryAndKeepsNoKeyboard) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  const std::string shop = app.activeTab.get();
  testing::ScreenWindow window = gridWindow(*fixture);
  ASSERT_TRUE(window.loaded());

  // The first product listed, in the cart so that its card shows the stepper.
  auto* grid = window.root()->property("model").value<CatalogGridModel*>();
  ASSERT_NE(grid, nullptr);
  ASSERT_FALSE(grid->visibleProducts().empty());
  const std::string id = grid->visibleProducts().front()->productId;
  app.setQty(id, 2);
  const QString stepperName = QStringLiteral("cardStepper_") + QString::fromStdString(id);
  ASSERT_TRUE(window.waitFor([&] {
    auto* stepper = window.find(stepperName, false);
    return stepper && stepper->isVisible();
  }));
  auto* field = window.find(stepperName)->findChild<QQuickItem*>(QStringLiteral("stepperField"));
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  window.pump();
  QTest::keyClick(&window.window(), Qt::Key_7, Qt::NoModifier);
  window.pump();
  ASSERT_TRUE(field->hasActiveFocus());

  // The rep swipes far down the list: the first row leaves the view.
  auto* rows = window.find(QStringLiteral("catalogRows"));
  rows->setProperty("contentY", 6 * rows->height());
  window.pump();
  EXPECT_FALSE(field->hasActiveFocus());
  ASSERT_TRUE(window.waitFor([&] { return app.carts->at(shop).at(id) == 7; }));

  // Keys typed now reach no stepper, even once something else takes the keyboard.
  const auto cartBefore = app.carts->at(shop);
  QTest::keyClick(&window.window(), Qt::Key_5, Qt::NoModifier);
  window.pump();
  window.find(QStringLiteral("catalogSearchInput"))->forceActiveFocus();
  window.pump();
  EXPECT_EQ(app.carts->at(shop), cartBefore);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The card of `productId` in the grid, if a row shows it.
QQuickItem* cardOf(testing::ScreenWindow& window, const std::string& productId) {
  QQuickItem* item = window.find(QStringLiteral("cardStepper_") + QString::fromStdString(productId), false);
  while (item != nullptr && !item->property("cardExtra").isValid()) item = item->parentItem();
  return item;
}

// A sync that moves the cards of the first row while a stepper there is typed into: the entry
// lands on the product it was typed for, no later key reaches the product the card shows next,
// and a card's open stock sheet keeps its product. Each case is a sync that puts another
// product in the first card (`last`: the product listed last; each `round` outdoes the one
// before).
TEST(CatalogGrid, TypedQuantityDuringSyncLandsOnItsOwnProduct) {
  struct Case {
    const char* name;
    model::CatalogSort sort;
    // The window is not active while the sync lands (the rep looks at another app): the row
    // keeps the focus without the keyboard, and the window's return hands the keyboard back
    // down the focus chain.
    bool away;
    std::function<void(ScreenFixture&, int round, const std::string& last)> sync;
  };
  // What the sync brings comes from the development server, as a sync brings it: rows written
  // into the local file would be local changes, uploaded and then undone by the server's next
  // checkpoint at some later step of the test.
  const auto fromServer = [](ScreenFixture& fixture,
                             const std::function<void(devserver::ServerData&)>& writes) {
    auto& data = fixture.server()->data();
    data.inTransaction([&] { writes(data); });
    fixture.server()->notifyChanged();
  };
  const auto stockOvertakes = [fromServer](ScreenFixture& fixture, int round,
                                           const std::string& id) {
    const std::string location = fixture.app().storeLocationId();
    fromServer(fixture, [&](devserver::ServerData& data) {
      data.putRow("commerce_inventory", {{"id", "inv-sync-" + std::to_string(round)},
                                         {"product_id", id},
                                         {"location_id", location},
                                         {"qty", 100000 * (round + 1)}});
    });
  };
  const std::vector<Case> cases = {
      {"a product that sorts first arrives", model::CatalogSort::nameAsc, false,
       [fromServer](ScreenFixture& fixture, int round, const std::string&) {
         // The product and its price in one checkpoint, as a sync applies them: two separate
         // changes could reach the catalogue apart, the second at any later step of the test.
         const std::string id = "p-arrival-" + std::to_string(round);
         fromServer(fixture, [&](devserver::ServerData& data) {
           data.putRow("commerce_products",
                       {{"id", id},
                        {"name", "000" + std::to_string(9 - round) + " وصل الآن"},
                        {"category_key", ""}});
           data.putRow("commerce_product_prices",
                       {{"id", "pr-" + id}, {"product_id", id}, {"price", 4}});
         });
       }},
      {"the last product's stock overtakes the rest", model::CatalogSort::stockDesc, false,
       stockOvertakes},
      {"the stock overtakes while the window is not active", model::CatalogSort::stockDesc, true,
       stockOvertakes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixture = ScreenFixture::make("seeded");
    auto& app = fixture->app();
    const std::string shop = app.activeTab.get();
    app.setCatalogSort(c.sort);
    testing::ScreenWindow window = gridWindow(*fixture);
    ASSERT_TRUE(window.loaded());
    auto* grid = window.root()->property("model").value<CatalogGridModel*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->visibleProducts().size(), 2u);
    const auto firstShown = [&] { return grid->visibleProducts().front()->productId; };
    // The window has laid out what changed (the list's rows, the cards' contents): what a tap
    // then meets is what the rep sees. Waited for, as long as it takes the machine.
    const auto laidOut = [&] {
      return window.waitFor([&] { return !QQuickTest::qIsPolishScheduled(&window.window()); });
    };

    // The first card's product, in the cart so that its card shows the stepper; the rep types.
    const std::string typed = firstShown();
    app.setQty(typed, 2);
    const QString stepperName = QStringLiteral("cardStepper_") + QString::fromStdString(typed);
    ASSERT_TRUE(window.waitFor([&] {
      auto* stepper = window.find(stepperName, false);
      return stepper && stepper->isVisible();
    }));
    auto* field = window.find(stepperName)->findChild<QQuickItem*>(QStringLiteral("stepperField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(laidOut());
    window.click(field);
    // The field takes the keyboard and then (queued) selects its entry, which the typing replaces.
    ASSERT_TRUE(window.waitFor([&] {
      return field->hasActiveFocus() &&
             field->property("selectedText").toString() == field->property("text").toString();
    }));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("2"));
    QTest::keyClick(&window.window(), Qt::Key_1, Qt::NoModifier);
    QTest::keyClick(&window.window(), Qt::Key_2, Qt::NoModifier);
    window.pump();
    ASSERT_EQ(field->property("text").toString(), QStringLiteral("12"));
    const auto cartBefore = app.carts->at(shop);

    // The sync puts another product in that card.
    if (c.away) {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QCoreApplication::sendEvent(&window.window(), &out);
    }
    c.sync(*fixture, 0, grid->visibleProducts().back()->productId);
    ASSERT_TRUE(window.waitFor([&] { return firstShown() != typed; }));
    ASSERT_TRUE(laidOut());
    if (c.away) {
      QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
      QCoreApplication::sendEvent(&window.window(), &in);
    }
    window.pump();
    const std::string arrived = firstShown();
    EXPECT_EQ(app.carts->at(shop).at(typed), 12);

    // The next digit and the end of editing reach no product.
    QTest::keyClick(&window.window(), Qt::Key_5, Qt::NoModifier);
    window.pump();
    window.find(QStringLiteral("catalogSearchInput"))->forceActiveFocus();
    window.pump();
    auto expected = cartBefore;
    expected[typed] = 12;
    EXPECT_EQ(app.carts->at(shop), expected);
    EXPECT_EQ(app.carts->at(shop).count(arrived), 0u);

    // The stock sheet of the first card, open while the next sync moves the cards, keeps its
    // product.
    ASSERT_TRUE(laidOut());
    QQuickItem* card = cardOf(window, arrived);
    ASSERT_NE(card, nullptr);
    window.click(card->findChild<QQuickItem*>(QStringLiteral("cardChips")));
    ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("availabilityTitle"), false) != nullptr; }));
    const QString sheetTitle = window.textOf(QStringLiteral("availabilityTitle"));
    EXPECT_EQ(sheetTitle.toStdString(), model::catalogProductIndex().at(arrived).name);
    c.sync(*fixture, 1, grid->visibleProducts().back()->productId);
    ASSERT_TRUE(window.waitFor([&] { return firstShown() != arrived; }));
    ASSERT_TRUE(laidOut());
    EXPECT_EQ(card->property("productId").toString().toStdString(), firstShown());
    EXPECT_EQ(window.textOf(QStringLiteral("availabilityTitle")), sheetTitle);
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
