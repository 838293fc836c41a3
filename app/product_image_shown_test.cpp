// A product's photo as the rep sees it: uploaded as the product editor does, held by the
// development server and synced back, then decoded by the app's own picture codec and drawn on
// the catalogue card, in the product editor and on the scanner's card, each in its real QML.
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/testing/shell_screen.h"
#include "devserver/dev_server.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_grid_model.h"
#include "ui/catalog/product_image_loader.h"
#include "ui/scanning/scanner_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/image_colour.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::app {
namespace {

using ui::testing::kPhotoColour;
using ui::testing::kPhotoProductId;

// Every drawn picture of the product in the window: the ProductPicture items whose loader shows
// it, delegates of lists and grids included.
std::vector<ui::ProductPicture*> picturesOf(QQuickItem* item, const QString& productId) {
  std::vector<ui::ProductPicture*> found;
  if (item == nullptr) return found;
  if (auto* picture = qobject_cast<ui::ProductPicture*>(item);
      picture && picture->loader() && picture->loader()->productId() == productId) {
    found.push_back(picture);
  }
  for (QQuickItem* child : item->childItems()) {
    auto more = picturesOf(child, productId);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

class ProductImageShown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture = ui::testing::ScreenFixture::make("photo").release(); }
  static void TearDownTestSuite() {
    delete fixture;
    fixture = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(fixture, nullptr);
    for (const auto& product : fixture->app().syncedProducts.get()) {
      if (product.id == kPhotoProductId) photographed = product;
    }
    ASSERT_FALSE(photographed.imagePath.empty()) << "the photo never came back from the server";
  }

  void open(const char* qml, QVariantMap properties) {
    window = std::make_unique<ui::testing::ScreenWindow>(
        testing::shellScreenOptions(*fixture, qml, std::move(properties)));
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
  }

  // Waits until the product's picture is drawn somewhere in the window, then checks that the
  // photo's colour is what shows there (not the placeholder's).
  void expectPhotoShown() {
    const QString id = QString::fromLatin1(kPhotoProductId);
    ASSERT_TRUE(window->waitFor([&] {
      for (auto* picture : picturesOf(window->window().contentItem(), id)) {
        if (picture->isVisible() && picture->loader()->hasImage()) return true;
      }
      return false;
    })) << "no picture of the product was ever shown";
    // A card that slides in shows the photo once it stands still: look until then.
    const bool seen = window->waitFor([&] {
      const QImage shot = window->grab();
      const qreal scale = shot.width() / qreal(window->window().width());
      for (auto* picture : picturesOf(window->window().contentItem(), id)) {
        if (!picture->isVisible() || !picture->loader()->hasImage()) continue;
        const QRectF box = picture->mapRectToScene(picture->boundingRect());
        const QRect pixels = QRectF(box.topLeft() * scale, box.size() * scale).toRect();
        if (ui::testing::imageHasColour(shot.copy(pixels), QColor::fromRgb(kPhotoColour), 12)) {
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(seen) << "the photo's colour is nowhere on the product's picture";
  }

  static ui::testing::ScreenFixture* fixture;
  store::SyncedProduct photographed;
  std::unique_ptr<ui::testing::ScreenWindow> window;
};

ui::testing::ScreenFixture* ProductImageShown::fixture = nullptr;

TEST_F(ProductImageShown, OnTheCatalogueCard) {
  ASSERT_NO_FATAL_FAILURE(open("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml", {}));
  auto* grid = window->root()->findChild<ui::CatalogGridModel*>();
  ASSERT_NE(grid, nullptr);
  // The rep searches for the product: its card is the one the grid shows.
  grid->setSearchText(QString::fromStdString(photographed.name));
  ASSERT_NO_FATAL_FAILURE(expectPhotoShown());
}

TEST_F(ProductImageShown, InTheProductEditor) {
  ASSERT_NO_FATAL_FAILURE(open("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml",
                               {{QStringLiteral("productId"), QString::fromLatin1(kPhotoProductId)}}));
  ASSERT_NO_FATAL_FAILURE(expectPhotoShown());
}

TEST_F(ProductImageShown, OnTheScannersCard) {
  ASSERT_FALSE(photographed.barcode.empty());
  platform::qtcam::testing::ImageCameraBackend camera;
  ASSERT_NO_FATAL_FAILURE(open("qrc:/qt/qml/Dz/Scanning/ScannerView.qml",
                               {{QStringLiteral("camera"), QVariant::fromValue<QObject*>(&camera)}}));
  auto* scanner = window->root()->findChild<ui::ScannerModel*>();
  ASSERT_NE(scanner, nullptr);
  scanner->handleScannedCode(QString::fromStdString(photographed.barcode));
  ASSERT_TRUE(window->waitFor([&] { return window->find("confirmationCard")->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(expectPhotoShown());
}

// The grid's cells are reused for other products as the rep searches back and forth: a cell
// never pairs one product's id with another's image path, so the app asks the platform only for
// the pictures of products that have one, and the photo lands on its own product's card alone.
TEST_F(ProductImageShown, ImageLoadPairingWhileTheGridsCellsAreReused) {
  ASSERT_NO_FATAL_FAILURE(open("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml", {}));
  auto* grid = window->root()->findChild<ui::CatalogGridModel*>();
  ASSERT_NE(grid, nullptr);
  // A card of the product is shown (its picture item shows only while it has a picture).
  auto shows = [&](const QString& id) {
    for (auto* picture : picturesOf(window->window().contentItem(), id)) {
      if (picture->parentItem() != nullptr && picture->parentItem()->isVisible()) return true;
    }
    return false;
  };
  // The other product: one without a picture that the unfiltered grid shows.
  std::set<std::string> withPicture;
  // A copy: a sync that publishes the products again frees the list it was found in.
  std::optional<store::SyncedProduct> other;
  ASSERT_TRUE(window->waitFor([&] {
    for (const auto& product : fixture->app().syncedProducts.get()) {
      if (!product.imagePath.empty()) withPicture.insert(product.id);
      if (!other && product.imagePath.empty() && shows(QString::fromStdString(product.id))) {
        other = product;
      }
    }
    return other.has_value();
  }));
  const QString photoId = QString::fromLatin1(kPhotoProductId);
  const QString otherId = QString::fromStdString(other->id);
  grid->setSearchText(QString::fromStdString(photographed.name));
  ASSERT_NO_FATAL_FAILURE(expectPhotoShown());

  fixture->server()->recorder().clear();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The photo's cell takes a product without a picture, then the photo's product again; the
    // rep clears the field before each name.
    grid->clearSearch();
    window->pump();
    grid->setSearchText(QString::fromStdString(other->name));
    ASSERT_TRUE(window->waitFor([&] { return shows(otherId); })) << other->name;
    window->pump();
    for (auto* picture : picturesOf(window->window().contentItem(), otherId)) {
      EXPECT_FALSE(picture->loader()->hasImage()) << "the photo shows on " << other->id;
    }
    grid->clearSearch();
    window->pump();
    grid->setSearchText(QString::fromStdString(photographed.name));
    ASSERT_TRUE(window->waitFor([&] {
      for (auto* picture : picturesOf(window->window().contentItem(), photoId)) {
        if (picture->isVisible() && picture->loader()->hasImage()) return true;
      }
      return false;
    }));
  }
  window->pump();
  for (const auto& request : fixture->server()->recorder().all()) {
    const auto at = request.target.find("/api/commerce/products/");
    if (at == std::string::npos || !request.target.ends_with("/image")) continue;
    const auto start = at + std::string("/api/commerce/products/").size();
    const std::string id = request.target.substr(start, request.target.size() - start - 6);
    EXPECT_TRUE(withPicture.contains(id)) << "asked the platform for a picture of " << id;
  }
}

}  // namespace
}  // namespace dz::app
