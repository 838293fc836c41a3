// Covers, drawers and the sync popover of the main shell opened again while they still leave:
// each opening starts afresh, with new content, in the real shell over a real app state.
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <string>

#include "state/app_state.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

// The content the page or popover named `presenter` holds now (its `contentItem`), or null.
QQuickItem* contentOf(ScreenWindow& window, const QString& presenter) {
  QQuickItem* item = window.find(presenter, false);
  return item ? item->property("contentItem").value<QQuickItem*>() : nullptr;
}

// The cover named `cover` has risen: its content stands at the cover's own top, so a tap lands
// where the rep sees the button (a tap during the slide can land where it no longer is).
bool risen(ScreenWindow& window, const QString& cover) {
  QQuickItem* page = window.find(cover, false);
  QQuickItem* content = contentOf(window, cover);
  return page != nullptr && content != nullptr && page->isVisible() &&
         content->mapToScene(QPointF(0, 0)) == page->mapToScene(QPointF(0, 0));
}

// Lets the items a Loader let go of be deleted, so that lookups by name find only live content.
void dropReleased(ScreenWindow& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window.pump();
}

// Each presenter of the shell, closed and opened again in the same turn as the rep's second tap
// would: the content that was leaving must not come back (its typed text, a scanner's last card
// and guard, a sync report's outcome); the presenter gets new content.
TEST(KitReopen, EveryCoverDrawerAndThePopoverGetNewContentWhenOpenedAgainWhileLeaving) {
  struct Case {
    const char* name;
    void (MainShellModel::*setOpen)(bool);
    const char* presenter;
    QSize size;
  };
  const Case cases[] = {
      {"scanner", &MainShellModel::setScanOpen, "scannerCover", {1024, 768}},
      {"new product", &MainShellModel::setNewProductOpen, "newProductCover", {1024, 768}},
      {"new customer", &MainShellModel::setNewCustomerOpen, "newCustomerCover", {1024, 768}},
      {"customer hub", &MainShellModel::setCustomerHubOpen, "customerHubCover", {1024, 768}},
      {"settings", &MainShellModel::setSettingsConsoleOpen, "settingsCover", {1024, 768}},
      {"cart drawer", &MainShellModel::setCartOpen, "orderCartDrawer", {390, 844}},
      {"sync panel", &MainShellModel::setSyncOpen, "syncPopover", {1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixture = ScreenFixture::make("seeded");
    auto window = testing::shellRootWindow(*fixture, c.size);
    ASSERT_TRUE(window.loaded());
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);
    const QString presenter = QString::fromLatin1(c.presenter);

    (shell->*c.setOpen)(true);
    ASSERT_TRUE(window.waitFor([&] { return contentOf(window, presenter) != nullptr; }));
    QPointer<QQuickItem> first = contentOf(window, presenter);
    first->setProperty("dzFirstOpening", true);

    // Closed: it leaves, still showing what it had (or nothing, where it lets go at once).
    (shell->*c.setOpen)(false);
    window.pump();
    if (QQuickItem* leaving = contentOf(window, presenter)) {
      ASSERT_EQ(leaving, first.data()) << "still leaving";
    }
    // Opened again before it has left.
    (shell->*c.setOpen)(true);
    window.pump();
    QQuickItem* second = contentOf(window, presenter);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->property("dzFirstOpening").toBool()) << "the leaving content came back";
    dropReleased(window);
    EXPECT_TRUE(first.isNull()) << "the leaving content outlives its opening";
    EXPECT_TRUE(window.find(presenter)->isVisible());

    // Closed for good, it leaves and lets its content go.
    (shell->*c.setOpen)(false);
    ASSERT_TRUE(window.waitFor([&] { return !window.find(presenter)->isVisible(); }));
    EXPECT_TRUE(window.waitFor([&] { return contentOf(window, presenter) == nullptr; }))
        << "the content outlives the page's leaving";
  }
}

// "زبون جديد" cancelled, then opened again at once, shows an empty form; saved, then opened
// again at once, an empty form again, and saving that one adds a second customer and closes.
TEST(KitReopen, ANewCustomerCancelledOrSavedStartsEmptyAndSavesAgain) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  const auto formShows = [&] {
    QQuickItem* save = window.find(QStringLiteral("customerEditorSave"), false);
    return save != nullptr && save->isVisible() && risen(window, QStringLiteral("newCustomerCover"));
  };
  const auto typedName = [&] { return window.textOf(QStringLiteral("customerField_name")); };

  shell->setNewCustomerOpen(true);
  ASSERT_TRUE(window.waitFor(formShows));
  window.typeIntoField(QStringLiteral("customerField_name"), QStringLiteral("بقالة الأمل"));
  ASSERT_EQ(typedName(), QStringLiteral("بقالة الأمل"));
  window.click(QStringLiteral("customerEditorCancel"));
  ASSERT_FALSE(shell->newCustomerOpen());
  shell->setNewCustomerOpen(true);
  dropReleased(window);
  ASSERT_TRUE(window.waitFor(formShows));
  EXPECT_EQ(window.textOf(QStringLiteral("customerEditorTitle")).toStdString(), "زبون جديد");
  EXPECT_EQ(typedName(), QString()) << "the cancelled name came back";

  window.typeIntoField(QStringLiteral("customerField_name"), QStringLiteral("سوق الخليل"));
  window.click(QStringLiteral("customerEditorSave"));
  ASSERT_TRUE(window.waitFor([&] { return !shell->newCustomerOpen(); }));
  ASSERT_TRUE(s.activeShop().has_value());
  EXPECT_EQ(s.activeShop()->name, "سوق الخليل");
  shell->setNewCustomerOpen(true);
  dropReleased(window);
  ASSERT_TRUE(window.waitFor(formShows));
  EXPECT_EQ(window.textOf(QStringLiteral("customerEditorTitle")).toStdString(), "زبون جديد");
  EXPECT_EQ(typedName(), QString()) << "the saved customer came back";

  window.typeIntoField(QStringLiteral("customerField_name"), QStringLiteral("مخبز النور"));
  window.click(QStringLiteral("customerEditorSave"));
  ASSERT_TRUE(window.waitFor([&] { return !shell->newCustomerOpen(); }));
  ASSERT_TRUE(s.activeShop().has_value());
  EXPECT_EQ(s.activeShop()->name, "مخبز النور");
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// "منتج جديد" with a typed name, its changes discarded ("تجاهل التغييرات"), then opened again at
// once: the form is empty.
TEST(KitReopen, ANewProductDiscardedStartsEmpty) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  const auto nameField = [&] { return window.find(QStringLiteral("productName"), false); };

  shell->setNewProductOpen(true);
  ASSERT_TRUE(window.waitFor([&] {
    return nameField() != nullptr && nameField()->isVisible() &&
           risen(window, QStringLiteral("newProductCover"));
  }));
  window.typeIntoField(QStringLiteral("productName"), QStringLiteral("عصير برتقال"));
  ASSERT_EQ(nameField()->property("text").toString(), QStringLiteral("عصير برتقال"));
  window.click(QStringLiteral("productEditorCancel"));
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* action = testing::inside(window, QStringLiteral("productDiscardDialog"),
                                         QStringLiteral("confirmAction"));
    return action != nullptr && action->isVisible();
  }));
  window.click(testing::inside(window, QStringLiteral("productDiscardDialog"),
                               QStringLiteral("confirmAction")));
  ASSERT_TRUE(window.waitFor([&] { return !shell->newProductOpen(); }));
  shell->setNewProductOpen(true);
  dropReleased(window);
  ASSERT_TRUE(window.waitFor([&] { return nameField() != nullptr && nameField()->isVisible(); }));
  EXPECT_EQ(nameField()->property("text").toString(), QString()) << "the discarded name came back";
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
