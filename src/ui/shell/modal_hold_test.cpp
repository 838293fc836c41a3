// What is up in front holds the pointer and the keys: over the signed-in shell, the product
// card's stock sheet, the catalogue's sort menu, the wipe dialog and the product editor's cover
// with its sheet and dialog let no wheel, drag or tap reach the catalogue behind them, and Escape
// closes the top one alone, as its cancel does, or nothing where the top one has no cancel.
#include <QElapsedTimer>
#include <QQuickItem>
#include <QThread>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;
using testing::escape;
using testing::shows;

// Turns the event loop for a while: a flick or a turn of the wheel moves a list over time.
void settle(ScreenWindow& window) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 400) {
    window.pump();
    QThread::msleep(5);
  }
}

// `notches` turns of the wheel downwards at `at` (window coordinates), each delivered as the
// window system delivers one.
void wheel(ScreenWindow& window, QPointF at, int notches) {
  for (int i = 0; i < notches; ++i) {
    QWheelEvent event(at, window.window().mapToGlobal(at), QPoint(0, 0), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window.window(), &event);
  }
  settle(window);
}

// A press, a move of `by` and a release from `at`: a drag of the finger or the mouse.
void drag(ScreenWindow& window, QPointF at, QPointF by) {
  QQuickWindow* w = &window.window();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  for (int step = 1; step <= 8; ++step) {
    QTest::mouseMove(w, (at + by * step / 8.0).toPoint(), 16);
  }
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, (at + by).toPoint(), 16);
  settle(window);
}


class SheetHoldsPointerAndKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window->loaded());
    ASSERT_TRUE(window->waitFor([&] { return (rows = window->find(QStringLiteral("catalogRows"), false)); }));
    ASSERT_TRUE(window->waitFor([&] { return rows->property("contentHeight").toReal() > 2000; }));
    below = rows->mapToScene(QPointF(rows->width() / 2, rows->height() / 2));
    // The catalogue scrolls under the wheel and the finger while nothing is up.
    wheel(*window, below, 3);
    EXPECT_GT(scrolled(), 50);
    home();
    drag(*window, below, {0, -300});
    EXPECT_GT(scrolled(), 50);
    home();
  }

  qreal scrolled() const { return rows->property("contentY").toReal() - top; }
  void home() {
    QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
    window->pump();
    top = rows->property("contentY").toReal();
  }
  // The wheel over `at`, then a drag from there unless `wheelOnly`: the catalogue stays where
  // it was.
  void expectHeld(QPointF at, const char* what, bool wheelOnly = false) {
    SCOPED_TRACE(what);
    wheel(*window, at, 20);
    EXPECT_EQ(scrolled(), 0) << "the wheel reached the catalogue";
    if (wheelOnly) return;
    drag(*window, at, {0, -200});
    EXPECT_EQ(scrolled(), 0) << "a drag reached the catalogue";
  }
  // The first item named `name` that shows inside the window.
  QQuickItem* inView(const QString& name) const {
    return testing::shownItem(window->window(), name);
  }

  std::unique_ptr<ScreenFixture> fixture = ScreenFixture::make("seeded");
  ScreenWindow shell = testing::shellRootWindow(*fixture, {1180, 820});
  ScreenWindow* const window = &shell;
  QQuickItem* rows = nullptr;
  QPointF below;
  qreal top = 0;
};

TEST_F(SheetHoldsPointerAndKeys, TheStockSheetHoldsTheCatalogueAndEscapeClosesIt) {
  QQuickItem* chips = inView(QStringLiteral("cardChips"));
  ASSERT_NE(chips, nullptr);
  window->click(chips);
  ASSERT_TRUE(window->waitFor([&] { return shows(*window, QStringLiteral("availabilitySheet")); }));
  QQuickItem* sheet = window->find(QStringLiteral("bottomSheet"));
  ASSERT_TRUE(window->waitFor([&] {
    return std::abs(sheet->mapToScene(QPointF(0, sheet->height())).y() - 820) < 0.5;
  }));
  // Over the dimmed catalogue above the sheet, and over the sheet itself.
  expectHeld({590, 120}, "over the backdrop");
  expectHeld(sheet->mapToScene(QPointF(sheet->width() / 2, sheet->height() / 2)), "over the sheet");
  ASSERT_TRUE(shows(*window, QStringLiteral("availabilitySheet")));

  escape(*window);
  EXPECT_TRUE(window->waitFor([&] { return !shows(*window, QStringLiteral("availabilitySheet")); }));
  // Nothing is up: Escape is nobody's, and the catalogue scrolls again.
  escape(*window);
  wheel(*window, below, 3);
  EXPECT_GT(scrolled(), 50);
}

TEST_F(SheetHoldsPointerAndKeys, TheSortMenuHoldsTheCatalogueAndItsTapsAndEscapeClosesIt) {
  state::AppStateCart cart(fixture->context()->appPtr());
  const auto menuOpen = [&] { return shows(*window, QStringLiteral("catalogSortOption0")); };
  window->click(QStringLiteral("catalogSort"));
  ASSERT_TRUE(window->waitFor(menuOpen));
  expectHeld(below, "beside the menu", true);
  // The wheel left it open; a tap outside closes it and goes no further.
  ASSERT_TRUE(menuOpen());
  QQuickItem* add = nullptr;
  std::string id;
  for (const auto& product : *fixture->app().syncedProducts) {
    id = product.id;
    add = inView(QStringLiteral("cardAdd_") + QString::fromStdString(id));
    if (add != nullptr) break;
  }
  ASSERT_NE(add, nullptr);
  window->click(add);
  EXPECT_TRUE(window->waitFor([&] { return !menuOpen(); }));
  EXPECT_EQ(cart.qty(id), 0) << "the tap that closed the menu added to the cart";
  // So does the press of a drag: the catalogue does not move under it.
  window->click(QStringLiteral("catalogSort"));
  ASSERT_TRUE(window->waitFor(menuOpen));
  drag(*window, below, {0, -200});
  EXPECT_EQ(scrolled(), 0) << "a drag reached the catalogue";
  EXPECT_FALSE(menuOpen());

  window->click(QStringLiteral("catalogSort"));
  ASSERT_TRUE(window->waitFor(menuOpen));
  escape(*window);
  EXPECT_TRUE(window->waitFor([&] { return !menuOpen(); }));
}

// The shell's own dialog, popover and modal: each holds the catalogue still under the wheel and
// a drag, and Escape is its cancel (the backdrop's tap, the tap outside).
TEST_F(SheetHoldsPointerAndKeys, TheShellsDialogPopoverAndModalHoldTheCatalogueAndEscapeCancels) {
  MainShellModel* shell = testing::shellModel(*window);
  ASSERT_NE(shell, nullptr);
  const struct {
    const char* shown;  // the item that fades in
    bool (MainShellModel::*flag)() const;
    void (MainShellModel::*open)(bool);
  } table[] = {
      {"wipeDialog", &MainShellModel::confirmWipe, &MainShellModel::setConfirmWipe},
      {"syncPopover", &MainShellModel::syncOpen, &MainShellModel::setSyncOpen},
      {"clientPickerModal", &MainShellModel::pickerOpen, &MainShellModel::setPickerOpen},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.shown);
    const QString name = QString::fromLatin1(row.shown);
    (shell->*row.open)(true);
    ASSERT_TRUE(window->waitFor([&] {
      QQuickItem* item = window->find(name, false);
      return item != nullptr && item->isVisible() && item->opacity() == 1;
    }));
    expectHeld(below, "over the catalogue", true);
    ASSERT_TRUE((shell->*row.flag)());
    escape(*window);
    EXPECT_FALSE((shell->*row.flag)());
    // A drag behind it (its press is the backdrop's tap) moves nothing either.
    (shell->*row.open)(true);
    drag(*window, below, {0, -200});
    EXPECT_EQ(scrolled(), 0) << "a drag reached the catalogue";
    (shell->*row.open)(false);
    settle(*window);
  }
  EXPECT_FALSE(shell->wiping());
}

TEST_F(SheetHoldsPointerAndKeys, EscapeClosesOnlyTheTopOneAndTheEditorLast) {
  const std::string id = fixture->app().syncedProducts->front().id;
  QQuickItem* edit = nullptr;
  for (const auto& product : *fixture->app().syncedProducts) {
    edit = inView(QStringLiteral("cardEdit_") + QString::fromStdString(product.id));
    if (edit != nullptr) break;
  }
  ASSERT_NE(edit, nullptr);
  window->click(edit);
  ASSERT_TRUE(window->waitFor([&] { return shows(*window, QStringLiteral("productEditorView")); }));

  // The category sheet over the editor: Escape closes the sheet and leaves the editor.
  window->click(QStringLiteral("productCategory"));
  ASSERT_TRUE(window->waitFor([&] { return shows(*window, QStringLiteral("productCategoryChoice0")); }));
  escape(*window);
  EXPECT_TRUE(window->waitFor([&] { return !shows(*window, QStringLiteral("productCategorySheet")); }));
  EXPECT_TRUE(shows(*window, QStringLiteral("productEditorView")));

  // The delete dialog over the editor: Escape is its cancel; nothing is deleted, the editor
  // stays.
  window->reveal(QStringLiteral("productDelete"));
  window->click(QStringLiteral("productDelete"));
  QQuickItem* dialog = window->find(QStringLiteral("productDeleteDialog"));
  ASSERT_TRUE(window->waitFor([&] { return dialog->opacity() == 1; }));
  escape(*window);
  EXPECT_TRUE(window->waitFor([&] { return !dialog->isVisible(); }));
  EXPECT_TRUE(shows(*window, QStringLiteral("productEditorView")));
  const auto& products = *fixture->app().syncedProducts;
  EXPECT_TRUE(std::any_of(products.begin(), products.end(),
                          [&](const auto& product) { return product.id == id; }));

  // Last the untouched editor closes as its "إلغاء" does, and the catalogue under it held still.
  escape(*window);
  EXPECT_TRUE(window->waitFor([&] { return !shows(*window, QStringLiteral("productEditorView")); }));
  EXPECT_EQ(scrolled(), 0);
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
