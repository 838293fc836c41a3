// The scanner screen over a real app state: the scan handler's gate, trimming and repeat guard
// on a fake clock, the card, the host's target, and the real screen fed camera frames down to
// the line in the active cart.
#include <QImage>
#include <QSignalSpy>
#include <optional>

#include <gtest/gtest.h>

#include "model/registries.h"
#include "platform/barcode/testing/barcode_images.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/not_found_sheet_model.h"
#include "ui/scanning/scanner_model.h"
#include "ui/scanning/scanner_panels.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using platform::qtcam::testing::ImageCameraBackend;
using testing::ScreenFixture;

// Expected to be the barcode of a product in the "seeded" fixture; ScannerRig's constructor checks
// the lookup. The scans below depend on that product being there.
constexpr const char* kSeededCode = "6290000000001";

// Time stands still until a test adds to `now`, so the gap between two scans is exact and no test
// has to sleep.
struct FakeClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
  ScannerModel::Clock clock() {
    // Captures `this` and reads `now` on each call, so later changes to `now` reach the scanner.
    // The clock therefore has to stay at the same address for as long as the scanner may ask it.
    return [this] { return now; };
  }
};

// Units of one product in the cart of the active tab. A tab without a cart and a cart without the
// line both give 0, so callers can subtract a reading taken earlier without asking which case it
// was.
std::int64_t qtyOf(state::AppState& app, const std::string& productId) {
  const auto& carts = app.carts.get();
  const auto cart = carts.find(app.activeTab.get());
  if (cart == carts.end()) return 0;
  const auto line = cart->second.find(productId);
  return line == cart->second.end() ? 0 : line->second;
}

// A scanner model on its own, with no window. The members it is wired to are declared before
// `scanner`, so they are destroyed after it; keep that order when adding members. Moving a rig
// would leave the scanner with the old addresses of the camera and the clock.
struct ScannerRig {
  ScannerRig() : fixture(ScreenFixture::make("seeded")) {
    scanner.setCamera(&camera);
    scanner.setClock(clock.clock());
    scanner.setContext(fixture->context());
    const auto product = model::catalogProductByBarcode(kSeededCode);
    EXPECT_TRUE(product);
    // EXPECT does not stop the constructor, so the optional is read only when it holds a product.
    if (product) productId = product->productId;
    const auto other = std::find_if(model::catalogProducts().begin(), model::catalogProducts().end(),
                                    [&](const model::Product& p) {
                                      // Products without a barcode cannot be scanned, and the ids
                                      // are compared so that a scan of this code lands on another
                                      // cart line than the seeded one.
                                      return !p.barcode.empty() && p.productId != productId;
                                    });
    EXPECT_NE(other, model::catalogProducts().end());
    otherCode = other->barcode;
    otherId = other->productId;
  }
  state::AppState& app() { return fixture->app(); }
  // Reads the cart afresh on each call, so a value stored before a scan can be compared with one
  // taken after it.
  std::int64_t qty() { return qtyOf(app(), productId); }

  std::unique_ptr<ScreenFixture> fixture;
  ImageCameraBackend camera;
  FakeClock clock;
  ScannerModel scanner;
  std::string productId;
  std::string otherCode;
  std::string otherId;
};

// Each case gets a rig of its own, so no code or scan time is left over from the case before. The
// scans go straight into the handler; no camera frame is involved.
TEST(ScannerScreen, RepeatGuardHoldsBackOnlyTheLastCodeForOnePointTwoSeconds) {
  struct Step {
    std::chrono::milliseconds after;  // since the previous scan
    bool other;                       // scans the other product's code
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // Units the steps add, not the total in the cart: the seeded cart may already hold some.
    std::int64_t expectedQty;
    std::int64_t expectedOther;
  };
  // The limit itself counts as far enough apart: 1100 ms is held back, 1200 ms is not. In the A B
  // A case the scans fall at 0, 300 and 600 ms. The second A comes only 600 ms after the first,
  // but the last code by then is B, so it counts: two units of A and one of B.
  const std::vector<Case> cases = {
      {"1.1 s apart", {{0ms, false}, {1100ms, false}}, 1, 0},
      {"1.2 s apart", {{0ms, false}, {1200ms, false}}, 2, 0},
      {"A B A within a second", {{0ms, false}, {300ms, true}, {300ms, false}}, 2, 1},
      // The ignored repeat at 0.7 s does not move lastScanAt: 1.3 s after the first counts.
      {"ignored repeat keeps the time", {{0ms, false}, {700ms, false}, {600ms, false}}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerRig rig;
    const std::int64_t before = rig.qty();
    const std::int64_t otherBefore = qtyOf(rig.app(), rig.otherId);
    for (const Step& step : c.steps) {
      // The clock moves before the scan, so `after` is the gap in front of its own step; the first
      // step has none and uses 0 ms.
      rig.clock.now += step.after;
      rig.scanner.handleScannedCode(QString::fromStdString(step.other ? rig.otherCode : kSeededCode));
    }
    EXPECT_EQ(rig.qty() - before, c.expectedQty);
    EXPECT_EQ(qtyOf(rig.app(), rig.otherId) - otherBefore, c.expectedOther);
  }
}

// One rig runs through the whole test and each part builds on the state the part before it left,
// so the steps cannot be reordered or taken out singly.
TEST(ScannerScreen, CodesAreTrimmedBlankCodesChangeNothingAndTheCardFollowsTheScans) {
  ScannerRig rig;
  const std::int64_t before = rig.qty();
  EXPECT_FALSE(rig.scanner.cardShown());
  EXPECT_EQ(rig.scanner.title(), QStringLiteral("مسح باركود · طلب جديد"));

  rig.scanner.handleScannedCode(QStringLiteral("  6290000000001\n"));
  EXPECT_EQ(rig.qty(), before + 1);
  EXPECT_EQ(rig.scanner.lastScanCode(), kSeededCode);
  // An ASSERT, since the checks after it read the card's texts and mean nothing without a card.
  ASSERT_TRUE(rig.scanner.cardShown());
  const auto product = *model::catalogProductByBarcode(kSeededCode);
  EXPECT_EQ(rig.scanner.foundName().toStdString(), product.name);
  // Only the brand and the separator are pinned; what follows them in the detail line is left open
  // here.
  EXPECT_TRUE(rig.scanner.foundDetail().startsWith(QString::fromStdString(product.brand + " · ")));
  EXPECT_EQ(rig.scanner.addedText(), QStringLiteral("أُضيف إلى الطلب"));
  EXPECT_EQ(rig.scanner.hintBottomMargin(), 160);

  // A blank code is no code: nothing moves, the guard's time included.
  const auto at = rig.scanner.lastScanAt();
  for (const char* blank : {"", "   ", "\n\t "}) {
    // Two seconds is more than the guard's 1.2, so the repeat guard cannot be the reason why a
    // blank code has no effect.
    rig.clock.now += 2s;
    rig.scanner.handleScannedCode(QString::fromUtf8(blank));
  }
  EXPECT_EQ(rig.scanner.lastScanAt(), at);
  EXPECT_EQ(rig.scanner.lastScanCode(), kSeededCode);
  EXPECT_TRUE(rig.scanner.cardShown());
  EXPECT_FALSE(rig.scanner.notFoundOpen());

  // A code without a product: the card goes, the sheet opens with the trimmed code, and while
  // it is open even a known code is ignored.
  rig.clock.now += 2s;
  // The leading zeros have to survive: a code is text and is not read as a number.
  rig.scanner.handleScannedCode(QStringLiteral(" 0000999 "));
  EXPECT_FALSE(rig.scanner.cardShown());
  EXPECT_EQ(rig.scanner.notFoundCode(), QStringLiteral("0000999"));
  EXPECT_EQ(rig.scanner.lastScanCode(), "0000999") << "recorded before the lookup";
  // The guard would let this scan through, as the code differs from the last one and two seconds
  // have passed. The open sheet is the only thing left to stop it.
  rig.clock.now += 2s;
  rig.scanner.handleScannedCode(QString::fromUtf8(kSeededCode));
  EXPECT_EQ(rig.qty(), before + 1);
  EXPECT_FALSE(rig.scanner.cardShown());
  rig.scanner.closeNotFound();
  // The clock has not moved since the scan ignored under the sheet, and this one still counts. Had
  // the ignored scan been recorded as the last code, the guard would hold this one back as a
  // repeat at 0 s.
  rig.scanner.handleScannedCode(QString::fromUtf8(kSeededCode));
  EXPECT_EQ(rig.qty(), before + 2);
}

// With setAddsToHost the scanner hands the product id out through productAdded and does not touch
// the cart, so the host decides what to do with it.
TEST(ScannerScreen, AHostTargetTakesTheProductsAndTheCartIsLeftAlone) {
  ScannerRig rig;
  const std::int64_t before = rig.qty();
  rig.scanner.setAddsToHost(true);
  // With a shop set, the title ends in the shop's name where it otherwise ends in the words for a
  // new order.
  rig.scanner.setShopId(QString::fromStdString(model::catalogShops().front().id));
  EXPECT_EQ(rig.scanner.title().toStdString(), "مسح باركود · " + model::catalogShops().front().name);
  QSignalSpy added(&rig.scanner, &ScannerModel::productAdded);
  rig.scanner.handleScannedCode(QString::fromUtf8(kSeededCode));
  // Has to stop the test on failure, because the next line reads the first recorded signal.
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString().toStdString(), rig.productId);
  EXPECT_EQ(rig.qty(), before);
  EXPECT_EQ(rig.scanner.addedText(), QStringLiteral("أُضيف إلى قائمة التحويل"));
}

// The numbers are 0 for a usable camera, 1 for denied access and 2 for a camera that is not
// supported. The test changes the fake backend and then calls reprobe() to have the scanner look
// again.
TEST(ScannerScreen, AvailabilityIsProbedAgainWhenTheAppComesBack) {
  ScannerRig rig;
  EXPECT_EQ(rig.scanner.availability(), 0);
  rig.camera.authorizationStatus = platform::CameraAuthorization::denied;
  rig.scanner.reprobe();
  EXPECT_EQ(rig.scanner.availability(), 1);
  // The rep grants access in the settings and returns: the camera replaces the panel.
  rig.camera.authorizationStatus = platform::CameraAuthorization::authorized;
  QGuiApplication::instance()->setProperty("dummy", 0);
  // Called by name, which works only while reprobe stays known to the meta-object system. Scanner
  // and test share a thread, so the call runs at once. If the name were not found, availability
  // would stay at 1 and the next line would fail.
  QMetaObject::invokeMethod(&rig.scanner, "reprobe");
  EXPECT_EQ(rig.scanner.availability(), 0);
  rig.camera.supported = false;
  // Access is still authorized at this point, so 2 also shows that missing support outweighs a
  // granted permission.
  rig.scanner.reprobe();
  EXPECT_EQ(rig.scanner.availability(), 2);
}

QImage imageOf(const platform::Frame& grey) {
  // A QImage built over foreign bytes does not own them. The copy() makes the result independent
  // of the frame, which in the caller is a temporary gone by the end of the statement. The stride
  // is passed because rows may be wider than the picture.
  return QImage(grey.bytes.data(), grey.width, grey.height, grey.rowStride,
                QImage::Format_Grayscale8)
      .copy();
}

// The real scanner screen over the fixture's app state, its camera `camera`.
testing::ScreenWindow scannerWindow(ScreenFixture& fixture, ImageCameraBackend& camera,
                                    std::optional<QSize> size = std::nullopt) {
  testing::ScreenOptions options;
  options.source = QUrl("qrc:/qt/qml/Dz/Scanning/ScannerView.qml");
  // The window gets bare pointers to the context and the camera, and the pump below holds a
  // reference to the fixture. Callers must therefore declare fixture and camera before the window,
  // so that the window goes first.
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())},
                               {"camera", QVariant::fromValue<QObject*>(&camera)}};
  // Without a size the default of ScreenOptions stands.
  if (size) options.size = *size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareScanningEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return testing::ScreenWindow(std::move(options));
}

// Covers the whole path: a picture goes into the fake backend, the reader inside the real screen
// decodes it, and the scanner model puts the product in the cart. No fake clock is set here.
TEST(ScannerScreen, FramesOfASeededBarcodeReachTheActiveCartThroughTheRealScreen) {
  auto fixture = ScreenFixture::make("seeded");
  ImageCameraBackend camera;
  testing::ScreenWindow window = scannerWindow(*fixture, camera);
  ASSERT_TRUE(window.loaded()) << window.warnings().join("\n").toStdString();
  auto* reader = window.root()->findChild<BarcodeCameraReader*>();
  ASSERT_NE(reader, nullptr);
  // Frames are fed only once the screen has started the camera.
  ASSERT_TRUE(window.waitFor([&] { return camera.runningSources() == 1; }));
  EXPECT_FALSE(window.find("confirmationCard")->isVisible());

  const auto product = *model::catalogProductByBarcode(kSeededCode);
  auto& app = fixture->app();
  const std::int64_t before = qtyOf(app, product.productId);
  // The seed's code is not a valid EAN-13 (its check digit would be 9), so it is printed as
  // Code 128. Held in view for several frames, it counts once.
  const QImage code = imageOf(platform::testing::barcodeFrame(platform::BarcodeSymbology::code128,
                                                              kSeededCode, 1280, 720));
  // Each frame is decoded to the end and the window pumped before the next one is fed, so the
  // three go through one after another.
  for (int i = 0; i < 3; ++i) {
    camera.feed(code);
    reader->scanner()->waitForDecoding();
    window.pump();
  }
  ASSERT_TRUE(window.waitFor([&] { return qtyOf(app, product.productId) == before + 1; }));
  ASSERT_TRUE(window.waitFor([&] { return window.find("confirmationCard")->isVisible(); }));
  EXPECT_EQ(window.textOf("foundName").toStdString(), product.name);
  EXPECT_EQ(window.textOf("foundBarcode"), QString::fromUtf8(kSeededCode));
  EXPECT_EQ(window.textOf("addedText"), QStringLiteral("أُضيف إلى الطلب"));
  // Checked again after the wait for the card: a second unit arriving in the meantime would have
  // slipped past the first check.
  EXPECT_EQ(qtyOf(app, product.productId), before + 1);

  // Closing asks the host; the camera stops when the screen goes.
  QSignalSpy closing(window.root(), SIGNAL(closeRequested()));
  // The click only makes the screen emit closeRequested; taking the screen away is up to the host.
  // The window is thus still there for the warnings check below.
  window.click("scannerClose");
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join("\n").toStdString();
}

TEST(ScannerScreen, WithoutACameraThePanelTakesTypedCodes) {
  auto fixture = ScreenFixture::make("seeded");
  ImageCameraBackend camera;
  // Set before the window is made, so the screen meets a denied camera from the start and nothing
  // has to be probed again.
  camera.authorizationStatus = platform::CameraAuthorization::denied;
  testing::ScreenWindow window = scannerWindow(*fixture, camera);
  ASSERT_TRUE(window.loaded()) << window.warnings().join("\n").toStdString();
  EXPECT_EQ(window.textOf("unavailableTitle"), QStringLiteral("لا يمكن الوصول إلى الكاميرا"));
  EXPECT_TRUE(window.find("openSettingsButton")->isVisible());
  window.click("openSettingsButton");
  EXPECT_EQ(camera.settingsOpened, 1);
  // While access is denied the screen must not start the camera behind the panel.
  EXPECT_EQ(camera.runningSources(), 0);

  auto& app = fixture->app();
  const auto product = *model::catalogProductByBarcode(kSeededCode);
  const std::int64_t before = qtyOf(app, product.productId);
  auto* panel = window.root()->findChild<ScannerUnavailableModel*>();
  ASSERT_NE(panel, nullptr);
  panel->setManual(QStringLiteral("  \t"));
  EXPECT_FALSE(panel->canSubmit());
  panel->setManual(QStringLiteral("\n\n"));
  EXPECT_TRUE(panel->canSubmit()) << "line breaks are not horizontal white space";
  // Passing canSubmit does not mean that a code goes out: text made of line breaks alone enables
  // the button, yet submitting it sends nothing and leaves the field as it was.
  panel->submit();
  EXPECT_EQ(panel->manual(), QStringLiteral("\n\n")) << "nothing submitted, the text stays";
  panel->setManual(QStringLiteral(" 6290000000001 "));
  // A click instead of submit(), so the button, the panel and the scanner are tested together. The
  // field empties once a real code has gone out.
  window.click("manualConfirm");
  EXPECT_EQ(panel->manual(), QString());
  EXPECT_EQ(qtyOf(app, product.productId), before + 1);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join("\n").toStdString();
}

// The real screen without a camera: a typed code no product carries opens the sheet with that
// code; the rep names and prices the product, "حفظ وإضافة" stores it under that code, adds one
// unit and closes the sheet. The next unknown code, typed while the sheet slides away, gets a
// form of its own; "إلغاء" closes it.
TEST(ScannerNotFoundScreen, AnUnknownCodeBecomesAProductThroughTheRealSheet) {
  auto fixture = ScreenFixture::make("seeded");
  ImageCameraBackend camera;
  camera.authorizationStatus = platform::CameraAuthorization::denied;
  // The fixed height of 844 is the one `risen` below measures against; change both together.
  testing::ScreenWindow window = scannerWindow(*fixture, camera, QSize(390, 844));
  ASSERT_TRUE(window.loaded()) << window.warnings().join("\n").toStdString();
  auto& app = fixture->app();
  auto* panel = window.root()->findChild<ScannerUnavailableModel*>();
  ASSERT_NE(panel, nullptr);
  auto* scanner = window.root()->findChild<ScannerModel*>();
  ASSERT_NE(scanner, nullptr);
  // Looks the form up on each call and may return null. The second unknown code gets a new form,
  // so a pointer kept from the first could dangle.
  const auto sheetModel = [&]() -> NotFoundSheetModel* {
    auto* form = window.find(QStringLiteral("notFoundForm"), false);
    return form ? form->findChild<NotFoundSheetModel*>() : nullptr;
  };

  // A button of the sheet takes a tap once the sheet has risen into the window.
  const auto risen = [&](const char* name) {
    return window.waitFor([&] {
      // The bottom edge is taken in window coordinates. While the sheet slides up the button lies
      // partly or wholly below 844, where a click at its place could miss it.
      QQuickItem* item = window.find(QString::fromLatin1(name), false);
      return item != nullptr && item->isVisible() &&
             item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).bottom() <= 844;
    });
  };

  panel->setManual(QStringLiteral(" 7770001112223 "));
  window.click("manualConfirm");
  ASSERT_TRUE(window.waitFor([&] {
    auto* code = window.find(QStringLiteral("notFoundBarcode"), false);
    return code && code->isVisible();
  }));
  EXPECT_EQ(window.textOf("notFoundBarcode"), QStringLiteral("7770001112223"));
  // The category picker offers "بدون" and every synced category, the sheet being made with the
  // scanner, before its context reached it.
  int categoryChips = 0;
  for (QQuickItem* chip : window.find("categoryPicker")->childItems()) {
    // A Repeater is itself a child item, next to the chips it creates, so it is left out of the
    // count.
    if (!chip->inherits("QQuickRepeater")) ++categoryChips;
  }
  EXPECT_EQ(categoryChips, static_cast<int>(app.syncedCategories->size()) + 1);
  // The new product's fields, top to bottom: name, brand, category, pack, unit.
  double above = -1;
  for (const char* name :
       {"notFound_name", "notFound_brand", "categoryPicker", "notFound_pack", "notFound_unit"}) {
    const double top = window.geometryOf(QString::fromLatin1(name)).top();
    // Strictly greater, so two fields side by side on one line would fail as well. The start value
    // of -1 lets the first field sit at 0.
    EXPECT_GT(top, above) << name;
    above = top;
  }
  ASSERT_NE(sheetModel(), nullptr);
  // The draft has its id before anything is saved, and the stored product must keep it, which is
  // checked after the save.
  const std::string firstId = sheetModel()->product().id;
  window.typeIntoField("notFound_name", QStringLiteral("عصير برتقال"));
  window.typeIntoField("notFoundPrice", QStringLiteral("12.5"));
  ASSERT_TRUE(window.waitFor([&] { return sheetModel()->canSave(); }));
  ASSERT_TRUE(risen("notFoundSave"));
  window.click("notFoundSave");
  // Once the sheet is closed the catalog and the cart are read without further waiting, so both
  // have to be up to date by then.
  ASSERT_TRUE(window.waitFor([&] { return !scanner->notFoundOpen(); }));
  const auto saved = model::catalogProductByBarcode("7770001112223");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->productId, firstId);
  EXPECT_EQ(saved->name, "عصير برتقال");
  // An absolute count, since this product did not exist before and can have no earlier units.
  EXPECT_EQ(qtyOf(app, firstId), 1);

  // Another unknown code while the sheet still slides away: a new form for that code.
  panel->setManual(QStringLiteral("7770001119999"));
  // Submitted on the model and not by a click, and the sheet has to be open again as soon as the
  // call returns.
  panel->submit();
  ASSERT_TRUE(scanner->notFoundOpen());
  // During the slide a lookup may find no form or still the old one, hence the null check and the
  // comparison by barcode.
  ASSERT_TRUE(window.waitFor([&] {
    auto* model = sheetModel();
    return model && model->barcode() == QStringLiteral("7770001119999");
  }));
  EXPECT_NE(sheetModel()->product().id, firstId);
  EXPECT_EQ(window.textOf("notFoundBarcode"), QStringLiteral("7770001119999"));
  // The name typed for the first product must not carry over into the new form.
  EXPECT_TRUE(sheetModel()->name().isEmpty());
  ASSERT_TRUE(risen("notFoundCancel"));
  window.click("notFoundCancel");
  EXPECT_FALSE(scanner->notFoundOpen());
  // Cancelling leaves the catalog without a product for this code.
  EXPECT_FALSE(model::catalogProductByBarcode("7770001119999"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join("\n").toStdString();
}

// Without a camera, the scanner and the capture sheet stand on a diagonal gradient: grey 0.10
// at the top leading corner (the right one, right to left), 0.12 at the bottom trailing one,
// and halfway at the other two corners.
TEST(ScannerScreen, TheUnavailableCameraBackdropRunsFromTheTopLeadingCorner) {
  const char* const screens[] = {"ScannerView", "BarcodeCaptureSheet"};
  for (const char* screen : screens) {
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
      SCOPED_TRACE(std::string(screen) + (direction == Qt::RightToLeft ? " right to left" : " left to right"));
      auto fixture = ScreenFixture::make("seeded");
      ImageCameraBackend camera;
      camera.authorizationStatus = platform::CameraAuthorization::denied;
      testing::ScreenOptions options;
      options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Scanning/%1.qml").arg(QString::fromLatin1(screen)));
      options.initialProperties = {{"camera", QVariant::fromValue<QObject*>(&camera)}};
      // Only the scanner view is given a context; the capture sheet runs with the camera alone.
      if (std::string(screen) == "ScannerView") {
        options.initialProperties.insert("context", QVariant::fromValue<QObject*>(fixture->context()));
      }
      options.size = QSize(390, 844);
      options.direction = direction;
      options.prepareEngine = [](QQmlEngine& engine) { prepareScanningEngine(engine); };
      options.pump = [&fixture] { fixture->pump(); };
      testing::ScreenWindow window(std::move(options));
      ASSERT_TRUE(window.loaded()) << window.warnings().join("\n").toStdString();
      ASSERT_TRUE(window.waitFor([&] { return window.find("unavailableBackdrop")->isVisible(); }));
      // Keeps the sample points a few pixels inside, away from the edges. A backdrop filling the
      // 390 by 844 window would be sampled at x 3 and 385 and at y 3 and 839.
      const QRect area = window.geometryOf("unavailableBackdrop").toAlignedRect().adjusted(3, 3, -4, -4);
      const QImage image = window.grab();
      // In a grey the three channels are equal, so red alone gives the level.
      const auto grey = [&](QPoint at) { return image.pixelColor(at).red(); };
      const bool rtl = direction == Qt::RightToLeft;
      const int topLeading = grey(rtl ? area.topRight() : area.topLeft());
      const int topTrailing = grey(rtl ? area.topLeft() : area.topRight());
      const int bottomLeading = grey(rtl ? area.bottomRight() : area.bottomLeft());
      const int bottomTrailing = grey(rtl ? area.bottomLeft() : area.bottomRight());
      // The targets are 25.5, 30.6 and 28.05 on the 0 to 255 scale. With the tolerance, the top
      // leading corner may read 24 to 27 and the two middle corners 27 to 29.
      EXPECT_NEAR(topLeading, 0.10 * 255, 1.5);
      EXPECT_NEAR(bottomTrailing, 0.12 * 255, 1.5);
      EXPECT_NEAR(topTrailing, 0.11 * 255, 1.5);
      EXPECT_NEAR(bottomLeading, 0.11 * 255, 1.5);
      // The tolerances overlap at 27, so the strict comparisons are needed to show that the grey
      // really rises from corner to corner.
      EXPECT_LT(topLeading, topTrailing);
      EXPECT_LT(topTrailing, bottomTrailing);
      EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join("\n").toStdString();
    }
  }
}

// Drives the model without a window. One call to capture() must give one trimmed code and one
// request to close.
TEST(ScannerScreen, CaptureSheetTrimsTheCodeAndClosesOnce) {
  ImageCameraBackend camera;
  BarcodeCaptureModel capture;
  capture.setCamera(&camera);
  EXPECT_EQ(capture.availability(), 0);
  QSignalSpy captured(&capture, &BarcodeCaptureModel::captured);
  QSignalSpy dismissed(&capture, &BarcodeCaptureModel::dismissRequested);
  capture.capture(QStringLiteral(" 123 \n"));
  ASSERT_EQ(captured.count(), 1);
  EXPECT_EQ(captured.at(0).at(0).toString(), QStringLiteral("123"));
  EXPECT_EQ(dismissed.count(), 1);
  // The fake has `available` besides `supported`; turning this one off also leads to 2.
  camera.available = false;
  capture.reprobe();
  EXPECT_EQ(capture.availability(), 2);
}

}  // namespace
}  // namespace dz::ui
