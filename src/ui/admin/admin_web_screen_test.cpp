// The admin web screens over a real app state and the development server: texts, the spinner,
// the failure card and retry, the right-to-left layout, the document scan bridge filling the
// pages' file inputs, and nothing left under the user's profile directories.
#include "ui/admin/admin_web_screen_model.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "devserver/admin_pages.h"
#include "devserver/dev_server.h"
#include "platform/testing/fake_document_camera.h"
#include "platform/url_opener.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/document_scan_bridge.h"
#include "ui/admin/scan_files.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenOptions;
using testing::ScreenWindow;
using testing::WebPageProbe;

// Builds one scanned page as the camera fake hands it over: encoded PNG bytes, not a QImage. Tests
// give pages different sizes so that the output shows which page it came from.
std::string pngPage(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("فاتورة"));
  // Painting ends before the image is encoded, so the saved bytes hold the finished page.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The copy goes by length, so the zero bytes inside a PNG survive.
  return bytes.toStdString();
}

// Runs `command` with `bytes` in a file; its exit status and its output.
std::pair<int, std::string> runOn(const std::string& bytes, const std::string& command) {
  // Names of this process's own: the same test of another build may run beside this one.
  const auto dir = std::filesystem::temp_directory_path();
  // The process id is the same for the whole run, so successive calls reuse these names. That
  // works because a call runs its command to the end and removes both files before it returns.
  const std::string name = "dz-admin-scan-test-" + std::to_string(::getpid());
  const auto file = dir / (name + ".pdf");
  // The temporary stream closes at the end of this statement, which flushes the bytes before the
  // command opens the file.
  std::ofstream(file, std::ios::binary) << bytes;
  const auto out = dir / (name + ".out");
  // The error stream joins the same file, so a failing command's message ends up in the returned
  // text. The status is what std::system returns, not the bare exit code: on Linux an exit code of
  // 3 comes back as 768. Compare it with 0 only.
  const int status = std::system((command + " " + file.string() + " > " + out.string() + " 2>&1").c_str());
  std::string text;
  {
    // The inner scope closes the reader before the file is removed. If the output file could not
    // be opened, the text stays empty.
    std::ifstream read(out);
    text.assign(std::istreambuf_iterator<char>(read), {});
  }
  // With an error code the removal does not throw, so a leftover file cannot fail a test.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  std::filesystem::remove(out, ignored);
  return {status, text};
}

// One seeded app state and development server serve a whole test, while open() can be called again
// for another screen. Requests recorded for an earlier screen are therefore still there when a
// later one is checked.
class AdminWebScreenTest : public ::testing::Test {
 protected:
  void open(const char* screen, Qt::LayoutDirection direction = Qt::RightToLeft) {
    // The previous screen is destroyed before the next is built. From here until the lookup below,
    // `model` must not be used, since it pointed into that window.
    window.reset();
    ScreenOptions options;
    options.direction = direction;
    // "ReportsWebScreen", for example, becomes qrc:/qt/qml/Dz/Admin/ReportsWebScreen.qml, so
    // `screen` must match the QML file's name exactly.
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/%1.qml").arg(QLatin1String(screen)));
    options.prepareEngine = [](QQmlEngine& engine) { prepareAdminEngine(engine); };
    // The context comes from the fixture, so the window must be gone before the fixture is;
    // TearDown keeps that order.
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    options.pump = [this] { fixture->pump(); };
    window = std::make_unique<ScreenWindow>(options);
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    // The model is created by the QML and found in the root's object tree. It lives and dies with
    // the window.
    model = window->root()->findChild<AdminWebScreenModel*>();
    ASSERT_NE(model, nullptr);
    probe = std::make_unique<WebPageProbe>(*window, window->find(QStringLiteral("platformWebEngineView")));
  }

  // A failed load also ends the loading state, so true here does not mean that the page came.
  // Tests check the failure card or the page's address as well.
  bool waitLoaded() {
    return window->waitFor([this] { return !model->isLoading(); }, std::chrono::seconds(30));
  }

  // The file the page posted to the development server, the last one.
  std::optional<devserver::FormPart> lastUpload() {
    // Gives nothing until a first upload has been recorded. After that it keeps returning the
    // newest one, even if an earlier screen of the same test sent it.
    const auto uploads = fixture->server()->recorder().matching(devserver::kAdminUploadPath);
    if (uploads.empty()) return std::nullopt;
    // The multipart boundary stands in the Content-Type header, so the body cannot be split into
    // its parts without it.
    return devserver::formPart(uploads.back().header("Content-Type").value_or(""),
                               uploads.back().body, "file");
  }

  void SetUp() override {
    fixture = ScreenFixture::make("seeded");
    ASSERT_NE(fixture, nullptr);
    fixture->context()->setUrlOpener(opener);
    fixture->context()->setDocumentCamera(camera);
  }
  // The probe works on the window and the window on the fixture's context, so they go in that
  // order, ahead of the members' own destruction.
  void TearDown() override {
    probe.reset();
    window.reset();
  }

  // Declared first, so it is destroyed last, after the window that uses its context.
  std::unique_ptr<ScreenFixture> fixture;
  std::shared_ptr<platform::FakeUrlOpener> opener =
      std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<platform::testing::FakeDocumentCamera> camera =
      std::make_shared<platform::testing::FakeDocumentCamera>();
  std::unique_ptr<ScreenWindow> window;
  // Borrowed from the window's object tree, never deleted here.
  AdminWebScreenModel* model = nullptr;
  std::unique_ptr<WebPageProbe> probe;
};

TEST_F(AdminWebScreenTest, AdminWebScreensEachOpenTheirPageWithTheirTexts) {
  struct Case {
    const char* screen;
    const char* title;
    const char* path;
    // Whether the screen offers the document scan bridge; it decides both the C++ check and the
    // page script check below.
    bool scan;
    const char* loading;
    const char* failure;
    const char* retry;
  };
  const Case cases[] = {
      {"ReceivingWebScreen", "استلام بضاعة", "/admin/commerce/purchases", true,
       "جارٍ فتح صفحة المشتريات…", "تعذّر فتح صفحة المشتريات", "إعادة محاولة فتح صفحة المشتريات"},
      {"ReportsWebScreen", "التقارير", "/admin/commerce/reports", false,
       "جارٍ فتح صفحة التقارير…", "تعذّر فتح صفحة التقارير", "إعادة محاولة فتح صفحة التقارير"},
      {"CommerceSettingsWebScreen", "إعدادات المتجر", "/admin/commerce/settings", true,
       "جارٍ فتح صفحة الإعدادات…", "تعذّر فتح صفحة الإعدادات", "إعادة محاولة فتح صفحة الإعدادات"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.screen);
    open(test.screen);
    // Checked straight after open(), before any wait of the test's own gives the load time to
    // finish.
    EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible()) << "from the first frame";
    EXPECT_EQ(window->textOf(QStringLiteral("adminWebTitle")), QString::fromUtf8(test.title));
    EXPECT_EQ(model->loadingText(), QString::fromUtf8(test.loading));
    EXPECT_EQ(model->failureTitle(), QString::fromUtf8(test.failure));
    EXPECT_EQ(model->retryAccessibleName(), QString::fromUtf8(test.retry));
    EXPECT_EQ(model->webView().documentScanBridge() != nullptr, test.scan);
    EXPECT_EQ(model->webView().startUrl().path(), "/auth/webview-session");
    // The start address is the session endpoint, with the real page in `next`. The query is
    // compared decoded, so it does not matter whether the slashes of "/admin/commerce/reports"
    // were percent-encoded.
    EXPECT_EQ(model->webView().startUrl().query(QUrl::FullyDecoded),
              QStringLiteral("next=") + QLatin1String(test.path));
    ASSERT_TRUE(waitLoaded());
    EXPECT_FALSE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
    EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
    // The page behind the web session, signed in with the rep's token on the first request.
    const auto sessions = fixture->server()->recorder().matching("/auth/webview-session");
    ASSERT_FALSE(sessions.empty());
    const std::string authorization = sessions.back().header("Authorization").value_or("");
    // "Bearer " is 7 characters long, so a size above 7 means that at least one character of token
    // follows it.
    EXPECT_TRUE(authorization.starts_with("Bearer ") && authorization.size() > 7) << authorization;
    // The view must end on the target page, not on the session address it started from.
    EXPECT_EQ(probe->evaluate("location.pathname"), QVariant(QString::fromLatin1(test.path)));
    // typeof yields a string in both cases, so a page without the bridge can be compared as
    // "undefined" rather than giving no value.
    EXPECT_EQ(probe->evaluate("typeof window.__documentScanEnabled"),
              QVariant(test.scan ? "boolean" : "undefined"));
  }
}

// The admin web screens are laid out right to left whatever the tenant's direction: with a
// left-to-right tenant the close button still stands at the right of the title bar.
TEST_F(AdminWebScreenTest, AdminWebScreensAreFixedRightToLeftWithALeftToRightTenant) {
  for (const char* screen : {"ReceivingWebScreen", "ReportsWebScreen", "CommerceSettingsWebScreen"}) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(std::string(screen) + (direction == Qt::LeftToRight ? " ltr" : " rtl"));
      open(screen, direction);
      const qreal width = window->window().width();
      const QRectF close = window->geometryOf(QStringLiteral("adminWebClose"));
      // An item without a size could still satisfy the position checks, so the button must have a
      // width first.
      ASSERT_GT(close.width(), 0);
      EXPECT_GT(close.left(), width / 2) << "the close button stands at the left";
      // The margin is 12 pixels, give or take 1: in a window 1024 wide the button's right edge
      // must lie between 1011 and 1013.
      EXPECT_NEAR(close.right(), width - 12, 1);
    }
  }
}

TEST_F(AdminWebScreenTest, AdminWebScreensShowTheFailureCardUntilRetryLoadsTheStartPageAgain) {
  // Set before open(), because opening the screen already sends the session request. The fault
  // covers one request, so the retry gets through.
  fixture->server()->faults().set("webview_session", devserver::Fault::dropStream, 1);
  open("ReportsWebScreen");
  ASSERT_TRUE(window->waitFor([this] { return model->loadFailed(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  EXPECT_FALSE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
  EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 0.0);
  EXPECT_EQ(window->textOf(QStringLiteral("adminWebFailureTitle")),
            QString::fromUtf8("تعذّر فتح صفحة التقارير"));
  EXPECT_EQ(window->textOf(QStringLiteral("adminWebFailureHint")),
            QString::fromUtf8("تأكد من الاتصال بالإنترنت ثم أعد المحاولة."));

  window->click(QStringLiteral("adminWebRetry"));
  // The token goes from 0 to 1 with the first retry. The card must give way to the spinner at
  // once, before the new load has ended.
  EXPECT_EQ(model->reloadToken(), 1);
  EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
  ASSERT_TRUE(waitLoaded());
  EXPECT_FALSE(model->loadFailed());
  EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 1.0);
  EXPECT_EQ(probe->evaluate("location.pathname"), QVariant("/admin/commerce/reports"));

  // Right to left whatever the surroundings: the close button at the right edge.
  EXPECT_GT(window->geometryOf(QStringLiteral("adminWebClose")).left(), 1024 / 2);
  // The signal is named by text because it is looked up on the QML root at run time. The spy has
  // to exist before the click, or the emission would be missed.
  QSignalSpy dismissed(window->root(), SIGNAL(dismissed()));
  window->click(QStringLiteral("adminWebClose"));
  EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(AdminWebScreenTest, DocumentScanBridgeFillsTheInputWithAPdfOrAJpegAndThePageUploadsIt) {
  open("ReceivingWebScreen");
  ASSERT_TRUE(waitLoaded());
  EXPECT_EQ(probe->evaluate("window.__documentScanEnabled"), QVariant(true));

  // A CSV import keeps the page's own picker.
  probe->run("document.getElementById('import').click()");
  window->pump();
  // The invoice input accepts PDF: a PDF of both pages.
  probe->run("document.getElementById('invoice').click()");
  ASSERT_TRUE(window->waitFor([this] { return camera->pendingCount() == 1; }));
  auto* bridge = model->webView().documentScanBridge();
  EXPECT_EQ(bridge->pendingAccept(), "application/pdf,image/*");
  // Scan ids start at 1. Had the click on the CSV input started a scan, the invoice's would be
  // number 2.
  EXPECT_EQ(bridge->pendingScanId(), 1) << "the CSV input was not intercepted";
  // Two pages of different shape go in, so the PDF must come out with two pages.
  camera->answer({platform::DocumentScan::Outcome::finished,
                  {pngPage(600, 800, Qt::white), pngPage(800, 600, Qt::yellow)}});
  // The test clicks nothing more after the scan: filling the input is enough for the page to send
  // the file.
  ASSERT_TRUE(window->waitFor([this] { return lastUpload().has_value(); }, std::chrono::seconds(20)));
  auto upload = lastUpload();
  EXPECT_EQ(upload->fileName, "scan.pdf");
  EXPECT_EQ(upload->contentType, "application/pdf");
  const auto [checkStatus, checkOutput] = runOn(upload->bytes, "qpdf --check");
  EXPECT_EQ(checkStatus, 0) << checkOutput;
  // The exact match also demands that qpdf prints no warning, since its error stream is part of
  // this text.
  EXPECT_EQ(runOn(upload->bytes, "qpdf --show-npages").second, "2\n");
  EXPECT_TRUE(window->waitFor([this] {
    return probe->evaluate("document.getElementById('status').dataset.received") == QVariant("scan.pdf");
  }));

  // A cancelled scan leaves the input as it was and sends nothing.
  const auto uploadsBefore = fixture->server()->recorder().matching(devserver::kAdminUploadPath).size();
  probe->run("document.getElementById('invoice').click()");
  // A second scan from the same input shows that the finished one left nothing pending.
  ASSERT_TRUE(window->waitFor([this] { return camera->pendingCount() == 1; }));
  camera->answer({platform::DocumentScan::Outcome::cancelled, {}});
  window->pump();
  EXPECT_EQ(fixture->server()->recorder().matching(devserver::kAdminUploadPath).size(), uploadsBefore);

  // The store settings' logo accepts images only: a JPEG of the first page.
  open("CommerceSettingsWebScreen");
  ASSERT_TRUE(waitLoaded());
  probe->run("document.getElementById('logo').click()");
  ASSERT_TRUE(window->waitFor([this] { return camera->pendingCount() == 1; }));
  camera->answer({platform::DocumentScan::Outcome::finished,
                  {pngPage(320, 200, Qt::green), pngPage(10, 10, Qt::red)}});
  // The earlier scan.pdf is still the last upload on this server, so waiting for just any upload
  // would return at once. The file name tells the new one apart.
  ASSERT_TRUE(window->waitFor([this] { return lastUpload() && lastUpload()->fileName == "scan.jpg"; },
                              std::chrono::seconds(20)));
  upload = lastUpload();
  EXPECT_EQ(upload->contentType, "image/jpeg");
  const QImage jpeg = QImage::fromData(QByteArray::fromStdString(upload->bytes), "JPEG");
  // The size identifies the page: 320 by 200 is the first, and the 10 by 10 second page is left
  // out.
  EXPECT_EQ(jpeg.size(), QSize(320, 200));
}

TEST(DocumentScanBridge, AJpegShrinksUntilItFitsAndAPdfHasEveryPageAtItsSize) {
  QImage noise(900, 700, QImage::Format_RGB32);
  // A fixed seed repeats the same noise on a given C library. Noise compresses badly, which makes
  // the size limits below bite.
  std::srand(7);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, static_cast<QRgb>(std::rand()));
  }
  struct Case {
    std::size_t limit;
    bool shrinks;
  };
  // A limit of 1 GiB is no limit for this image, so this is its size when nothing has to be given
  // up.
  const QByteArray full = jpegWithinLimit(noise, std::size_t(1) << 30);
  // Half the full size must be reached at the full 900 pixels of width, so by stronger compression
  // alone. At 40,000 bytes the 630,000 pixels would have about half a bit each, and there the
  // image has to get smaller.
  for (const Case& test : {Case{std::size_t(1) << 30, false}, Case{static_cast<std::size_t>(full.size()) / 2, false},
                           Case{40'000, true}}) {
    const QByteArray bytes = jpegWithinLimit(noise, test.limit);
    EXPECT_LE(static_cast<std::size_t>(bytes.size()), test.limit);
    const QImage read = QImage::fromData(bytes, "JPEG");
    EXPECT_EQ(read.width() < noise.width(), test.shrinks) << test.limit;
  }
  EXPECT_TRUE(jpegWithinLimit(QImage()).isEmpty()) << "nothing to encode";

  const QByteArray pdf = makeScanPdf({QImage(600, 800, QImage::Format_RGB32),
                                      QImage(800, 600, QImage::Format_RGB32)});
  const auto [status, output] = runOn(pdf.toStdString(), "qpdf --check");
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(runOn(pdf.toStdString(), "qpdf --show-pages").second.find("2"), std::string::npos);
  // No pages give empty bytes, not a PDF without pages.
  EXPECT_TRUE(makeScanPdf({}).isEmpty());
}

TEST_F(AdminWebScreenTest, AdminWebScreensLeaveNothingUnderTheUsersProfileDirectories) {
  open("ReceivingWebScreen");
  ASSERT_TRUE(waitLoaded());
  // Local storage and cookies are what a browser profile kept on disk would write, so the page
  // uses both before the check.
  probe->run("localStorage.setItem('k', 'v'); document.cookie = 'extra=1'");
  window->pump();
  // Closing the screen here, not in TearDown, lets the check below also see anything written while
  // the view shuts down. TearDown then resets pointers that are already empty.
  probe.reset();
  window.reset();
  // A few turns of the event loop let work queued by the closing run before the directory is read.
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::webTestHome())) {
    // Empty directories are accepted; only regular files count as something left behind.
    if (entry.is_regular_file()) written.push_back(entry.path().string());
  }
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(written.empty()) << written.front();
}

}  // namespace
}  // namespace dz::ui
