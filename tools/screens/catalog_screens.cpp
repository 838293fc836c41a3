// The named screens of the catalog family: the catalogue grid over the seeded app state, as
// found, while searching, with a category chosen, with no products, and after a failed load;
// the product editor for a new product and for one whose photo waits for upload.
#include <QImage>
#include <QObject>
#include <QVariant>

#include <filesystem>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

const QUrl kGrid(QStringLiteral("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml"));
const QUrl kEditor(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml"));

// Opens the editor on a product that has stock, with a photo saved but not yet uploaded.
void editWithPendingPhoto(state::AppState& app, QObject* screen) {
  std::string id;
  for (const auto& row : app.syncedProducts.get()) {
    const auto at = app.availabilityByProduct->find(row.id);
    if (at != app.availabilityByProduct->end() && at->second.totalQty > 0) {
      id = row.id;
      break;
    }
  }
  if (const auto file = app.productImagePending.fileURL(id)) {
    std::filesystem::create_directories(file->parent_path());
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(240 - y / 4, 180, 90 + x / 8));
    }
    photo.save(QString::fromStdString(file->string()), "JPG");
  }
  screen->setProperty("productId", QString::fromStdString(id));
}

// As the order workspace hosts it: the cart button, shown in the compact layout.
void asSellingHost(QObject* screen) {
  screen->setProperty("showCartToggle", true);
  screen->setProperty("hasCartOpen", true);
  screen->setProperty("toggleA11yPrefix", QStringLiteral("السلة"));
}

void setFilters(state::AppState& app, const std::string& search, const std::string& category) {
  const std::string tab = app.activeTab.get();
  state::AppState::mutate(app.catalogSearchByShop, [&](auto& byShop) { byShop[tab] = search; });
  state::AppState::mutate(app.catalogCategoryByShop, [&](auto& byShop) { byShop[tab] = category; });
}

}  // namespace

void appendCatalogScreens(QList<ScreenEntry>& entries) {
  const auto prepare = [](QQmlEngine& engine) { ui::prepareCatalogEngine(engine); };
  entries.append({QStringLiteral("CatalogGrid"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture&, QObject* screen) { asSellingHost(screen); }});
  entries.append({QStringLiteral("CatalogGridSearching"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    setFilters(fixture.app(), "صابون", "all");
                    fixture.app().setCatalogSort(model::CatalogSort::priceAsc);
                  }});
  entries.append({QStringLiteral("CatalogGridCategory"), kGrid, prepare, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    asSellingHost(screen);
                    const auto& categories = model::catalogCategories();
                    setFilters(fixture.app(), "",
                               categories.empty() ? "all" : categories[categories.size() / 2].id);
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
}

}  // namespace dz::screens
