// The cheque photo of a new cheque payment: required before the button enables, taken through
// the app's picture picker (or the file dialog picker), kept across a cancel and a method
// change, and written to the cheques folder under the payment's id before the payment is
// recorded.
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image_picker.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "platform/qt/qt_image_codec.h"
#include "ui/catalog/photo_file_picker.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

namespace fs = std::filesystem;
using testing::CustomersFixture;
using testing::makeShop;

std::shared_ptr<const platform::Image> pictureOf(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF3366AAu);
  return platform::QtImageCodec::fromArgb(width, height, pixels.data());
}

std::vector<fs::path> filesIn(const fs::path& directory) {
  std::vector<fs::path> files;
  if (!fs::exists(directory)) return files;
  for (const auto& entry : fs::directory_iterator(directory)) files.push_back(entry.path());
  return files;
}

class ChequePhotoSection : public ::testing::Test, public CustomersFixture {
 protected:
  ChequePhotoSection() {
    setShops({makeShop("shop", "بقالة النور")});
    state().selectCustomer("shop");
    context.setImagePicker(picker);
    model.setContext(&context);
    model.editAmount(QStringLiteral("250"));
  }
  // A photo from the library, where the camera cannot be used.
  void fromLibrary(std::shared_ptr<const platform::Image> image) {
    model.capturePhoto();
    model.cameraUnavailable();
    picker->answer(std::move(image));
  }
  std::shared_ptr<platform::FakeImagePicker> picker =
      std::make_shared<platform::FakeImagePicker>();
  PaymentModalModel model;
};

QImage photoOf(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB32);
  photo.fill(QColor(40, 90, 160));
  return photo;
}

TEST_F(ChequePhotoSection, ANewChequeIsRefusedWithoutAPhotoAndTheSectionFollowsTheMethod) {
  EXPECT_FALSE(model.showsChequeSection());
  model.selectMethod(QString::fromUtf8("شيك"));
  EXPECT_TRUE(model.showsChequeSection());
  EXPECT_FALSE(model.confirmEnabled());

  model.capturePhoto();
  EXPECT_TRUE(model.capturing());
  EXPECT_TRUE(model.showCapture());
  model.capturePhoto();  // one request at a time
  model.cameraCaptured(photoOf(400, 300));
  EXPECT_FALSE(model.capturing());
  EXPECT_FALSE(model.showCapture());
  EXPECT_TRUE(model.hasChequePhoto());
  EXPECT_TRUE(model.chequeThumbnail().startsWith(QStringLiteral("data:image/jpeg;base64,")));
  EXPECT_TRUE(model.confirmEnabled());
  EXPECT_EQ(picker->pendingCount(), 0u);

  // A cancelled retake keeps the photo; a retake with a picture replaces it.
  const QString first = model.chequeThumbnail();
  model.capturePhoto();
  model.cameraCaptured(QImage());
  EXPECT_FALSE(model.showCapture());
  EXPECT_EQ(model.chequeThumbnail(), first);
  model.capturePhoto();
  model.cameraCaptured(photoOf(100, 900));
  EXPECT_NE(model.chequeThumbnail(), first);

  // Where the camera cannot be used, the taker closes and the library is asked; a cancel there
  // keeps the photo too.
  const QString second = model.chequeThumbnail();
  model.capturePhoto();
  model.cameraUnavailable();
  EXPECT_FALSE(model.showCapture());
  EXPECT_TRUE(model.capturing());
  ASSERT_EQ(picker->pendingCount(), 1u);
  picker->answer(nullptr);
  EXPECT_FALSE(model.capturing());
  EXPECT_EQ(model.chequeThumbnail(), second);

  // Remove brings the placeholder back and disables the button again.
  model.removePhoto();
  EXPECT_FALSE(model.hasChequePhoto());
  EXPECT_FALSE(model.confirmEnabled());

  // Another method needs no photo; the photo taken meanwhile stays with the modal.
  fromLibrary(pictureOf(64, 64));
  model.selectMethod(QString::fromUtf8("نقدًا"));
  EXPECT_FALSE(model.showsChequeSection());
  EXPECT_TRUE(model.confirmEnabled());
  model.selectMethod(QString::fromUtf8("شيك"));
  EXPECT_TRUE(model.hasChequePhoto());
}

TEST_F(ChequePhotoSection, SavingWritesThePhotoUnderThePaymentIdInTheChequesFolderFirst) {
  model.selectMethod(QString::fromUtf8("شيك"));
  fromLibrary(pictureOf(3200, 1600));
  model.save();
  // The file is there at once, before the record has run.
  const auto files = filesIn(state().chequesDirectory());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), state().chequesDirectory());
  EXPECT_EQ(files[0].extension(), ".jpg");
  const std::string id = files[0].stem().string();
  EXPECT_EQ(id.size(), 36u);  // a UUID
  // Reduced to 1600 pixels on the longer side.
  const QImage written(QString::fromStdString(files[0].string()));
  EXPECT_EQ(written.width(), 1600);
  EXPECT_EQ(written.height(), 800);

  EXPECT_TRUE(harness.waitUntil([&] {
    return harness.texts("SELECT customer_id || '|' || amount || '|' || method FROM "
                         "commerce_payments WHERE id = '" + id + "'") ==
           std::vector<std::string>{"shop|250.0|شيك"};
  }));
}

TEST_F(ChequePhotoSection, APhotoTakenUnderAnotherMethodIsNotSaved) {
  model.selectMethod(QString::fromUtf8("شيك"));
  fromLibrary(pictureOf(50, 50));
  model.selectMethod(QString::fromUtf8("تحويل"));
  model.save();
  EXPECT_TRUE(harness.waitUntil(
      [&] { return harness.texts("SELECT method FROM commerce_payments").size() == 1; }));
  EXPECT_TRUE(filesIn(state().chequesDirectory()).empty());
}

TEST_F(ChequePhotoSection, TheFileDialogPickerReadsTheChosenFileOrAnswersNothing) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("cheque.png"));
  QImage image(320, 200, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(good));
  const QString bad = dir.filePath(QStringLiteral("notes.png"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }

  FileDialogPhotoPicker files;
  QSignalSpy openings(&files, &FileDialogPhotoPicker::openChanged);
  std::vector<std::shared_ptr<const platform::Image>> answers;
  const auto ask = [&] {
    files.capture([&](std::shared_ptr<const platform::Image> picked) { answers.push_back(picked); });
  };
  ask();
  EXPECT_TRUE(files.isOpen());
  files.choose(QUrl::fromLocalFile(good));
  EXPECT_FALSE(files.isOpen());
  ask();
  files.choose(QUrl::fromLocalFile(bad));
  ask();
  files.cancel();
  ask();
  ask();  // a new request answers the waiting one with nothing
  files.choose(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
  ASSERT_EQ(answers.size(), 5u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->width(), 320);
  EXPECT_EQ(answers[0]->height(), 200);
  for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_FALSE(answers[i]) << i;
  files.cancel();  // nothing waits: nothing happens
  EXPECT_EQ(answers.size(), 5u);
  EXPECT_GE(openings.count(), 8);
}

TEST_F(ChequePhotoSection, AModalGoneBeforeThePickerAnswersIsLeftAlone) {
  auto transient = std::make_unique<PaymentModalModel>();
  transient->setContext(&context);
  transient->capturePhoto();
  transient->cameraUnavailable();
  transient.reset();
  picker->answer(pictureOf(10, 10));  // must not touch the destroyed modal
  SUCCEED();
}

}  // namespace
}  // namespace dz::ui

namespace dz::ui {
namespace {

// Without a usable camera and without a picker of the app's own, the section opens its file
// dialog and takes the chosen file.
TEST(ChequePhotoSectionScreen, TheFileDialogOpensWhereTheAppHasNoPicker) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto camera = std::make_shared<platform::qtcam::testing::ImageCameraBackend>();
  camera->supported = false;
  fixture->context()->setCamera(camera);
  fixture->app().selectCustomer("cus-0003");
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/PaymentModal.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                               {"isPresented", true},
                               {"shopName", QStringLiteral("x")},
                               {"balance", 10}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.click("paymentMethod2"));
  window.click("chequeCapture");
  auto* payment = window.root()->findChild<PaymentModalModel*>();
  ASSERT_NE(payment, nullptr);
  auto* files = qobject_cast<FileDialogPhotoPicker*>(payment->fileDialog());
  ASSERT_NE(files, nullptr);
  EXPECT_TRUE(window.waitFor([&] { return files->isOpen(); }));
  EXPECT_TRUE(payment->capturing());

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cheque.png"));
  QImage image(300, 150, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(file));
  files->choose(QUrl::fromLocalFile(file));
  EXPECT_TRUE(window.waitFor([&] { return window.find("chequeCard")->isVisible(); }));
  EXPECT_FALSE(files->isOpen());
  EXPECT_TRUE(window.find("paymentConfirm")->isEnabled() == false);  // no amount yet
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
