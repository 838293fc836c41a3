// The named screens of the catalog family: the catalogue grid over the seeded app state, as
// found, while searching, with a category chosen, with a card's stock-by-location sheet up,
// while the catalogue loads, with no products, and after a failed load; the product editor for
// a new product, for one whose photo waits for upload, with its barcode capture sheet up, and
// with its discard and delete confirmations.
#include <QImage>
#include <QObject>
#include <QVariant>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "model/registries.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/settings/settings_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

// Both addresses are compiled-in Qt resources, so a page has to be registered under this exact
// path before an entry can load it. Every entry below uses one of these two pages and differs in
// its seed, its engine setup or the step run on the loaded screen.
const QUrl kGrid(QStringLiteral("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml"));
const QUrl kEditor(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml"));

// Opens the editor on a product that has stock, with a photo saved but not yet uploaded.
void editWithPendingPhoto(state::AppState& app, QObject* screen) {
  std::string id;
  // Takes the first synced product whose total quantity is above zero. A product with no
  // availability record is passed over just like one with zero stock, so the seeded state has to
  // hold a stocked product for this to pick one.
  for (const auto& row : app.syncedProducts.get()) {
    const auto at = app.availabilityByProduct->find(row.id);
    if (at != app.availabilityByProduct->end() && at->second.totalQty > 0) {
      id = row.id;
      break;
    }
  }
  if (const auto file = app.productImagePending.fileURL(id)) {
    // QImage::save does not create missing folders and reports failure only through its return
    // value, so the parent folder has to exist before the photo is written.
    std::filesystem::create_directories(file->parent_path());
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      // A plain gradient stands in for a photo, and each channel stays within 0 to 255: red falls
      // from 240 at the top to 121 at the bottom row (240 - 479 / 4), and blue rises from 90 to
      // 169 at the right edge (90 + 639 / 8).
      for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(240 - y / 4, 180, 90 + x / 8));
    }
    photo.save(QString::fromStdString(file->string()), "JPG");
  }
  // Set last, so the pending photo is already on disk when the editor learns which product it
  // shows.
  screen->setProperty("productId", QString::fromStdString(id));
}

// As the order workspace hosts it: the cart button, shown in the compact layout.
void asSellingHost(QObject* screen) {
  screen->setProperty("showCartToggle", true);
  screen->setProperty("hasCartOpen", true);
  screen->setProperty("toggleA11yPrefix", QStringLiteral("السلة"));
}

// Search text and category are stored per shop tab, so this writes only the entries of the tab
// that is active now and leaves the other tabs as they were. A caller that wants another tab has
// to switch to it first.
void setFilters(state::AppState& app, const std::string& search, const std::string& category) {
  const std::string tab = app.activeTab.get();
  state::AppState::mutate(app.catalogSearchByShop, [&](auto& byShop) { byShop[tab] = search; });
  state::AppState::mutate(app.catalogCategoryByShop, [&](auto& byShop) { byShop[tab] = category; });
}

// Lets the screen lay out and its app state settle.
void settle(ui::testing::ScreenFixture& fixture) {
  // A fixed number of turns rather than a wait for a condition: work that one turn queues, such as
  // a binding update that posts another event, gets handled in a later one. Both the Qt event
  // queue and the fixture are driven on each turn.
  for (int turn = 0; turn < 20; ++turn) {
    QCoreApplication::processEvents();
    fixture.pump();
  }
}

// Opens the stock-by-location sheet of the first card that shows stock chips.
void openFirstStockSheet(ui::testing::ScreenFixture& fixture, QObject* screen) {
  // The cards have to exist and be laid out before the search below can find their chips.
  settle(fixture);
  auto* grid = qobject_cast<QQuickItem*>(screen);
  if (!grid || !grid->window()) return;
  QQuickItem* chips = nullptr;
  // Walks the visual tree depth first, parent before children. It is a std::function because the
  // lambda calls itself by name. Once chips is set the walk still runs to its end, but the first
  // match is kept. isVisible also takes hidden parents into account, so chips inside a hidden card
  // are skipped.
  std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
    if (!chips && item->objectName() == QStringLiteral("cardChips") && item->isVisible()) {
      chips = item;
    }
    for (QQuickItem* child : item->childItems()) find(child);
  };
  // Starts at the window's root item, not at the screen, so the search covers everything shown in
  // the window.
  find(grid->window()->contentItem());
  if (chips == nullptr) return;
  // Emits the item's clicked signal by name instead of sending a pointer event, so no position is
  // needed, but the name must keep matching the QML.
  QMetaObject::invokeMethod(chips, "clicked");
  waitForSheetToRise(fixture, *grid->window());
}

}  // namespace

void appendCatalogScreens(QList<ScreenEntry>& entries) {
  // Captures nothing, so the entries can hold copies of it after this function returns.
  const auto prepare = [](QQmlEngine& engine) { ui::prepareCatalogEngine(engine); };
  entries.append({QStringLiteral("CatalogGrid"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture&, QObject* screen) { asSellingHost(screen); }});
  entries.append({QStringLiteral("CatalogGridSearching"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    // The category is set to "all" so that only the search text narrows the grid.
                    setFilters(fixture.app(), "صابون", "all");
                    fixture.app().setCatalogSort(model::CatalogSort::priceAsc);
                  }});
  entries.append({QStringLiteral("CatalogGridCategory"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    const auto& categories = model::catalogCategories();
                    // Picks the middle category: with 5 categories that is index 2, with 1 it is
                    // index 0. The check for an empty list comes first because index 0 would then
                    // be out of range.
                    setFilters(fixture.app(), "",
                               categories.empty() ? "all" : categories[categories.size() / 2].id);
                  }});
  entries.append({QStringLiteral("CatalogGridStockSheet"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    openFirstStockSheet(fixture, screen);
                  }});
  // The sort menu open under its button.
  entries.append({QStringLiteral("CatalogGridSortMenu"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    tapNamed(fixture, screen, QStringLiteral("catalogSort"));
                  }});
  entries.append({QStringLiteral("CatalogGridLoading"), kGrid, prepare, QStringLiteral("empty"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) {
                    model::setCatalogProducts({});
                    // The product list is replaced through a free function that is not handed the
                    // app, so the change is announced here by hand.
                    fixture.app().objectChanged();
                    // The loading, empty and failed entries all clear the products the same way;
                    // this load state is the only thing that tells them apart.
                    fixture.app().catalogLoad.set(state::AppState::SyncLoad::loading);
                  }});
  entries.append({QStringLiteral("CatalogGridEmpty"), kGrid, prepare, QStringLiteral("empty"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) {
                    model::setCatalogProducts({});
                    fixture.app().objectChanged();
                    fixture.app().catalogLoad.set(state::AppState::SyncLoad::loaded);
                  }});
  entries.append({QStringLiteral("CatalogGridFailed"), kGrid, prepare, QStringLiteral("empty"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) {
                    model::setCatalogProducts({});
                    fixture.app().objectChanged();
                    fixture.app().catalogLoad.set(state::AppState::SyncLoad::failed);
                  }});
  entries.append({QStringLiteral("ProductEditorNew"), kEditor, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture&, QObject* screen) {
                    screen->setProperty("isNew", true);
                  }});
  entries.append({QStringLiteral("ProductEditorPendingPhoto"), kEditor, prepare,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    editWithPendingPhoto(fixture.app(), screen);
                  }});
  // The editor's confirmations: leaving a new product with a name typed, deleting a product.
  entries.append({QStringLiteral("ProductEditorDiscardDialog"), kEditor, prepare,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    screen->setProperty("isNew", true);
                    // The editor's model is read only after the screen has settled. If it is still
                    // null, the step ends without opening a dialog.
                    settle(fixture);
                    if (auto* editor = screen->property("model").value<QObject*>()) {
                      // The name goes in before requestCancel, so the editor already holds a
                      // change to lose when it is asked to close.
                      editor->setProperty("name", QStringLiteral("شاي أخضر ٢٥ كيس"));
                      QMetaObject::invokeMethod(editor, "requestCancel");
                    }
                  }});
  entries.append({QStringLiteral("ProductEditorDeleteDialog"), kEditor, prepare,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    // Deleting needs an existing product, so the pending-photo setup is reused to
                    // load one.
                    editWithPendingPhoto(fixture.app(), screen);
                    settle(fixture);
                    if (auto* editor = screen->property("model").value<QObject*>()) {
                      QMetaObject::invokeMethod(editor, "requestDelete");
                    }
                  }});
  // The editor with the barcode capture sheet of its scan button up, over a live camera.
  entries.append({QStringLiteral("ProductEditorScanning"), kEditor,
                  [](QQmlEngine& engine) {
                    ui::prepareScanningEngine(engine);
                    ui::prepareSettingsEngine(engine);
                  },
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    // Put on the context before the scanner opens, so the image-backed camera is
                    // already in place when openBarcodeScanner runs.
                    fixture.context()->setCamera(
                        std::make_shared<platform::qtcam::testing::ImageCameraBackend>());
                    editWithPendingPhoto(fixture.app(), screen);
                    if (auto* editor = screen->property("model").value<QObject*>()) {
                      QMetaObject::invokeMethod(editor, "openBarcodeScanner");
                    }
                    waitForSheetToRise(fixture, screen);
                  }});
}

}  // namespace dz::screens
