// The product editor's sheets of other families, driven through the real editor offscreen: the
// barcode row's scan button and its capture sheet fed by the camera, the camera among the photo
// sources (and the library where there is no camera), and the categories page's editor for a
// new category, whose category the product takes.
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "devserver/dev_server.h"
#include "platform/barcode/testing/barcode_images.h"
#include "platform/image_picker.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/catalog/testing/editor_test_support.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/settings/settings_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using platform::qtcam::testing::ImageCameraBackend;
using testing::ScreenFixture;
using testing::ScreenWindow;

// The editor of the seeded catalogue's first product, with a camera fed by the test.
struct EditorRig {
  explicit EditorRig(QSize size = {1180, 820}, Qt::LayoutDirection direction = Qt::RightToLeft)
      : fixture(ScreenFixture::make("seeded")) {
    fixture->context()->setCamera(camera);
    fixture->context()->setImagePicker(library);
    row = fixture->app().syncedProducts->front();
    window = std::make_unique<ScreenWindow>(testing::ScreenOptions{
        .source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml")),
        .initialProperties = {{QStringLiteral("context"),
                               QVariant::fromValue<QObject*>(fixture->context())},
                              {QStringLiteral("productId"), QString::fromStdString(row.id)}},
        .size = size,
        .direction = direction,
        .prepareEngine =
            [](QQmlEngine& engine) {
              prepareScanningEngine(engine);
              prepareSettingsEngine(engine);
            },
        .pump = [this] { fixture->pump(); },
    });
    if (window->loaded()) {
      editor = qobject_cast<ProductEditorModel*>(
          window->root()->property("model").value<QObject*>());
    }
  }
  state::AppState& app() { return fixture->app(); }
  std::string stored(const std::string& column) {
    return testing::storedColumn(fixture->harness(), row.id, column);
  }
  // Waits until the named item has slid fully into the window (a sheet or page has risen).
  bool risen(const QString& name) {
    return window->waitFor([&] {
      QQuickItem* item = window->find(name, false);
      const QRectF shape = window->geometryOf(name);
      return item && item->isVisible() &&
             QRectF(QPointF(0, 0), QSizeF(window->window().size())).contains(shape);
    });
  }
  // Saves the form and waits for the editor to ask to close.
  bool save() {
    QSignalSpy dismissed(window->root(), SIGNAL(dismissed()));
    window->click(QStringLiteral("productEditorSave"));
    return window->waitFor([&] { return dismissed.count() == 1; });
  }

  std::unique_ptr<ScreenFixture> fixture;
  std::shared_ptr<ImageCameraBackend> camera = std::make_shared<ImageCameraBackend>();
  std::shared_ptr<platform::FakeImagePicker> library =
      std::make_shared<platform::FakeImagePicker>();
  store::SyncedProduct row;
  std::unique_ptr<ScreenWindow> window;
  ProductEditorModel* editor = nullptr;
};

QImage imageOf(const platform::Frame& grey) {
  return QImage(grey.bytes.data(), grey.width, grey.height, grey.rowStride,
                QImage::Format_Grayscale8)
      .copy();
}

// The price stands at the right edge of its field in either direction: right to left, that
// is beside its label.
TEST(ProductEditorPrice, ThePriceTextStandsAtTheRightEdgeOfItsField) {
  for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    EditorRig rig({1180, 820}, direction);
    ASSERT_TRUE(rig.window->loaded()) << rig.window->warnings().join('\n').toStdString();
    auto& window = *rig.window;
    window.pump();
    QQuickItem* field = window.find(QStringLiteral("productPrice"));
    ASSERT_NE(field, nullptr);
    auto* input = field->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    const QString text = input->property("text").toString();
    ASSERT_FALSE(text.isEmpty());
    QRectF first;
    QRectF last;
    QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, last),
                              Q_ARG(int, static_cast<int>(text.size())));
    const QRectF shown = window.geometryOf(QStringLiteral("productPrice"));
    const double right = input->mapToScene(QPointF(std::max(first.x(), last.x()), 0)).x();
    EXPECT_NEAR(right, shown.right(), 3);
    EXPECT_GT(input->mapToScene(QPointF(std::min(first.x(), last.x()), 0)).x(), shown.center().x());
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

TEST(ProductEditorScan, AFedBarcodeFillsTheFieldThroughTheCaptureSheet) {
  EditorRig rig;
  ASSERT_TRUE(rig.window->loaded()) << rig.window->warnings().join('\n').toStdString();
  ASSERT_NE(rig.editor, nullptr);
  auto& window = *rig.window;
  QQuickItem* scan = window.find(QStringLiteral("productBarcodeScan"));
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(window.textOf(QStringLiteral("productBarcode")), QString::fromStdString(rig.row.barcode));

  // The scan button opens the capture sheet with the live camera.
  window.click(scan);
  ASSERT_TRUE(rig.editor->scanningBarcode());
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
  ASSERT_TRUE(rig.risen(QStringLiteral("captureClose")));

  // The close button leaves the barcode as it was.
  window.click(QStringLiteral("captureClose"));
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 0; }));
  EXPECT_FALSE(rig.editor->scanningBarcode());
  EXPECT_EQ(rig.editor->barcode(), QString::fromStdString(rig.row.barcode));

  // Again, and the camera sees a code: it fills the field and the sheet closes.
  window.click(QStringLiteral("productBarcodeScan"));
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
  const std::string code = "4006381333931";
  const QImage frame = imageOf(
      platform::testing::barcodeFrame(platform::BarcodeSymbology::code128, code, 1280, 720));
  ASSERT_TRUE(window.waitFor([&] {
    rig.camera->feed(frame);
    if (auto* reader = window.root()->findChild<BarcodeCameraReader*>()) {
      if (reader->scanner()) reader->scanner()->waitForDecoding();
    }
    return !rig.editor->scanningBarcode();
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("productBarcode")), QString::fromStdString(code));
  EXPECT_TRUE(rig.editor->hasUnsavedChanges());
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 0; }));

  ASSERT_TRUE(rig.save());
  EXPECT_EQ(rig.stored("barcode"), code);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(ProductEditorCamera, TheShutterTakesTheLatestFrameAndCancelKeepsThePicture) {
  EditorRig rig({390, 844});
  ASSERT_TRUE(rig.window->loaded()) << rig.window->warnings().join('\n').toStdString();
  ASSERT_NE(rig.editor, nullptr);
  auto& window = *rig.window;
  const auto openCamera = [&] {
    window.click(QStringLiteral("productPhotoTile"));
    EXPECT_TRUE(window.waitFor([&] {
      QQuickItem* source = window.find(QStringLiteral("productPhotoSource_camera"), false);
      return source && window.geometryOf(QStringLiteral("productPhotoSource_cancel")).bottom() <= 844;
    }));
    EXPECT_EQ(window.textOf(QStringLiteral("productPhotoSourceTitle_camera")),
              QStringLiteral("التقاط صورة"));
    window.click(QStringLiteral("productPhotoSource_camera"));
    EXPECT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
  };

  openCamera();
  EXPECT_FALSE(rig.editor->showImageSourceMenu());
  // Nothing to take before the first frame.
  EXPECT_FALSE(window.find(QStringLiteral("cameraShutter"))->isEnabled());
  QImage first(320, 240, QImage::Format_RGB32);
  first.fill(Qt::red);
  QImage latest(640, 480, QImage::Format_RGB32);
  latest.fill(Qt::blue);
  rig.camera->feed(first);
  rig.camera->feed(latest);
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("cameraShutter"))->isEnabled(); }));
  ASSERT_TRUE(rig.risen(QStringLiteral("cameraShutter")));
  window.click(QStringLiteral("cameraShutter"));
  ASSERT_TRUE(window.waitFor([&] { return !rig.editor->capturingCamera(); }));
  EXPECT_EQ(rig.camera->runningSources(), 0);
  EXPECT_EQ(rig.editor->tileContent(), QStringLiteral("picked"));
  EXPECT_EQ(rig.editor->tileImage().size(), QSize(640, 480));
  EXPECT_EQ(rig.editor->tileImage().pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(window.textOf(QStringLiteral("productPhotoBadgeText")), QStringLiteral("تغيير"));
  EXPECT_TRUE(rig.editor->hasUnsavedChanges());

  // Cancelled: the picture taken before stays.
  openCamera();
  ASSERT_TRUE(rig.risen(QStringLiteral("cameraClose")));
  window.click(QStringLiteral("cameraClose"));
  ASSERT_TRUE(window.waitFor([&] { return !rig.editor->capturingCamera(); }));
  EXPECT_EQ(rig.editor->tileImage().size(), QSize(640, 480));

  // A device whose camera cannot be used offers the photo library instead.
  rig.camera->supported = false;
  window.click(QStringLiteral("productPhotoTile"));
  ASSERT_TRUE(window.waitFor(
      [&] { return window.geometryOf(QStringLiteral("productPhotoSource_cancel")).bottom() <= 844; }));
  window.click(QStringLiteral("productPhotoSource_camera"));
  ASSERT_TRUE(window.waitFor([&] { return rig.library->pendingCount() == 1; }));
  EXPECT_FALSE(rig.editor->capturingCamera());
  rig.library->answer(testing::pictureOf(50, 40));
  EXPECT_EQ(rig.editor->tileImage().size(), QSize(50, 40));

  // Saved, the picture is queued as the product's photo: its pending file, until the upload
  // has reached the server.
  ASSERT_TRUE(rig.save());
  const auto pendingFile = rig.app().productImagePending.fileURL(rig.row.id);
  ASSERT_TRUE(pendingFile.has_value());
  EXPECT_TRUE(window.waitFor([&] {
    return std::filesystem::exists(*pendingFile) ||
           !rig.fixture->server()
                ->recorder()
                .matching("/api/commerce/products/" + rig.row.id + "/image")
                .empty();
  }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(ProductEditorCategory, ACategoryMadeInTheCategoryEditorIsChosen) {
  EditorRig rig;
  ASSERT_TRUE(rig.window->loaded()) << rig.window->warnings().join('\n').toStdString();
  ASSERT_NE(rig.editor, nullptr);
  auto& window = *rig.window;
  EXPECT_TRUE(window.find(QStringLiteral("productNewCategoryIcon"))->isVisible());
  window.click(QStringLiteral("productNewCategory"));
  ASSERT_TRUE(rig.editor->newCategoryOpen());
  ASSERT_TRUE(rig.risen(QStringLiteral("categoryEditModal")));
  EXPECT_EQ(window.textOf(QStringLiteral("categoryEditorTitle")), QStringLiteral("تصنيف جديد"));
  // A new category: no delete, the ring on hue 250, and no save without a name.
  EXPECT_FALSE(window.find(QStringLiteral("categoryDelete"), false)->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("categorySave"))->isEnabled());

  const std::string key = rig.editor->newCategory().value(QStringLiteral("key")).toString().toStdString();
  const std::string id = rig.editor->newCategory().value(QStringLiteral("id")).toString().toStdString();
  EXPECT_EQ(key, id.substr(0, 12));
  window.typeIntoField(QStringLiteral("categoryName"), QStringLiteral("  منظفات "));
  window.click(QStringLiteral("swatch_40"));
  window.click(QStringLiteral("categorySave"));
  ASSERT_TRUE(window.waitFor([&] { return !rig.editor->newCategoryOpen(); }));
  EXPECT_EQ(rig.editor->categoryKey().toStdString(), key);
  const auto stored = rig.fixture->harness().texts(
      "SELECT name || '|' || color_h FROM commerce_categories WHERE key = '" + key + "'");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front(), "منظفات|40.0");
  // Once the categories mirror has it, the picker shows it as chosen.
  ASSERT_TRUE(window.waitFor([&] {
    return window.textOf(QStringLiteral("productCategoryValue")) == QStringLiteral("منظفات");
  }));

  ASSERT_TRUE(rig.save());
  EXPECT_EQ(rig.stored("category_key"), key);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
