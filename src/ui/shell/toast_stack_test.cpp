// The toast stack and the image-sync banner over a real app state: rows that follow the app
// state's toasts (oldest on top, each leaving 2.6 s after its own posting), the same green check
// for every toast, the banner's texts and its closing for the shell's life.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/kit/icon.h"
#include "ui/shell/image_sync_banner_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/shell/toast_list_model.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using state::testing::AppHarness;

// Reads the messages through rowCount and data, as a view does, so the expectations cover the
// order of the rows and the role, not the app state's own list.
std::vector<std::string> toastRows(const ToastListModel& model) {
  std::vector<std::string> rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    rows.push_back(model.data(model.index(row), ToastListModel::MessageRole).toString().toStdString());
  }
  return rows;
}

TEST(ToastStack, RowsFollowTheToastsAndEachLeavesAfterItsOwnLifetime) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  ToastListModel model;
  model.setContext(&context);
  // The spies start after setContext, so they count only what the toasts below cause.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
  auto& s = harness.state();
  using Rows = std::vector<std::string>;

  s.showToast("تم حفظ الطلب محليًا");
  harness.advance(1s);
  s.showToast("تعذّر حفظ الطلب");
  harness.advance(1s);
  s.showToast("تمت المزامنة");
  EXPECT_EQ(toastRows(model), (Rows{"تم حفظ الطلب محليًا", "تعذّر حفظ الطلب", "تمت المزامنة"}));
  // The clock now stands at 2.6 s. The toasts were posted at 0, 1 and 2 s, so with 2.6 s each they
  // leave at 2.6, 3.6 and 4.6 s, which the three advances reach one by one. A lifetime restarted
  // by each new toast would keep the first one here.
  harness.advance(600ms);
  EXPECT_EQ(toastRows(model), (Rows{"تعذّر حفظ الطلب", "تمت المزامنة"}));
  harness.advance(1s);
  EXPECT_EQ(toastRows(model), (Rows{"تمت المزامنة"}));
  harness.advance(1s);
  EXPECT_TRUE(toastRows(model).empty());
  // Each toast left as its own row: nothing was rebuilt.
  EXPECT_EQ(removals.count(), 3);
  EXPECT_EQ(resets.count(), 0);
}

TEST(ToastStack, DrawsTheNewestLowestWithTheSameCheckForEveryToast) {
  auto fixture = testing::ScreenFixture::make("empty");
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/ToastStack.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
  options.size = {390, 844};
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  // Waiting on the window also drives the fixture's app state. The lambda holds the fixture by
  // reference, which works because the fixture is declared before the window and so is destroyed
  // after it.
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  auto& s = fixture->app();
  // Starts from an empty list, so that the three toasts below take the indices 0 to 2 used in the
  // item names.
  s.toasts.set({});
  s.showToast("تم حفظ الطلب محليًا");
  s.showToast("تعذّر حفظ الطلب");
  s.showToast("تمت المزامنة");
  window.pump();
  const auto item = [&](const char* name) {
    return window.find(QString::fromLatin1(name), false);
  };
  // The item's rectangle in scene coordinates. A missing item gives an empty rectangle, so a
  // condition that is polled before the item exists reads as not met instead of dereferencing
  // null.
  const auto box = [&](const char* name) {
    QQuickItem* it = item(name);
    return it ? it->mapRectToScene(QRectF(0, 0, it->width(), it->height())) : QRectF();
  };
  // The rows are there once the last one is; the lines below dereference the items without a
  // check.
  ASSERT_TRUE(window.waitFor([&] { return item("toast2") != nullptr; }));
  EXPECT_EQ(item("toastMessage0")->property("text").toString().toStdString(), "تم حفظ الطلب محليًا");
  EXPECT_EQ(item("toastMessage1")->property("text").toString().toStdString(), "تعذّر حفظ الطلب");
  EXPECT_EQ(item("toastMessage2")->property("text").toString().toStdString(), "تمت المزامنة");
  // Once the rows have slid into place: the oldest on top, the newest 20 points above the edge.
  window.waitFor([&] {
    return box("toast1").bottom() < box("toast2").top() &&
           std::abs(box("toast2").bottom() - (844 - 20)) < 0.5;
  });
  // The result of the wait above is not tested: if the rows never settle, these expectations fail
  // and print the positions reached. In the 844 high window the newest toast ends at 824.
  EXPECT_LT(box("toast0").bottom(), box("toast1").top());
  EXPECT_NEAR(box("toast2").bottom(), 844 - 20, 0.5);
  // The failure toast shows the same green check as the others.
  for (const char* name : {"toast0", "toast1", "toast2"}) {
    const auto icons = item(name)->findChildren<Icon*>();
    // Stops here unless there is exactly one icon, since the next lines read icons[0]. The colours
    // are compared by rgb(), which leaves the alpha out.
    ASSERT_EQ(icons.size(), 1);
    EXPECT_EQ(icons[0]->name(), QStringLiteral("checkCircle"));
    EXPECT_EQ(icons[0]->color().rgb(), Theme::instance().ok().rgb());
  }
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(ImageSyncBanner, TextsForTheCountAndTheNetwork) {
  struct Case {
    std::int64_t remaining;
    bool reachable;
    std::optional<std::string> text;
  };
  // With nothing remaining there is no text, whatever the network. Otherwise the network picks the
  // sentence and the count goes into it in plain digits, 1234 without a separator.
  const Case cases[] = {
      {0, true, std::nullopt},
      {0, false, std::nullopt},
      {1, true, "جارٍ تحميل الصور… 1 متبقّية"},
      {12, false, "⚠️ 12 صورة غير محمّلة — اتصل بالإنترنت لإكمال المزامنة"},
      {1234, true, "جارٍ تحميل الصور… 1234 متبقّية"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imageSyncBannerText(c.remaining, c.reachable), c.text) << c.remaining;
  }
}

TEST(ImageSyncBanner, ClosedStaysClosedWhateverTheCountOrTheNetwork) {
  auto fixture = testing::ScreenFixture::make("empty");
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/ImageSyncBanner.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
  options.size = {390, 60};
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  auto& s = fixture->app();
  QQuickItem* banner = window.root();
  // Nothing remains to be loaded yet, so the banner starts hidden.
  EXPECT_FALSE(banner->isVisible());
  s.imageCacheRemaining.set(12);
  s.reachable.set(false);
  window.pump();
  EXPECT_TRUE(banner->isVisible());
  // The height is checked beside the visibility because a parent that sizes by implicit height
  // must get room for the open banner and, once it is closed, none.
  EXPECT_GT(banner->implicitHeight(), 0);
  EXPECT_EQ(window.textOf(QStringLiteral("imageSyncBannerText")).toStdString(),
            "⚠️ 12 صورة غير محمّلة — اتصل بالإنترنت لإكمال المزامنة");
  EXPECT_EQ(window.find(QStringLiteral("imageSyncBannerText"))->property("color").value<QColor>().rgb(),
            Theme::instance().warn().rgb());
  // Only the network changes; the count stays 12, so the new sentence shows that the text follows
  // either value alone.
  s.reachable.set(true);
  window.pump();
  EXPECT_EQ(window.textOf(QStringLiteral("imageSyncBannerText")).toStdString(),
            "جارٍ تحميل الصور… 12 متبقّية");

  window.click(QStringLiteral("imageSyncBannerClose"));
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(banner->implicitHeight(), 0);
  // A falling count, a higher one with the network gone, and a low one with it back: each pair has
  // images remaining and would give the banner a text, so only the closing keeps it hidden.
  for (const auto& [remaining, reachable] : {std::pair{11, true}, {40, false}, {3, true}}) {
    s.imageCacheRemaining.set(remaining);
    s.reachable.set(reachable);
    window.pump();
    EXPECT_FALSE(banner->isVisible()) << remaining;
  }
  // Checked last, so that a QML warning raised at any step above, closing included, fails the test
  // and is printed.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
