// The account menu and every sheet in a window shorter than they are: a phone held sideways
// (844x390, regular by width), a smaller one (740x360, compact) and the app's least window
// (800x560), right to left and left to right, in the real shell. Each sheet scrolls its own rows:
// every row and control of it comes whole by the mouse wheel (or, where the wheel moves nothing,
// a drag), and the wheel over it, at its ends too, moves nothing behind it.
//   - over the cart of a customer who owes: the account menu, the payment modal, the price sheet;
//   - over the transfer list: the list itself (empty, then with lines), the move-all sheet, the
//     load-from-orders sheet and the van's stock sheet.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/order/cart_pane_model.h"
#include "ui/shell/main_shell_model.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::every_sheet_in_a_short_window {
namespace {

namespace fx = ui::testing;

using Drawing = std::tuple<QSize, Qt::LayoutDirection>;

std::string drawingName(const ::testing::TestParamInfo<Drawing>& info) {
  return probe::drawingName({std::get<0>(info.param), std::get<1>(info.param)});
}

// True when `item` lies inside `root`'s tree (or is `root`).
bool within(const QQuickItem* item, const QQuickItem* root) {
  for (; item != nullptr; item = item->parentItem()) {
    if (item == root) return true;
  }
  return false;
}

bool isControl(const QQuickItem* item) { return item->inherits("QQuickAbstractButton"); }

bool isText(const QQuickItem* item) {
  if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput") &&
      !item->inherits("QQuickTextEdit")) {
    return false;
  }
  return !item->property("text").toString().trimmed().isEmpty();
}

// What the rep reads or taps in `root`: every shown control, and every shown text outside a
// control, top to bottom as they stand now.
std::vector<QQuickItem*> rowsOf(QQuickItem* root) {
  std::vector<QQuickItem*> found;
  std::deque<std::pair<QQuickItem*, bool>> pending{{root, false}};
  while (!pending.empty()) {
    auto [item, inControl] = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0.01) continue;
    const bool sized = item->width() > 0.5 && item->height() > 0.5;
    if (sized && isControl(item)) {
      found.push_back(item);
    } else if (sized && !inControl && isText(item)) {
      found.push_back(item);
    }
    for (QQuickItem* child : item->childItems()) {
      pending.push_back({child, inControl || isControl(item)});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
    return probe::windowRect(a).top() < probe::windowRect(b).top();
  });
  return found;
}

std::string label(QQuickItem* item) {
  const QString text = item->property("text").toString();
  const QString name = !item->objectName().isEmpty() ? item->objectName()
                       : !text.isEmpty()             ? text
                       : item->property("Accessible.name").toString();
  return (name.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : name)
      .toStdString();
}

// Where each list outside `root` stands, to see that nothing behind the sheet moved.
std::map<QQuickItem*, QPointF> listsOutside(QQuickWindow& window, QQuickItem* root) {
  std::map<QQuickItem*, QPointF> at;
  for (QQuickItem* list : probe::visibleItemsNamed(window, [](const QString&) { return true; })) {
    if (!list->inherits("QQuickFlickable") || within(list, root)) continue;
    at[list] = {list->property("contentX").toDouble(), list->property("contentY").toDouble()};
  }
  return at;
}

class EverySheetInAShortWindow : public ::testing::TestWithParam<Drawing> {
 protected:
  QSize size() const { return std::get<0>(GetParam()); }
  Qt::LayoutDirection direction() const { return std::get<1>(GetParam()); }
  bool compact() const { return size().width() < 800; }

  // Every row and control of the sheet `find` gives comes whole, top to bottom, by the wheel
  // over it (or a drag); then the wheel over it, down past its end and back up past its top,
  // moves no list behind it.
  void expectWholeAndHeld(QQuickWindow& window, fx::ScreenFixture& fixture, const char* what,
                          const std::function<QQuickItem*()>& find) {
    SCOPED_TRACE(what);
    QQuickItem* root = find();
    ASSERT_NE(root, nullptr) << what << " is not shown";
    const std::vector<QQuickItem*> rows = rowsOf(root);
    ASSERT_FALSE(rows.empty()) << what << " shows no row";
    std::vector<std::string> unreached;
    for (QQuickItem* row : rows) {
      if (!row->isVisible()) continue;
      std::string why;
      if (!probe::reachByWheel(window, fixture, [&] { return row; }, &why)) {
        unreached.push_back(label(row) + ": " + why);
      }
    }
    std::string all;
    for (const std::string& line : unreached) all += "\n  " + line;
    EXPECT_TRUE(unreached.empty()) << what << ": " << unreached.size() << " of " << rows.size()
                                   << " rows never come whole:" << all;

    const auto before = listsOutside(window, root);
    const QRectF shown = probe::windowRect(root).intersected(probe::shownArea(root, window));
    ASSERT_FALSE(shown.isEmpty()) << what << " lies outside the window";
    for (const bool down : {true, false}) {
      for (const QPointF at : {shown.center(), QPointF(shown.center().x(), shown.top() + 12),
                               QPointF(shown.center().x(), shown.bottom() - 12)}) {
        for (int notch = 0; notch < 8; ++notch) probe::wheelAt(window, at, down);
        // Whatever the notches set moving has come to rest before the lists are read.
        settleWindow(fixture, window, "the window at rest after the wheel's notches");
      }
      for (const auto& [list, was] : listsOutside(window, root)) {
        const auto it = before.find(list);
        if (it == before.end()) continue;
        const QPointF now(list->property("contentX").toDouble(),
                          list->property("contentY").toDouble());
        EXPECT_LT((now - it->second).manhattanLength(), 0.5)
            << "the wheel " << (down ? "down" : "up") << " over " << what << " moved "
            << probe::describeItem(list) << " behind it";
      }
    }
  }
};

// ---- Over the cart: the account menu, the payment modal, the price sheet

QQuickItem* shownNamed(QQuickWindow& window, const QString& name) {
  for (QQuickItem* item :
       probe::visibleItemsNamed(window, [&](const QString& n) { return n == name; })) {
    if (item->opacity() > 0.01 && probe::windowRect(item).intersects(probe::windowArea(window))) {
      return item;
    }
  }
  return nullptr;
}

// The sheet risen in the bottom sheet named `host`.
QQuickItem* sheetOf(QQuickWindow& window, const QString& host) {
  QQuickItem* item = shownNamed(window, host);
  return item != nullptr ? probe::childNamed(item, QStringLiteral("bottomSheet")) : nullptr;
}

TEST_P(EverySheetInAShortWindow, OverTheCart) {
  probe::lookAtWithFixture(
      QStringLiteral("MainShellCart"), QStringLiteral("seeded"), size(), direction(),
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        QQuickItem* shellItem = probe::visibleItemNamed(window, QStringLiteral("mainShell"));
        ASSERT_NE(shellItem, nullptr);
        auto* shell = shellItem->property("model").value<ui::MainShellModel*>();
        ASSERT_NE(shell, nullptr);

        shell->setContextOpen(true);
        settleWindowUntil(
            fixture, window,
            [&] {
              QQuickItem* menu = shownNamed(window, QStringLiteral("contextMenu"));
              return menu != nullptr && menu->opacity() >= 1.0;
            },
            "the account menu faded in");
        expectWholeAndHeld(window, fixture, "the account menu",
                           [&] { return shownNamed(window, QStringLiteral("contextMenu")); });
        shell->setContextOpen(false);
        settleWindowUntil(
            fixture, window,
            [&] { return shownNamed(window, QStringLiteral("contextMenu")) == nullptr; },
            "the account menu gone");

        shell->setPayOpen(true);
        waitForSheetToRise(fixture, window);
        expectWholeAndHeld(window, fixture, "the payment modal",
                           [&] { return shownNamed(window, QStringLiteral("modalCard")); });
        shell->setPayOpen(false);
        settleWindowUntil(
            fixture, window,
            [&] { return shownNamed(window, QStringLiteral("modalCard")) == nullptr; },
            "the payment modal gone");

        ui::CartPaneModel* cart = nullptr;
        for (QQuickItem* pane : probe::visibleItemsNamed(
                 window, [](const QString& n) { return n == QLatin1String("cartPane"); })) {
          if ((cart = pane->findChild<ui::CartPaneModel*>()) != nullptr) break;
        }
        ASSERT_NE(cart, nullptr) << "no cart shows";
        const auto lines = fixture.app().activeCart();
        ASSERT_FALSE(lines.empty());
        cart->openPriceEdit(QString::fromStdString(lines.begin()->first));
        waitForSheetToRise(fixture, window);
        expectWholeAndHeld(window, fixture, "the price sheet",
                           [&] { return sheetOf(window, QStringLiteral("priceSheet")); });
        cart->dismissPriceEdit();
        settleWindowUntil(
            fixture, window,
            [&] { return sheetOf(window, QStringLiteral("priceSheet")) == nullptr; },
            "the price sheet gone");
      });
}

// ---- Over the transfer list: the list, the move-all sheet, the two stock sheets

// Six lines in the transfer list, from the warehouse to the van.
void sixLines(fx::ScreenFixture& fixture) {
  auto& app = fixture.app();
  app.loadSourceLocationId.set("loc-warehouse");
  app.loadTargetLocationId.set("loc-van-1");
  int added = 0;
  for (const auto& product : model::catalogProducts()) {
    app.setLoadDraftQty(product.productId, 2);
    if (++added == 6) break;
  }
  fixture.pump();
}

TEST_P(EverySheetInAShortWindow, OverTheTransferList) {
  probe::lookAtWithFixture(
      QStringLiteral("MainShellMoveStock"), QStringLiteral("seeded"), size(), direction(),
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        QQuickItem* shellItem = probe::visibleItemNamed(window, QStringLiteral("mainShell"));
        ASSERT_NE(shellItem, nullptr);
        auto* shell = shellItem->property("model").value<ui::MainShellModel*>();
        ASSERT_NE(shell, nullptr);
        if (compact()) {
          // The transfer list is the page the shell lays over the console.
          shell->setLoadListOpen(true);
        }
        const auto pane = [&] { return shownNamed(window, QStringLiteral("loadListPane")); };
        settleWindowUntil(
            fixture, window, [&] { return pane() != nullptr; }, "the transfer list shown at rest");
        ASSERT_NE(pane(), nullptr) << "no transfer list shows";
        ASSERT_TRUE(fixture.app().loadDraft->empty());
        expectWholeAndHeld(window, fixture, "the empty transfer list", pane);

        sixLines(fixture);
        settleWindowUntil(
            fixture, window,
            [&] { return shownNamed(window, QStringLiteral("confirmTransfer")) != nullptr; },
            "the transfer list's lines and confirm button shown at rest");
        expectWholeAndHeld(window, fixture, "the transfer list", pane);

        const struct {
          const char* what;
          const char* opener;
          const char* flag;
          const char* sheet;
        } sheets[] = {
            {"the move-all sheet", "toolbar_moveAll", "moveAllOpen", "moveAllSheet"},
            {"the load-from-orders sheet", "toolbar_fromOrders", "orderPickerOpen",
             "orderLoadPicker"},
            {"the van's stock sheet", "toolbar_onTheVan", "manifestOpen", "vanManifest"},
        };
        for (const auto& sheet : sheets) {
          // The rep brings the toolbar's button into view and taps it.
          std::string why;
          const QString opener = QString::fromLatin1(sheet.opener);
          ASSERT_TRUE(probe::reachByWheel(
              window, fixture, [&] { return probe::visibleItemNamed(window, opener); }, &why))
              << sheet.opener << ": " << why;
          QMetaObject::invokeMethod(probe::visibleItemNamed(window, opener), "clicked");
          waitForSheetToRise(fixture, window);
          expectWholeAndHeld(window, fixture, sheet.what, [&]() -> QQuickItem* {
            QQuickItem* content = shownNamed(window, QString::fromLatin1(sheet.sheet));
            // The sheet the content rose in.
            for (QQuickItem* up = content; up != nullptr; up = up->parentItem()) {
              if (up->objectName() == QLatin1String("bottomSheet")) return up;
            }
            return nullptr;
          });
          pane()->setProperty(sheet.flag, false);
          settleWindowUntil(
              fixture, window,
              [&] { return shownNamed(window, QString::fromLatin1(sheet.sheet)) == nullptr; },
              std::string(sheet.what) + " gone");
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Windows, EverySheetInAShortWindow,
                         ::testing::Combine(::testing::Values(QSize(844, 390), QSize(740, 360),
                                                              QSize(800, 560)),
                                            ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
                         drawingName);

}  // namespace
}  // namespace dz::screens::every_sheet_in_a_short_window
