// Escape over the signed-in shell goes to the top thing that can cancel, and to nothing behind
// it: a cover without a close of its own hands the key to its content (the admin web page takes
// it and closes its own dialog; the cover stays), while a sheet or drawer with a "×" closes as
// that button does, the top one alone.
#include <QQuickItem>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "state/app_state.h"
#include "ui/admin/admin_web_screen_model.h"
#include "ui/admin/testing/web_page_probe.h"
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
  ASSERT_TRUE(window.waitFor([&] { return !model->isLoading(); }, std::chrono::seconds(30)));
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

  // Another cover over it, with the focus still in the page now behind: Escape reaches nothing.
  shell->setNewProductOpen(true);
  ASSERT_TRUE(window.waitFor([&] { return standsAtTop(window, QStringLiteral("newProductCover")); }));
  ASSERT_TRUE(view->hasActiveFocus());
  escape(window);
  EXPECT_EQ(page.evaluate(QStringLiteral("keys.join(',')")), QVariant(QStringLiteral("Escape")))
      << "the page behind the top cover took Escape";
  EXPECT_TRUE(shell->newProductOpen());
  shell->setNewProductOpen(false);
  ASSERT_TRUE(window.waitFor([&] { return !shows(window, QStringLiteral("newProductCover")); }));

  // Its close button closes it as before; the popover behind is the top one again.
  window.click(QStringLiteral("adminWebClose"));
  EXPECT_FALSE(shell->reportsOpen());
  escape(window);
  EXPECT_FALSE(shell->syncOpen());
}

// A kit sheet opened inside a cover gets Escape through its own cancel and closes; the cover
// and the popover behind it stay.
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
  escape(window);
  window.pump();
  EXPECT_TRUE(shell->newProductOpen());
  EXPECT_TRUE(shell->syncOpen()) << "Escape reached the popover behind the cover";
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The barcode sheet over the new-product editor closes on Escape as its "×" does: no code is
// taken and the editor stays. A second Escape finds the editor, a cover, and leaves it.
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
    window.pump();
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

}  // namespace
}  // namespace dz::ui
