// The named screens draw what their names promise: the confirmed order's card with its day
// picker open, the context menu over the shell as the rep has it (the customer strip showing
// the customer), the same order in every drawing of a screen that shows one of a list, and the
// menus and dialogs that entries open.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/gui_test_environment.h"

namespace dz::screens {
namespace {

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kEntriesWebEngineReady = (useSoftwareRendering(), true);

using probe::directionName;
using probe::kCompactWindow;
using probe::kWideWindow;
using probe::lookAt;
using probe::visibleItemNamed;

constexpr Qt::LayoutDirection kEntryDirections[] = {Qt::RightToLeft, Qt::LeftToRight};

// The text of the first visible item named `name`, "" when there is none.
std::string shownText(QQuickWindow& window, const char* name) {
  QQuickItem* item = visibleItemNamed(window, QString::fromLatin1(name));
  return item ? item->property("text").toString().toStdString() : std::string();
}

// The delivery entry shows the day picker and its confirm button in place of the deliver
// button, which the plain entry shows.
TEST(ScreenCatalogEntries, TheDeliveryCardShowsItsDayPicker) {
  for (const auto direction : kEntryDirections) {
    lookAt(QStringLiteral("OrderConfirmedModalDelivery"), kWideWindow, direction,
           [&](QQuickWindow& window) {
             EXPECT_NE(visibleItemNamed(window, QStringLiteral("confirmedDeliverDate")), nullptr)
                 << directionName(direction);
             EXPECT_NE(visibleItemNamed(window, QStringLiteral("confirmedDeliverConfirm")), nullptr)
                 << directionName(direction);
             EXPECT_EQ(visibleItemNamed(window, QStringLiteral("confirmedDeliver")), nullptr)
                 << directionName(direction);
           });
  }
  lookAt(QStringLiteral("OrderConfirmedModal"), kWideWindow, Qt::RightToLeft,
         [](QQuickWindow& window) {
           EXPECT_NE(visibleItemNamed(window, QStringLiteral("confirmedDeliver")), nullptr);
           EXPECT_EQ(visibleItemNamed(window, QStringLiteral("confirmedDeliverDate")), nullptr);
         });
}

// Under the open context menu, the wide shell's customer strip shows the active customer as the
// plain shell does; the band looks empty because the menu's card lies over the strip's customer
// and balance, at the leading edge in either direction.
TEST(ScreenCatalogEntries, TheContextMenuLiesOverTheShellsCustomerStrip) {
  std::map<std::string, std::string> stripName;
  for (const auto direction : kEntryDirections) {
    for (const char* screen : {"MainShell", "MainShellContextMenu"}) {
      lookAt(QString::fromLatin1(screen), kWideWindow, direction, [&](QQuickWindow& window) {
        QQuickItem* strip = visibleItemNamed(window, QStringLiteral("customerStrip"));
        ASSERT_NE(strip, nullptr) << screen;
        EXPECT_GT(strip->height(), 0) << screen;
        stripName[screen] = shownText(window, "stripShopName");
        QQuickItem* menu = visibleItemNamed(window, QStringLiteral("contextMenu"));
        if (std::string(screen) == "MainShell") {
          EXPECT_EQ(menu, nullptr);
          return;
        }
        ASSERT_NE(menu, nullptr);
        const QRectF card = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
        for (const char* covered : {"stripShopName", "stripBalanceBox"}) {
          QQuickItem* item = visibleItemNamed(window, QString::fromLatin1(covered));
          ASSERT_NE(item, nullptr) << covered;
          EXPECT_TRUE(card.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
              << covered << " " << directionName(direction);
        }
      });
    }
    EXPECT_FALSE(stripName["MainShell"].empty());
    EXPECT_EQ(stripName["MainShellContextMenu"], stripName["MainShell"]);
  }
}

// The number of the feed's expanded order, "" when none is expanded.
std::string expandedOrderNumber(QQuickWindow& window) {
  for (QQuickItem* details : probe::visibleItemsNamed(window, [](const QString& name) {
         return name.startsWith(QLatin1String("orderEntry_")) &&
                name.endsWith(QLatin1String("_details"));
       })) {
    const QString entry = details->objectName().chopped(int(sizeof("_details")) - 1);
    return shownText(window, (entry + QStringLiteral("_number")).toLatin1().constData());
  }
  return {};
}

struct ChosenOrderCase {
  const char* screen;
  std::function<std::string(QQuickWindow&)> shown;  // names the order the screen shows
};

// A screen that shows one order of a list shows the same one in each drawing, in either
// direction and at either width.
TEST(ScreenCatalogEntries, AnOrderChosenFromAListIsTheSameInEveryDrawing) {
  const auto named = [](const char* name) {
    return [name](QQuickWindow& window) { return shownText(window, name); };
  };
  const ChosenOrderCase cases[] = {
      {"ActivityFeed", expandedOrderNumber},
      {"ActivityFeedCancelOrderDialog", named("confirmMessage")},
      {"EditOrderScreen", named("editOrderTitle")},
  };
  for (const ChosenOrderCase& c : cases) {
    std::string first;
    for (const QSize size : {kWideWindow, kCompactWindow}) {
      for (const auto direction : kEntryDirections) {
        lookAt(QString::fromLatin1(c.screen), size, direction, [&](QQuickWindow& window) {
          const std::string shown = c.shown(window);
          EXPECT_FALSE(shown.empty()) << c.screen << " " << directionName(direction);
          if (first.empty()) first = shown;
          EXPECT_EQ(shown, first) << c.screen << " " << size.width() << " "
                                  << directionName(direction);
        });
      }
    }
  }
}

// The entries that open a menu or a dialog show it open (the audit looks at what is drawn: a
// tap that missed would leave it closed and audit nothing of it); the header with no customer
// shows its note in place of the chip.
TEST(ScreenCatalogEntries, MenusAndDialogsShowOpen) {
  const struct {
    const char* screen;
    const char* shown;  // an item the entry shows
  } cases[] = {
      {"CatalogGridSortMenu", "catalogSortOption0"},
      {"MainShellMoveStockSourceMenu", "sourceChipMenuClear"},
      {"MainShellMoveStockTargetMenu", "targetChipMenuClear"},
      {"MoveAllSheetSourceMenu", "moveAllSourceMenu_loc-van-1"},
      {"MoveAllSheetTargetMenu", "moveAllTargetMenu_loc-warehouse"},
      {"MainShellMoveAllSheetSourceMenu", "moveAllSourceMenu_loc-van-1"},
      {"MainShellMoveAllSheetTargetMenu", "moveAllTargetMenu_loc-warehouse"},
      {"CustomerHubCountryCode", "countryCode970"},
      {"MainShellNoCustomer", "noCustomerText"},
  };
  for (const auto& c : cases) {
    lookAt(QString::fromLatin1(c.screen), kCompactWindow, Qt::RightToLeft, [&](QQuickWindow& window) {
      QQuickItem* item = visibleItemNamed(window, QString::fromLatin1(c.shown));
      ASSERT_NE(item, nullptr) << c.screen << " shows no " << c.shown;
      EXPECT_GT(item->mapToScene({0, 0}).y(), 0) << c.screen;
    });
  }
}

// The transfer list's sheets drawn in the shell rise there as the rep sees them, in a phone held
// sideways and on a tablet: over the shell, on the window's bottom edge, at the height the shell
// gives them (at most 0.85 of the window), not as their content alone.
TEST(ScreenCatalogEntries, TheVanSheetsRiseInTheShellAtTheirRealSize) {
  const struct {
    const char* screen;
    const char* content;
  } cases[] = {
      {"MainShellMoveAllSheet", "moveAllSheet"},
      {"MainShellLoadFromOrders", "orderLoadPicker"},
      {"MainShellVanManifest", "vanManifest"},
  };
  for (const auto& c : cases) {
    for (const QSize size : {QSize(844, 390), kWideWindow}) {
      lookAt(QString::fromLatin1(c.screen), size, Qt::RightToLeft, [&](QQuickWindow& window) {
        const std::string where = std::string(c.screen) + " " + std::to_string(size.width());
        ASSERT_NE(visibleItemNamed(window, QStringLiteral("mainShell")), nullptr) << where;
        QQuickItem* content = visibleItemNamed(window, QString::fromLatin1(c.content));
        ASSERT_NE(content, nullptr) << where << " shows no " << c.content;
        const QQuickItem* sheet = content;
        while (sheet != nullptr && sheet->objectName() != QLatin1String("bottomSheet")) {
          sheet = sheet->parentItem();
        }
        ASSERT_NE(sheet, nullptr) << where << ": " << c.content << " is in no sheet";
        const QRectF card = probe::windowRect(sheet);
        EXPECT_NEAR(card.bottom(), size.height(), 0.5) << where;
        EXPECT_LE(card.height(), 0.85 * size.height() + 0.5) << where;
        EXPECT_GT(card.height(), 0.5 * size.height()) << where;
      });
    }
  }
}

}  // namespace
}  // namespace dz::screens
