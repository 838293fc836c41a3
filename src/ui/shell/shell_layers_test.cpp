// Where the shell's dialogs lie: every dialog dims the whole window, the header included,
// wherever the screen declares it; the wipe overlay and the wipe dialogs lie above the toasts.
#include <QQuickItem>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::paintIndex;
using testing::ScreenFixture;
using testing::ScreenWindow;

QRectF sceneBox(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The backdrop of the confirmation dialog named `dialog`, once it shows.
QQuickItem* shownScrim(ScreenWindow& window, const QString& dialog) {
  QQuickItem* scrim = nullptr;
  window.waitFor([&] {
    scrim = testing::inside(window, dialog, QStringLiteral("confirmScrim"));
    return scrim != nullptr && scrim->isVisible() &&
           window.find(dialog)->opacity() == 1;
  });
  return scrim;
}

// The wipe dialog of the shell and the cancel dialog of the customer hub's activity tab (which
// lies under the hub's header and tabs) both dim the whole window and centre their card in it,
// right to left and left to right, wide and compact.
TEST(ShellLayers, EveryDialogsScrimDimsTheWholeWindowHeaderIncluded) {
  for (const QSize size : {QSize(1180, 820), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    auto fixture = ScreenFixture::make("seeded");
    auto& s = fixture->app();
    s.selectCustomer("cus-0003");  // a customer with orders in the seed
    auto window = testing::shellRootWindow(*fixture, size);
    ASSERT_TRUE(window.loaded());
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    const auto expectCovers = [&](const QString& dialog) {
      QQuickItem* scrim = shownScrim(window, dialog);
      ASSERT_NE(scrim, nullptr) << dialog.toStdString();
      const QRectF box = sceneBox(scrim);  // mapped through a cover's fractional slide
      EXPECT_TRUE(std::abs(box.left() - whole.left()) < 0.5 && std::abs(box.top() - whole.top()) < 0.5 &&
                  std::abs(box.right() - whole.right()) < 0.5 &&
                  std::abs(box.bottom() - whole.bottom()) < 0.5)
          << dialog.toStdString();
      QQuickItem* card = testing::inside(window, dialog, QStringLiteral("confirmCard"));
      ASSERT_NE(card, nullptr);
      EXPECT_NEAR(sceneBox(card).center().x(), whole.center().x(), 1) << dialog.toStdString();
      EXPECT_NEAR(sceneBox(card).center().y(), whole.center().y(), 1) << dialog.toStdString();
    };

    shell->setConfirmWipe(true);
    expectCovers(QStringLiteral("wipeDialog"));
    window.click(testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmCancel")));
    ASSERT_FALSE(shell->confirmWipe());

    // The customer hub, on its activity tab (the wide hub's tab bar): the cancel dialog of the
    // newest order.
    if (size.width() < 600) continue;
    const auto orders = s.activeShopOrders();
    const auto open = std::find_if(orders.begin(), orders.end(), [](const model::Order& o) {
      return o.status != model::OrderStatus::cancelled;
    });
    ASSERT_NE(open, orders.end());
    shell->setCustomerHubOpen(true);
    // The rep taps once the hub has risen.
    ASSERT_TRUE(window.waitFor([&] {
      QQuickItem* hub = window.find(QStringLiteral("customerHub"), false);
      return hub != nullptr && hub->isVisible() && std::abs(sceneBox(hub).top()) < 0.5;
    }));
    ASSERT_TRUE(window.waitFor([&] {
      QQuickItem* tab = window.find(QStringLiteral("hubTab_activity"), false);
      return tab != nullptr && tab->isVisible();
    }));
    window.click(QStringLiteral("hubTab_activity"));
    ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("customerActivity"), false); }));
    QQuickItem* activity = window.find(QStringLiteral("customerActivity"));
    auto* feed = activity->findChild<ActivityFeedModel*>();
    ASSERT_NE(feed, nullptr);
    feed->requestCancel(QString::fromStdString(open->id));
    // The activity tab lies under the hub's header and tabs; its dialog dims them too.
    ASSERT_GT(sceneBox(activity).top(), sceneBox(window.find(QStringLiteral("hubTitle"))).bottom());
    expectCovers(QStringLiteral("cancelOrderDialog"));
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// A toast raised while a wipe dialog shows lies under it, as does any toast under the wipe
// overlay; the forgiveness prompt, like the other prompts and covers, lies under the toasts.
TEST(ShellLayers, TheWipeOverlayAndTheWipeDialogsLieAboveTheToasts) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);

  shell->setConfirmWipe(true);
  s.showToast("تمت المزامنة");
  QQuickItem* scrim = shownScrim(window, QStringLiteral("wipeDialog"));
  ASSERT_NE(scrim, nullptr);
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* toast = window.find(QStringLiteral("toastCard"), false);
    return toast != nullptr && toast->isVisible();
  }));
  QQuickItem* toast = window.find(QStringLiteral("toastCard"));
  ASSERT_TRUE(sceneBox(scrim).intersects(sceneBox(toast)));
  EXPECT_GT(paintIndex(window, scrim), paintIndex(window, toast));
  const auto indexOf = [&](const char* name) {
    QQuickItem* item = window.find(QString::fromLatin1(name), false);
    EXPECT_NE(item, nullptr) << name;
    return item ? paintIndex(window, item) : -1;
  };
  EXPECT_GT(indexOf("wipeOverlay"), paintIndex(window, toast));
  EXPECT_GT(indexOf("unsyncedWipeDialog"), paintIndex(window, toast));
  EXPECT_LT(indexOf("forgivenessDialog"), paintIndex(window, toast));
  EXPECT_LT(indexOf("shellCovers"), paintIndex(window, toast));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
