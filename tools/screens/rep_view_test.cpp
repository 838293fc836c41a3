// What a rep sees on the named screens, in either direction: chevrons where the audit judges
// them, the header's no-customer text beside the brand block, the scanner card's whole
// product name, and the chosen category chip whole in its row.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/shell/main_shell_model.h"
#include "ui/testing/screen_audit.h"

namespace dz::screens {
namespace {

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kRepViewWebEngineReady = (useSoftwareRendering(), true);

using probe::directionName;
using probe::kCompactWindow;
using probe::kWideWindow;
using probe::liesWithin;
using probe::lookAt;
using probe::visibleItemNamed;
using probe::windowRect;

constexpr Qt::LayoutDirection kBothDirections[] = {Qt::RightToLeft, Qt::LeftToRight};

// Each screen with the chevrons it shows (objectNames): the audit's "chevron" rule judges where
// each points (the way its row leads in the drawing's direction); here each screen is drawn in
// both directions, its chevrons must be there to be judged, and the rule finds none astray.
struct ChevronScreen {
  const char* screen;
  QSize size;
  std::vector<const char*> chevrons;
};

TEST(DirectionChevrons, PointTheWayTheirRowLeadsInEitherDirection) {
  const ChevronScreen screens[] = {
      {"GeneralSettings", kWideWindow, {"platformCardChevron"}},
      {"CategoriesSettings", kWideWindow, {"categoryRowChevron"}},
      {"CustomersConsole", kWideWindow, {"customerRowChevron"}},
      {"LoginRoster", kWideWindow, {"rosterRowChevron", "newRepChevron"}},
      {"LoginPinWrong", kWideWindow, {"backLinkChevron"}},
      {"MainShell", kCompactWindow, {"customerChipChevron"}},
      {"CustomerEditor", kWideWindow, {"customerEditorBackChevron"}},
  };
  for (const ChevronScreen& shown : screens) {
    for (const auto direction : kBothDirections) {
      lookAt(QString::fromLatin1(shown.screen), shown.size, direction, [&](QQuickWindow& window) {
        const std::string where = std::string(shown.screen) + " " + directionName(direction);
        for (const char* name : shown.chevrons) {
          EXPECT_NE(visibleItemNamed(window, QString::fromLatin1(name)), nullptr)
              << where << ": no " << name;
        }
        for (const auto& finding : ui::testing::auditWindow(window, direction)) {
          EXPECT_NE(finding.rule, QLatin1String("chevron")) << where << ": "
                                                            << finding.toString().toStdString();
        }
      });
    }
  }
}

// Horizontal distance between two rectangles (0 when they overlap across).
double gapBetween(const QRectF& a, const QRectF& b) {
  return std::max({0.0, b.left() - a.right(), a.left() - b.right()});
}

// With no customer chosen, the header's "لا يوجد زبون مختار" follows the brand block at the
// leading side, away from "اختر زبون" at the trailing end, at either width and direction.
TEST(HeaderEmptyCustomer, TheTextFollowsTheBrandBlock) {
  const auto entry = findScreen(QStringLiteral("MainShell"));
  ASSERT_TRUE(entry);
  for (const QSize size : {kWideWindow, kCompactWindow}) {
    for (const auto direction : kBothDirections) {
      bool looked = false;
      renderEntry(*entry, entry->defaultFixture, size, direction, [&](RenderRequest& request) {
        const auto arrange = request.arrange;
        request.arrange = [arrange](QObject* root) {
          if (arrange) arrange(root);
          auto* shell = root->findChild<ui::MainShellModel*>();
          for (int tab = 0; shell != nullptr && tab < 10; ++tab) shell->closeActiveCustomer();
        };
        request.inspect = [&](QQuickWindow& window, QQuickItem*) {
          looked = true;
          const std::string where = std::to_string(size.width()) + " " + directionName(direction);
          QQuickItem* text = visibleItemNamed(window, QStringLiteral("noCustomerText"));
          QQuickItem* brand = visibleItemNamed(window, QStringLiteral("menuButton"));
          QQuickItem* pick = visibleItemNamed(window, QStringLiteral("switchCustomer"));
          ASSERT_NE(text, nullptr) << where << ": a customer is still chosen";
          ASSERT_NE(brand, nullptr) << where;
          ASSERT_NE(pick, nullptr) << where;
          // Where the words are drawn inside the text's box, by its effective alignment.
          const QRectF box = windowRect(text);
          const double drawn = text->property("contentWidth").toDouble();
          const bool right = text->property("effectiveHorizontalAlignment").toInt() == Qt::AlignRight;
          const QRectF words(right ? box.right() - drawn : box.left(), box.top(), drawn,
                             box.height());
          QRectF brandBlock = windowRect(brand);
          for (const char* part : {"wordmark", "workspacePill"}) {
            if (QQuickItem* item = visibleItemNamed(window, QString::fromLatin1(part))) {
              brandBlock = brandBlock.united(windowRect(item));
            }
          }
          EXPECT_LT(gapBetween(words, brandBlock), gapBetween(words, windowRect(pick)))
              << where << ": words at " << words.left() << ".." << words.right();
          EXPECT_LE(gapBetween(words, brandBlock), 24) << where;
        };
      });
      EXPECT_TRUE(looked);
    }
  }
}

// The scanner's confirmation card shows the found product's whole name, on as many lines as it
// takes, inside the card, on a phone and wide, in either direction.
TEST(FoundCardNameWhole, TheNameWrapsInsideTheCard) {
  struct Case {
    QSize size;
    int minimumLines;  // the seeded name needs two lines beside "added" on a phone
  };
  for (const Case& c : {Case{kCompactWindow, 2}, Case{kWideWindow, 1}}) {
    for (const auto direction : kBothDirections) {
      lookAt(QStringLiteral("ScannerFoundCard"), c.size, direction, [&](QQuickWindow& window) {
        const std::string where = std::to_string(c.size.width()) + " " + directionName(direction);
        QQuickItem* card = visibleItemNamed(window, QStringLiteral("confirmationCard"));
        QQuickItem* name = visibleItemNamed(window, QStringLiteral("foundName"));
        ASSERT_NE(card, nullptr) << where;
        ASSERT_NE(name, nullptr) << where;
        EXPECT_FALSE(name->property("truncated").toBool()) << where;
        EXPECT_GE(name->property("lineCount").toInt(), c.minimumLines) << where;
        EXPECT_LE(name->property("contentHeight").toDouble(), name->height() + 0.5) << where;
        EXPECT_TRUE(liesWithin(windowRect(card), windowRect(name))) << where;
      });
    }
  }
}

// While searching, the chips narrow to their new counts; the chosen chip stays whole in its row
// at either width and direction, as does a chosen category from the middle of the row.
TEST(ChipRowWhole, TheChosenChipStaysWholeAfterTheChipsNarrow) {
  struct Case {
    const char* screen;
    QSize size;
  };
  for (const Case& c : {Case{"CatalogGridSearching", kCompactWindow},
                        Case{"CatalogGridSearching", kWideWindow},
                        Case{"CatalogGridCategory", kCompactWindow}}) {
    for (const auto direction : kBothDirections) {
      lookAt(QString::fromLatin1(c.screen), c.size, direction, [&](QQuickWindow& window) {
        const std::string where = std::string(c.screen) + " " + std::to_string(c.size.width()) +
                                  " " + directionName(direction);
        QQuickItem* row = visibleItemNamed(window, QStringLiteral("catalogChips"));
        ASSERT_NE(row, nullptr) << where;
        QQuickItem* chosen = nullptr;
        for (QQuickItem* chip : probe::visibleItemsNamed(window, [](const QString& name) {
               return name.startsWith(QLatin1String("catalogChip_"));
             })) {
          if (chip->property("selected").toBool()) chosen = chip;
        }
        ASSERT_NE(chosen, nullptr) << where;
        const QRectF shown = windowRect(row);
        const QRectF chip = windowRect(chosen);
        EXPECT_TRUE(liesWithin(shown, chip))
            << where << ": " << chosen->objectName().toStdString() << " at " << chip.left()
            << ".." << chip.right() << " in " << shown.left() << ".." << shown.right();
      });
    }
  }
}

}  // namespace
}  // namespace dz::screens
