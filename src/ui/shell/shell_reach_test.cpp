// Every screen the shell presents is the real one: on the root view over the seeded fixture,
// each presentation flag of the shell's model in turn brings up its screen (found by the
// screen's own names, where a finger reaches it), nothing in the window is a stand-in, and the
// flag cleared takes the screen away again. Wide and compact.
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

// Every item of the window, the overlay's popups included.
std::vector<QQuickItem*> allItems(ScreenWindow& window) {
  std::vector<QQuickItem*> items;
  std::vector<QQuickItem*> pending{window.window().contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    items.push_back(item);
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  return items;
}

// The QML type names of items that stand in for a screen instead of being it.
std::vector<std::string> standIns(ScreenWindow& window) {
  std::vector<std::string> found;
  for (QQuickItem* item : allItems(window)) {
    const QString type = QString::fromLatin1(item->metaObject()->className());
    if (type.contains(QStringLiteral("Placeholder"), Qt::CaseInsensitive) ||
        type.contains(QStringLiteral("StandIn"), Qt::CaseInsensitive)) {
      found.push_back(type.toStdString());
    }
  }
  return found;
}

// Shown, inside the window and inside every clipping item around it: where a finger reaches it.
bool reachable(ScreenWindow& window, QQuickItem* item) {
  if (item == nullptr || !item->isVisible() || item->width() <= 0) return false;
  const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  if (!QRectF(QPointF(0, 0), window.window().size()).contains(rect)) return false;
  for (QQuickItem* around = item->parentItem(); around; around = around->parentItem()) {
    if (around->clip() && !around->mapRectToScene(QRectF(0, 0, around->width(), around->height()))
                               .adjusted(-0.5, -0.5, 0.5, 0.5)
                               .contains(rect)) {
      return false;
    }
  }
  return true;
}

struct Presentation {
  const char* what;
  void (MainShellModel::*set)(bool);
  // The real screen's own name, and one of its parts the rep reads.
  const char* screen;
  const char* part;
  // The text that part shows ("" to skip), given the active customer's name.
  std::function<std::string(const std::string& shopName)> text;
  bool compactOnly = false;
};

const std::vector<Presentation>& presentations() {
  static const std::vector<Presentation> table{
      {"picker", &MainShellModel::setPickerOpen, "clientPickerModal", "pickerSearch", nullptr},
      {"payment", &MainShellModel::setPayOpen, "paymentModal", "paymentConfirm", nullptr},
      {"customer hub", &MainShellModel::setCustomerHubOpen, "customerHub", "hubTitle",
       [](const std::string& shop) { return shop; }},
      {"scanner", &MainShellModel::setScanOpen, "scannerView", "scannerClose", nullptr},
      {"settings console", &MainShellModel::setSettingsConsoleOpen, "settingsConsole",
       "settingsClose", nullptr},
      {"customers console", &MainShellModel::setCustomersOpen, "customersConsole", "consoleAdd",
       nullptr},
      {"new product", &MainShellModel::setNewProductOpen, "productEditorView",
       "productEditorTitle", [](const std::string&) { return std::string("منتج جديد"); }},
      {"reports", &MainShellModel::setReportsOpen, "reportsWebScreen", "adminWebClose", nullptr},
      {"receiving", &MainShellModel::setReceivingWebOpen, "receivingWebScreen", "adminWebClose",
       nullptr},
      {"new customer", &MainShellModel::setNewCustomerOpen, "customerEditor",
       "customerEditorTitle", [](const std::string&) { return std::string("زبون جديد"); }},
      {"cart drawer", &MainShellModel::setCartOpen, "orderCartDrawer", "cartPane", nullptr,
       true},
      {"sync panel", &MainShellModel::setSyncOpen, "syncPanel", "syncNow", nullptr},
      {"context menu", &MainShellModel::setContextOpen, "contextMenu", "menu_settings", nullptr},
  };
  return table;
}

class ShellReach : public ::testing::TestWithParam<QSize> {};

TEST_P(ShellReach, EveryFlagShowsItsRealScreenAndNoStandIn) {
  const QSize size = GetParam();
  const bool compact = size.width() < 800;
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  s.canPurchase.set(true);
  auto window = testing::shellRootWindow(*fixture, size);
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(s.activeShop().has_value());
  const std::string shopName = s.activeShop()->name;
  EXPECT_TRUE(standIns(window).empty());

  for (const Presentation& p : presentations()) {
    if (p.compactOnly && !compact) continue;
    SCOPED_TRACE(p.what);
    (shell->*p.set)(true);
    QPointer<QQuickItem> part;
    ASSERT_TRUE(window.waitFor([&] {
      part = testing::inside(window, QString::fromLatin1(p.screen), QString::fromLatin1(p.part));
      return reachable(window, part);
    }));
    // Once its entrance has ended it is drawn at full strength.
    ASSERT_TRUE(window.waitFor([&] {
      double opacity = 1;
      for (QQuickItem* around = part; around != nullptr; around = around->parentItem()) {
        opacity *= around->opacity();
      }
      return opacity > 0.99;
    }));
    if (p.text) {
      EXPECT_EQ(part->property("text").toString().toStdString(), p.text(shopName));
    }
    const auto found = standIns(window);
    EXPECT_TRUE(found.empty()) << found.front();

    (shell->*p.set)(false);
    ASSERT_TRUE(window.waitFor([&] { return !reachable(window, part); }));
  }
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// On a window too short for the whole sync panel, its card stays inside the window and the panel
// scrolls in it, so "sync now" at its end can still be reached.
TEST(ShellReachShortWindow, TheSyncPanelScrollsToSyncNow) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  s.imageCacheTotal.set(120);
  s.imageCacheRemaining.set(35);
  const QSize size(1024, 240);
  auto window = testing::shellRootWindow(*fixture, size);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  shell->setSyncOpen(true);
  QQuickItem* scroll = nullptr;
  ASSERT_TRUE(window.waitFor([&] {
    scroll = testing::inside(window, QStringLiteral("syncPopover"), QStringLiteral("popoverBody"));
    return scroll != nullptr && scroll->height() > 0;
  }));
  QQuickItem* card = testing::inside(window, QStringLiteral("syncPopover"), QStringLiteral("popoverCard"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(card->mapRectToScene(card->boundingRect())));
  const qreal contentHeight = scroll->property("contentHeight").toReal();
  ASSERT_GT(contentHeight, scroll->height());
  QQuickItem* syncNow = window.find(QStringLiteral("syncNow"));
  ASSERT_NE(syncNow, nullptr);
  EXPECT_FALSE(reachable(window, syncNow));
  // Scrolled to its end, as the end stands: the seeded app syncs meanwhile, and the panel's rows
  // (an upload under way, a checkpoint held back) may come and go and change its height.
  EXPECT_TRUE(window.waitFor([&] {
    scroll->setProperty("contentY", std::max<qreal>(0, scroll->property("contentHeight").toReal() -
                                                          scroll->height()));
    return reachable(window, syncNow);
  }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WideAndCompact, ShellReach,
                         ::testing::Values(QSize(1180, 820), QSize(390, 844)),
                         [](const auto& info) {
                           return info.param.width() < 800 ? std::string("Compact")
                                                            : std::string("Wide");
                         });

}  // namespace
}  // namespace dz::ui
