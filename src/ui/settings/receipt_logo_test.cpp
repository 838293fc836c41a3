// The receipt logo: a picked file turned into its receipt form (at most 360 wide, black and
// white at grey 150) and stored as PNG; failures toast and keep the logo; a late pick after the
// platform took over is dropped; remove; the file picker's reading; the section on screen.
#include <QBuffer>
#include <QImage>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/dialog_image_file_picker.h"
#include "ui/settings/receipt_logo_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using platform::PickedImageFile;
using state::testing::AppHarness;

// The PNG default matters to the threshold checks: PNG keeps each grey and the alpha exactly,
// while JPEG may shift a 149 to 150 and has no transparency.
std::string encoded(const QImage& image, const char* format = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

QImage decoded(const std::string& bytes) {
  return QImage::fromData(QByteArray::fromStdString(bytes));
}

// A picker whose requests the test answers.
struct FakePicker final : platform::ImageFilePicker {
  void pickImageFile(Completion done) override { pending = std::move(done); }
  void answer(PickedImageFile file) {
    // The request is taken out and cleared before it is called, so a completion that picks again
    // stores its new request without having it wiped here. Each answer uses up one request; a test
    // must pick again before it answers again.
    auto done = std::move(pending);
    pending = nullptr;
    done(std::move(file));
  }
  Completion pending;
};

TEST(ReceiptLogoSettings, ThePickedImageBecomesABlackAndWhitePngAtMost360Wide) {
  struct Case {
    int width, height;
    int logoWidth, logoHeight;
  };
  // One case per scaling rule. 200 wide is under the limit and is not enlarged. 720 halves to 360,
  // so 300 becomes 150. 4000 by 3 scales by 0.09, which gives a height of 0.27, yet one row must
  // remain. 361 by 100 gives 99.7, which has to come out as 100, not 99.
  for (const Case& c : {Case{200, 100, 200, 100}, Case{720, 300, 360, 150},
                        Case{4000, 3, 360, 1}, Case{361, 100, 360, 100}}) {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto png = receiptLogoPng(encoded(image));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->substr(0, 4), "\x89PNG");
    const QImage logo = decoded(*png);
    EXPECT_EQ(logo.width(), c.logoWidth) << c.width;
    EXPECT_EQ(logo.height(), c.logoHeight) << c.width;
  }
  // Grey 149 turns black, 150 white, transparency white.
  QImage grey(3, 1, QImage::Format_ARGB32);
  grey.setPixel(0, 0, qRgb(149, 149, 149));
  grey.setPixel(1, 0, qRgb(150, 150, 150));
  // Black colour under zero alpha: read without its alpha this pixel would come out black, so a
  // white result shows that transparency is laid over white.
  grey.setPixel(2, 0, qRgba(0, 0, 0, 0));
  const QImage logo = decoded(*receiptLogoPng(encoded(grey)));
  EXPECT_EQ(qGray(logo.pixel(0, 0)), 0);
  EXPECT_EQ(qGray(logo.pixel(1, 0)), 255);
  EXPECT_EQ(qGray(logo.pixel(2, 0)), 255);
  // Bytes that don't decode give nullopt, not an empty string.
  EXPECT_EQ(receiptLogoPng("not an image"), std::nullopt);
}

// A logo model on a fresh app state with a picker the test controls. The harness is declared
// before the context because the context is built from its state, and the model comes last so it
// is destroyed first.
struct LogoPage {
  LogoPage() : context(harness.statePtr(), nullptr) {
    // `picker` has its default initialiser, so it already exists when the constructor body runs.
    logo.setPicker(picker);
    logo.setContext(&context);
  }
  state::AppState& app() { return harness.state(); }
  AppHarness harness;
  AppContext context;
  std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
  ReceiptLogoModel logo;
};

TEST(ReceiptLogoSettings, APickIsThresholdedAndStoredAndAFailureKeepsTheLogo) {
  LogoPage page;
  EXPECT_FALSE(page.logo.hasLogo());
  // 800 by 400 scales by 0.45 to 360 by 180. Grey 40 lies so far below 150 that JPEG loss can't
  // lift a pixel over the threshold.
  QImage photo(800, 400, QImage::Format_RGB32);
  photo.fill(qRgb(40, 40, 40));
  page.logo.pick();
  EXPECT_TRUE(page.logo.importing());
  page.logo.pick();  // a second pick while one runs does nothing
  // JPEG goes in, and the data URL checked below is PNG.
  page.picker->answer({PickedImageFile::Outcome::picked, encoded(photo, "JPEG")});
  EXPECT_FALSE(page.logo.importing());
  ASSERT_TRUE(page.app().logoData.get().has_value());
  // Kept as the reference for the failure and cancel steps below, which must leave exactly these
  // bytes.
  const std::string stored = *page.app().logoData.get();
  const QImage logo = decoded(stored);
  EXPECT_EQ(logo.size(), QSize(360, 180));
  EXPECT_EQ(qGray(logo.pixel(10, 10)), 0);
  EXPECT_TRUE(page.logo.hasLogo());
  EXPECT_TRUE(page.logo.logoSource().startsWith("data:image/png;base64,"));
  // Persisted by the app state.
  EXPECT_TRUE(page.harness.preferences().contains(state::kTenantLogoKey));

  // Unreadable file, or bytes that are no image: the toast, the logo unchanged.
  for (PickedImageFile file : {PickedImageFile{PickedImageFile::Outcome::unreadable, {}},
                               PickedImageFile{PickedImageFile::Outcome::picked, "garbage"}}) {
    // Needed on each turn, since an answer consumes the request. It also shows that a failed
    // import clears `importing`: the pick would be ignored otherwise and there would be no request
    // to answer.
    page.logo.pick();
    page.picker->answer(file);
    EXPECT_EQ(page.app().logoData.get(), stored);
  }
  const auto toasts = page.harness.toastTexts();
  // One toast for each of the two failures; the successful import before them adds none.
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "تعذّر تحميل الصورة"), 2);

  // Cancelled: nothing at all.
  page.logo.pick();
  page.picker->answer({PickedImageFile::Outcome::cancelled, {}});
  EXPECT_EQ(page.app().logoData.get(), stored);
  EXPECT_EQ(page.harness.toastTexts().size(), toasts.size());

  // Remove: at once, the receipt switch untouched.
  const bool switchBefore = page.app().tenant.get().showReceiptLogo;
  page.logo.remove();
  EXPECT_EQ(page.app().logoData.get(), std::nullopt);
  EXPECT_FALSE(page.logo.hasLogo());
  EXPECT_EQ(page.app().tenant.get().showReceiptLogo, switchBefore);
}

TEST(ReceiptLogoSettings, APickEndingAfterThePlatformTookOverIsDropped) {
  LogoPage page;
  // Serves as a marker: had the late photo been accepted, its PNG would have replaced this text.
  page.app().logoData.set(std::string("not an image"));
  EXPECT_FALSE(page.logo.hasLogo()) << "stored bytes that do not decode show no thumbnail";
  page.logo.pick();
  // The switch happens between the request and its answer, so `pick` has already passed its own
  // synced check and only the one in `finishImport` can stop the write.
  page.app().commerceSettings.set(testing::syncedSettingsRow());
  EXPECT_TRUE(page.logo.synced());
  QImage photo(100, 50, QImage::Format_RGB32);
  photo.fill(Qt::black);
  page.picker->answer({PickedImageFile::Outcome::picked, encoded(photo)});
  EXPECT_EQ(page.app().logoData.get(), std::string("not an image"));
  page.logo.remove();  // read-only in synced mode
  page.logo.pick();
  EXPECT_EQ(page.app().logoData.get(), std::string("not an image"));
  // The pick just above returned before it set the flag; the earlier one was ended by its answer,
  // though its photo was dropped.
  EXPECT_FALSE(page.logo.importing());
}

TEST(ReceiptLogoSettings, TheDialogPickerReadsTheChosenFileWithinItsBound) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write("12345678");
  // The file is read back through its path, so buffered bytes must reach the disk first.
  file.flush();
  const QUrl url = QUrl::fromLocalFile(file.fileName());
  EXPECT_EQ(readPickedImageFile(url).outcome, PickedImageFile::Outcome::picked);
  EXPECT_EQ(readPickedImageFile(url).bytes, "12345678");
  // Eight bytes against a limit of seven: the whole file is refused, not cut to fit.
  EXPECT_EQ(readPickedImageFile(url, 7).outcome, PickedImageFile::Outcome::unreadable);
  EXPECT_EQ(readPickedImageFile(QUrl::fromLocalFile("/nonexistent/x.png")).outcome,
            PickedImageFile::Outcome::unreadable);
  // A URL that isn't a local file counts as unreadable.
  EXPECT_EQ(readPickedImageFile(QUrl("https://example.com/x.png")).outcome,
            PickedImageFile::Outcome::unreadable);

  DialogImageFilePicker dialog;
  std::optional<PickedImageFile> first, second;
  dialog.pickImageFile([&](PickedImageFile f) { first = f; });
  // A second request while one is open ends the first as cancelled, so no caller is left waiting.
  // The file chosen next goes to the second alone.
  dialog.pickImageFile([&](PickedImageFile f) { second = f; });
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->outcome, PickedImageFile::Outcome::cancelled);
  dialog.chosen(url);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->bytes, "12345678");
}

TEST(ReceiptLogoSettings, TheSectionShowsUploadThenAttachedThenSynced) {
  auto fixture = testing::ScreenFixture::make("empty");
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("GeneralSettingsView.qml"));
  ASSERT_TRUE(window.loaded());
  auto* logo = window.root()->findChild<ReceiptLogoModel*>();
  ASSERT_NE(logo, nullptr);
  auto picker = std::make_shared<FakePicker>();
  // The page creates its own model, so the fake goes in before the first click; the click would
  // otherwise go to the file dialog.
  logo->setPicker(picker);
  EXPECT_TRUE(window.find("logoUpload", false)->isVisible());
  EXPECT_FALSE(window.find("attachedLogoBox", false)->isVisible());

  window.click("logoUpload");
  ASSERT_TRUE(picker->pending);
  QImage photo(500, 200, QImage::Format_RGB32);
  photo.fill(Qt::black);
  picker->answer({PickedImageFile::Outcome::picked, encoded(photo)});
  window.pump();
  EXPECT_FALSE(window.find("logoUpload", false)->isVisible());
  EXPECT_TRUE(window.find("attachedLogoBox", false)->isVisible());
  // The 500 by 200 photo was scaled down on import, so the page's click took the same path as a
  // direct `pick`.
  EXPECT_EQ(decoded(*fixture->app().logoData.get()).width(), 360);

  window.click("removeLogo");
  EXPECT_EQ(fixture->app().logoData.get(), std::nullopt);
  EXPECT_TRUE(window.find("logoUpload", false)->isVisible());

  // Written straight to the state, past the import, as a logo that the page didn't pick. It is set
  // before the settings row so that the synced box has a thumbnail to show.
  fixture->app().logoData.set(encoded(photo));
  fixture->app().commerceSettings.set(testing::syncedSettingsRow());
  window.pump();
  EXPECT_TRUE(window.find("syncedLogoBox", false)->isVisible());
  EXPECT_TRUE(window.find("syncedLogoThumbnail", false)->isVisible());
  EXPECT_FALSE(window.find("logoUpload", false)->isVisible());
  // Synced mode hides the receipt switch too, not just the upload area.
  EXPECT_FALSE(window.find("showReceiptLogoSwitch", false)->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
