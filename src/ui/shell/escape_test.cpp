// Escape over the signed-in shell goes to the top thing that can cancel, and to nothing behind
// it: a cover that hands the keys to its content passes the key on (the admin web page takes
// it and closes its own dialog; the cover stays), while a sheet, drawer or cover with a close of
// its own closes as that close does, the top one alone.
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/admin/admin_web_screen_model.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;
using testing::escape;
using testing::shows;

// The page named `page` has risen: it stands at the window's top, or its content does (a
// FullScreenPage, whose content slides inside it).
bool standsAtTop(ScreenWindow& window, const QString& page) {
  QQuickItem* item = window.find(page, false);
  if (item == nullptr || !item->isVisible()) return false;
  const QVariant content = item->property("contentItem");
  if (content.isValid()) item = content.value<QQuickItem*>();
  return item != nullptr && item->mapToScene(QPointF(0, 0)).y() == 0;
}

// The reports page in its cover, over the sync panel's popover: the rep clicks into the page,
// the page opens its own dialog, and Escape closes that dialog. The page saw the key; the cover
// and the popover behind it stay.
TEST(EscapeReachesContent, TheReportsPageInItsCoverTakesEscapeAndClosesItsOwnDialog) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture, {1180, 820});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);

  shell->setSyncOpen(true);
  ASSERT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("syncPopover")); }));
  // The menu cannot be reached under the popover: the flag its entry sets.
  shell->setReportsOpen(true);
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("reportsCover")); }));
  QQuickItem* screen = window.find(QStringLiteral("reportsWebScreen"));
  auto* model = screen->findChild<AdminWebScreenModel*>();
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return !model->isLoading(); }));
  ASSERT_FALSE(model->loadFailed());

  QQuickItem* view = window.find(QStringLiteral("platformWebEngineView"));
  testing::WebPageProbe page(window, view);
  ASSERT_EQ(page.evaluate(QStringLiteral(
                "(window.keys = [], addEventListener('keydown', function (e) { keys.push(e.key); }),"
                " document.body.insertAdjacentHTML('beforeend', '<dialog id=\"own\">ملاحظة</dialog>'),"
                " 'ready')")),
            QVariant(QStringLiteral("ready")));
  window.click(view);
  ASSERT_TRUE(window.waitFor([&] { return view->hasActiveFocus(); }));
  ASSERT_EQ(page.evaluate(QStringLiteral("(document.getElementById('own').showModal(), "
                                         "document.getElementById('own').open)")),
            QVariant(true));

  escape(window);
  std::optional<QVariant> seen;
  ASSERT_TRUE(window.waitFor([&] {
    seen = page.evaluate(QStringLiteral("keys.join(',') + '|' + document.getElementById('own').open"));
    return seen && seen->toString() != QStringLiteral("|true");
  }));
  EXPECT_EQ(seen->toString(), QStringLiteral("Escape|false"));
  window.pump();
  EXPECT_TRUE(shell->reportsOpen()) << "Escape closed the cover";
  EXPECT_TRUE(standsAtTop(window, QStringLiteral("reportsCover")));
  EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";

  // Another cover over it, with the focus still in the page now behind: Escape goes to that
  // cover alone (the untouched editor closes as its "إلغاء" does), never to the page.
  shell->setNewProductOpen(true);
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("newProductCover")); }));
  ASSERT_TRUE(view->hasActiveFocus());
  escape(window);
  EXPECT_EQ(page.evaluate(QStringLiteral("keys.join(',')")), QVariant(QStringLiteral("Escape")))
      << "the page behind the top cover took Escape";
  EXPECT_FALSE(shell->newProductOpen());
  ASSERT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("newProductCover")); }));
  EXPECT_TRUE(shell->reportsOpen());

  // Its close button closes it as before; the popover behind is the top one again.
  window.click(QStringLiteral("adminWebClose"));
  EXPECT_FALSE(shell->reportsOpen());
  escape(window);
  EXPECT_FALSE(shell->syncOpen());
}

// A kit sheet opened inside a cover gets Escape through its own cancel and closes; the cover
// and the popover behind it stay. The next Escape closes the untouched editor as its "إلغاء"
// does, and the popover behind still stays.
TEST(EscapeReachesContent, ASheetInsideACoverClosesAndTheCoverStays) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture, {1180, 820});
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);

  shell->setSyncOpen(true);
  shell->setNewProductOpen(true);
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("newProductCover")); }));
  window.click(QStringLiteral("productCategory"));
  ASSERT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("productCategoryChoice0")); }));
  escape(window);
  EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("productCategorySheet")); }));
  window.pump();
  EXPECT_TRUE(shell->newProductOpen());
  EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";
  escape(window);
  EXPECT_FALSE(shell->newProductOpen());
  EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The barcode sheet over the new-product editor closes on Escape as its "×" does: no code is
// taken and the editor stays. A second Escape finds the editor with a typed code: it asks
// before dropping it, as its "إلغاء" does.
TEST(SheetsCloseOnEscape, TheBarcodeSheetClosesAndLeavesTheEditor) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    auto fixture = ScreenFixture::make("seeded");
    auto window = testing::shellRootWindow(*fixture, {1180, 820}, direction);
    ASSERT_TRUE(window.loaded());
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);
    shell->setNewProductOpen(true);
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("newProductCover")); }));
    window.typeIntoField(QStringLiteral("productBarcode"), QStringLiteral("6281000"));

    window.reveal(QStringLiteral("productBarcodeScan"));
    window.click(QStringLiteral("productBarcodeScan"));
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("productBarcodeCapture")); }));
    escape(window);
    EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("productBarcodeCapture")); }));
    EXPECT_TRUE(shell->newProductOpen());
    EXPECT_TRUE(standsAtTop(window, QStringLiteral("newProductCover")));
    EXPECT_EQ(window.textOf(QStringLiteral("productBarcode")), QStringLiteral("6281000"));

    // Opened again, its "×" does the same.
    window.reveal(QStringLiteral("productBarcodeScan"));
    window.click(QStringLiteral("productBarcodeScan"));
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("productBarcodeCapture")); }));
    window.click(QStringLiteral("captureClose"));
    EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("productBarcodeCapture")); }));

    escape(window);
    EXPECT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("productDiscardDialog")); }));
    EXPECT_TRUE(shell->newProductOpen());
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// On a phone, the transfer list's drawer and the cart's drawer close on Escape as their "×"
// does; a sheet over the transfer drawer closes first, alone.
TEST(SheetsCloseOnEscape, TheDrawersCloseAndASheetOverOneClosesFirst) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    auto fixture = ScreenFixture::make("seeded");
    auto& app = fixture->app();
    auto window = testing::shellRootWindow(*fixture, {390, 844}, direction);
    ASSERT_TRUE(window.loaded());
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);

    app.consoleMode.set(state::AppState::ConsoleMode::move);
    window.pump();
    shell->setLoadListOpen(true);
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("loadListPane")); }));
    window.click(QStringLiteral("toolbar_onTheVan"));
    ASSERT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("vanManifest")); }));
    escape(window);
    EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("vanManifest")); }));
    EXPECT_TRUE(shell->loadListOpen()) << "the drawer under the sheet closed with it";
    escape(window);
    EXPECT_FALSE(shell->loadListOpen());
    EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("loadListPane")); }));

    app.consoleMode.set(state::AppState::ConsoleMode::sell);
    app.selectCustomer("cus-0001");
    window.pump();
    shell->setCartOpen(true);
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("orderCartDrawer")); }));
    escape(window);
    EXPECT_FALSE(shell->cartOpen());
    EXPECT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("orderCartDrawer")); }));
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// The shell over the seeded fixture with a customer active and a camera the test feeds (the
// scanners and the picture takers run on it), in the given size and direction, the sync panel's
// popover up: it lies behind every cover and must not see an Escape meant for one.
struct CoverRig {
  CoverRig(QSize size, Qt::LayoutDirection direction)
      : fixture(prepared(camera)), window(testing::shellRootWindow(*fixture, size, direction)) {
    shell = testing::shellModel(window);
    if (shell == nullptr) return;
    shell->setSyncOpen(true);
    popoverUp = window.waitFor([&] { return shows(window, QStringLiteral("syncPopover")); });
  }
  static std::unique_ptr<ScreenFixture> prepared(const std::shared_ptr<QObject>& camera) {
    auto fixture = ScreenFixture::make("seeded");
    fixture->context()->setCamera(camera);
    fixture->app().selectCustomer("cus-0003");  // a confirmed order in the seed
    return fixture;
  }
  bool ready() const { return window.loaded() && shell != nullptr && popoverUp; }
  // The cover named `name` is open: its owner's flag, which the cover shows.
  bool isOpen(const QString& name) {
    QQuickItem* cover = window.find(name, false);
    return cover != nullptr && cover->property("open").toBool();
  }
  // The shell's flag `open` set, as its menu sets it; true once the cover `name` has risen.
  bool raise(void (MainShellModel::*open)(bool), const QString& name) {
    (shell->*open)(true);
    return window.waitFor([&] { return standsAtTop(window, name); });
  }
  // Closed and gone from the screen.
  bool closed(const QString& name) { return !isOpen(name) && !shows(window, name); }
  // The content of the cover named `name` while it exists.
  QQuickItem* content(const QString& name) {
    QQuickItem* cover = window.find(name, false);
    return cover ? cover->property("contentItem").value<QQuickItem*>() : nullptr;
  }

  std::shared_ptr<platform::qtcam::testing::ImageCameraBackend> camera =
      std::make_shared<platform::qtcam::testing::ImageCameraBackend>();
  std::unique_ptr<ScreenFixture> fixture;
  ScreenWindow window;
  MainShellModel* shell = nullptr;
  bool popoverUp = false;
};

// The scanner in the cover named `cover` reads a code no product carries: its not-found sheet
// comes up over it.
std::function<bool()> readUnknownCode(CoverRig& rig, const QString& cover) {
  QQuickItem* scanner = rig.content(cover);
  auto* model = scanner ? scanner->property("scannerModel").value<QObject*>() : nullptr;
  if (model != nullptr) {
    QMetaObject::invokeMethod(model, "handleScannedCode", Q_ARG(QString, QStringLiteral("0000000000017")));
  }
  return [&rig] { return shows(rig.window, QStringLiteral("notFoundSheet")); };
}

// Every cover with a close of its own closes on Escape as that close does, from the shell's
// menu flags and from the transfer screen's scan button; a page, sheet or menu opened inside it
// closes first, alone; the popover behind never sees the key. Right to left on a tablet, left
// to right on a phone (the settings console pushes its page there, and goes back first).
TEST(SheetsCloseOnEscape, EachCoverWithACloseClosesAsItDoesAndWhatIsOverItFirst) {
  for (const auto& [size, direction] : {std::pair{QSize(1180, 820), Qt::RightToLeft},
                                        std::pair{QSize(390, 844), Qt::LeftToRight}}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    CoverRig rig(size, direction);
    ASSERT_TRUE(rig.ready()) << rig.window.warnings().join('\n').toStdString();
    auto& window = rig.window;
    MainShellModel* shell = rig.shell;
    const auto customers = rig.fixture->app().syncedCustomers->size();
    const bool compact = size.width() < 800;

    const struct {
      const char* cover;
      std::function<void()> open;
      // Opens something over the cover's content and tells whether it shows; null: nothing.
      std::function<std::function<bool()>()> over;
      // A field the rep types into before Escape (the cover's close drops what was typed).
      const char* typedInto;
    } rows[] = {
        {"customerHubCover", [&] { shell->setCustomerHubOpen(true); },
         [&]() -> std::function<bool()> {
           window.click(QStringLiteral("hubEdit"));
           return [&] { return shows(window, QStringLiteral("customerEditor")); };
         },
         nullptr},
        {"scannerCover", [&] { shell->setScanOpen(true); },
         [&] { return readUnknownCode(rig, QStringLiteral("scannerCover")); }, nullptr},
        {"settingsCover", [&] { shell->setSettingsConsoleOpen(true); },
         [&]() -> std::function<bool()> {
           if (!compact) return nullptr;
           window.click(QStringLiteral("sectionRow_general"));
           return [&] { return shows(window, QStringLiteral("settingsBack")); };
         },
         nullptr},
        {"customersCover", [&] { shell->setCustomersOpen(true); },
         [&]() -> std::function<bool()> {
           window.click(QStringLiteral("consoleAdd"));
           return [&] { return shows(window, QStringLiteral("customerEditor")); };
         },
         nullptr},
        {"newProductCover", [&] { shell->setNewProductOpen(true); },
         [&]() -> std::function<bool()> {
           window.click(QStringLiteral("productCategory"));
           return [&] { return shows(window, QStringLiteral("productCategoryChoice0")); };
         },
         nullptr},
        {"newCustomerCover", [&] { shell->setNewCustomerOpen(true); }, nullptr, "customerField_name"},
        {"transferScannerCover",
         [&] {
           rig.fixture->app().consoleMode.set(state::AppState::ConsoleMode::move);
           QQuickItem* screen = nullptr;
           ASSERT_TRUE(window.waitFor([&] { return (screen = window.find(QStringLiteral("stockTransferScreen"), false)); }));
           // What the grid's scan button does (the popover lies over the button).
           screen->property("model").value<QObject*>()->setProperty("scanOpen", true);
         },
         [&] { return readUnknownCode(rig, QStringLiteral("transferScannerCover")); }, nullptr},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.cover);
      const QString cover = QString::fromLatin1(row.cover);
      row.open();
      ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, cover); }));
      if (row.over) {
        const auto up = row.over();
        if (up) {
          ASSERT_TRUE(window.waitFor(up));
          escape(window);
          EXPECT_TRUE(window.waitFor([&] { return !up(); })) << "what lay over the content stayed";
          EXPECT_TRUE(rig.isOpen(cover)) << "the cover closed with what lay over its content";
          EXPECT_TRUE(standsAtTop(window, cover));
        }
      }
      if (row.typedInto) window.typeIntoField(QString::fromLatin1(row.typedInto), QStringLiteral("بقالة السلام"));
      escape(window);
      EXPECT_TRUE(window.waitFor([&] { return rig.closed(cover); })) << "Escape left the cover open";
      EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";
    }
    // Nothing typed into the new-customer form was kept, as with its "إلغاء".
    EXPECT_EQ(rig.fixture->app().syncedCustomers->size(), customers);
    EXPECT_EQ(rig.fixture->app().activeTab.get(), "cus-0003");
    // With no cover left, the popover is the top one and Escape is its cancel.
    escape(window);
    EXPECT_FALSE(shell->syncOpen());
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// The product editor's cover closes on Escape as its "إلغاء" does: with typed work it asks
// first, and a second Escape is the question's own cancel (keep editing); the camera sheet over
// it closes as its "×" does, with no picture and the camera stopped.
TEST(SheetsCloseOnEscape, TheProductEditorAsksBeforeItDropsTypedWorkAndItsCameraTakesNothing) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    CoverRig rig({1180, 820}, direction);
    ASSERT_TRUE(rig.ready()) << rig.window.warnings().join('\n').toStdString();
    auto& window = rig.window;
    MainShellModel* shell = rig.shell;
    ASSERT_TRUE(rig.raise(&MainShellModel::setNewProductOpen, QStringLiteral("newProductCover")));
    auto* editor = window.root()->findChild<ProductEditorModel*>();
    ASSERT_NE(editor, nullptr);

    window.click(QStringLiteral("productPhotoTile"));
    ASSERT_TRUE(window.waitFor([&] {
      return shows(window, QStringLiteral("productPhotoSource_cancel")) &&
             window.geometryOf(QStringLiteral("productPhotoSource_cancel")).bottom() <= 820;
    }));
    window.click(QStringLiteral("productPhotoSource_camera"));
    ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
    ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("productCameraSheet")); }));
    escape(window);
    EXPECT_TRUE(window.waitFor([&] {
      return !shows(window, QStringLiteral("productCameraSheet")) && rig.camera->runningSources() == 0;
    }));
    EXPECT_FALSE(editor->capturingCamera());
    EXPECT_NE(editor->tileContent(), QStringLiteral("picked"));
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_TRUE(standsAtTop(window, QStringLiteral("newProductCover")));

    window.typeIntoField(QStringLiteral("productName"), QStringLiteral("عصير برتقال"));
    QQuickItem* dialog = window.find(QStringLiteral("productDiscardDialog"));
    escape(window);
    ASSERT_TRUE(window.waitFor([&] { return dialog->isVisible() && dialog->opacity() == 1; }))
        << "Escape dropped typed work without asking";
    EXPECT_TRUE(shell->newProductOpen());
    escape(window);
    EXPECT_TRUE(window.waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(shell->newProductOpen());
    EXPECT_EQ(editor->name(), QStringLiteral("عصير برتقال"));

    escape(window);
    ASSERT_TRUE(window.waitFor([&] { return dialog->isVisible() && dialog->opacity() == 1; }));
    window.click(testing::inside(window, QStringLiteral("productDiscardDialog"), QStringLiteral("confirmAction")));
    EXPECT_TRUE(window.waitFor([&] { return rig.closed(QStringLiteral("newProductCover")); }));
    EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// In the customer's hub the top cover closes first: the cheque's picture taker (as its "×":
// no photo, the camera stopped), then the payment modal under it, the order editor the feed
// opened (as its "×": the order left as it was), and last the hub as its "إغلاق" does.
TEST(SheetsCloseOnEscape, InTheHubTheTopCoverClosesFirstAndTheHubLast) {
  CoverRig rig({1024, 768}, Qt::RightToLeft);
  ASSERT_TRUE(rig.ready()) << rig.window.warnings().join('\n').toStdString();
  auto& window = rig.window;
  MainShellModel* shell = rig.shell;
  ASSERT_TRUE(rig.raise(&MainShellModel::setCustomerHubOpen, QStringLiteral("customerHubCover")));
  auto* hub = window.root()->findChild<CustomerHubModel*>();
  ASSERT_NE(hub, nullptr);

  window.click(QStringLiteral("hubPay"));
  ASSERT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("paymentAmount")); }));
  window.typeIntoField(QStringLiteral("paymentAmount"), QStringLiteral("٥٠"));
  ASSERT_TRUE(window.click(QStringLiteral("paymentMethod2")));
  ASSERT_TRUE(window.waitFor([&] { return shows(window, QStringLiteral("chequeCapture")); }));
  window.click(QStringLiteral("chequeCapture"));
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("chequeCaptureCover")); }));
  auto* payment = window.root()->findChild<PaymentModalModel*>();
  ASSERT_NE(payment, nullptr);

  escape(window);
  EXPECT_TRUE(window.waitFor([&] {
    return rig.closed(QStringLiteral("chequeCaptureCover")) && rig.camera->runningSources() == 0;
  }));
  EXPECT_TRUE(payment->chequeThumbnail().isEmpty());
  EXPECT_TRUE(hub->payOpen()) << "the payment modal under the picture taker closed with it";
  EXPECT_TRUE(shows(window, QStringLiteral("chequeCapture")));
  escape(window);
  EXPECT_FALSE(hub->payOpen());
  EXPECT_TRUE(shell->customerHubOpen());

  const auto orders = rig.fixture->app().activeShopOrders();
  const auto confirmed = std::find_if(orders.begin(), orders.end(), [](const auto& order) {
    return order.status == model::OrderStatus::confirmed;
  });
  ASSERT_NE(confirmed, orders.end());
  window.click(QStringLiteral("hubTab_activity"));
  ASSERT_TRUE(window.waitFor([&] { return window.root()->findChild<ActivityFeedModel*>() != nullptr; }));
  // What the entry's "تعديل" does.
  window.root()->findChild<ActivityFeedModel*>()->editOrder(QString::fromStdString(confirmed->id));
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("activityOrderEditorCover")); }));
  escape(window);
  EXPECT_TRUE(window.waitFor([&] { return rig.closed(QStringLiteral("activityOrderEditorCover")); }));
  EXPECT_TRUE(shell->customerHubOpen()) << "the hub under the order editor closed with it";
  EXPECT_EQ(rig.fixture->app().activeShopOrders(), orders);

  escape(window);
  EXPECT_TRUE(window.waitFor([&] { return rig.closed(QStringLiteral("customerHubCover")); }));
  EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the hub";
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
