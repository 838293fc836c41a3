#pragma once
// The screens dz-screens knows by name: where each one's QML is, the QML modules it imports, and
// the fixture (see ui/testing/screen_fixture.h) it is drawn over unless another is asked for. A
// screen over the app state takes the fixture's AppContext as its `context` property; `arrange`
// brings it into the state the picture should show (a panel open, a sheet up).
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

class QQmlEngine;
class QObject;
class QQuickWindow;

namespace dz::ui::testing {
class ScreenFixture;
}

namespace dz::screens {

struct ScreenEntry {
  QString name;
  QUrl source;
  std::function<void(QQmlEngine&)> prepareEngine;
  // Empty for a screen that needs no app state (the kit gallery).
  QString defaultFixture;
  // Runs on the fixture (and the created screen) before the frame is taken; may be empty.
  std::function<void(ui::testing::ScreenFixture&, QObject* screen)> arrange;
  // Why the fixture cannot carry the screen (what `arrange` needs of it: a printer, the seeded
  // shops ...), or empty when it can; may be empty: every fixture can. A screen is not drawn
  // over a fixture it refuses.
  std::function<QString(ui::testing::ScreenFixture&)> refuses;
};

// Each screen family appends its named screens (tools/screens/<family>_screens.cpp).
void appendShellScreens(QList<ScreenEntry>& entries);
void appendLoginScreens(QList<ScreenEntry>& entries);
void appendCatalogScreens(QList<ScreenEntry>& entries);
void appendScanningScreens(QList<ScreenEntry>& entries);
void appendOrderScreens(QList<ScreenEntry>& entries);
void appendCustomersScreens(QList<ScreenEntry>& entries);
void appendVanScreens(QList<ScreenEntry>& entries);
void appendSettingsScreens(QList<ScreenEntry>& entries);
void appendAdminScreens(QList<ScreenEntry>& entries);

// Turns the event loop and the fixture's app state until `done` holds (when given) and nothing
// in `window` moves (stillMoving: a sheet's rise, a menu's fade, a list's flick run on the wall
// clock), both on a few turns in a row: true. After the tests' wait limit (testing/wait_limit.h)
// fails the running test at the calling line, naming `what` and what still moves, warns the
// same (which fails a drawing), and returns false.
bool settleWindowUntil(ui::testing::ScreenFixture& fixture, QQuickWindow& window,
                       const std::function<bool()>& done, std::string_view what,
                       std::source_location where = std::source_location::current());
// The same with no condition but the window's rest.
bool settleWindow(ui::testing::ScreenFixture& fixture, QQuickWindow& window, std::string_view what,
                  std::source_location where = std::source_location::current());

// Waits as settleWindowUntil does until a sheet (any of the kit's presentations: a bottom sheet,
// a modal, a cover, a popover) stands open and risen to its end in `window`, or in `screen`'s.
bool waitForSheetToRise(ui::testing::ScreenFixture& fixture, QQuickWindow& window,
                        std::source_location where = std::source_location::current());
bool waitForSheetToRise(ui::testing::ScreenFixture& fixture, QObject* screen,
                        std::source_location where = std::source_location::current());

// Taps the shown item named `objectName` in `screen`'s window as a rep would (its `clicked`)
// once it shows and the window is at rest, then lets what it opens (a menu, a dialog) finish its
// transition. A warning (which fails the drawing's checks) when none shows within the tests' wait
// limit.
void tapNamed(ui::testing::ScreenFixture& fixture, QObject* screen, const QString& objectName);

// Every named screen, in the order --list prints them.
const QList<ScreenEntry>& screenCatalog();
std::optional<ScreenEntry> findScreen(const QString& name);

// The fixtures a screen is drawn over: its default one; the root view over each route's.
QStringList fixturesOf(const ScreenEntry& entry);

struct RenderRequest;
struct RenderResult;

// Where a drawing was made, as an audit finding's line starts: "<screen> <fixture|-> <WxH>
// <rtl|ltr>".
QString auditWhere(const QString& screen, const QString& fixture, QSize size,
                   Qt::LayoutDirection direction);

// True when an audit finding's line ("<where>: <rule>: <item path> — <measure>") is one the
// screens show by design (listed in screen_catalog.cpp, each with why).
bool isKnownFinding(const QString& line);

// Draws `entry` over the named fixture (none when empty) at `size`, laid out in `direction`:
// the app's tenant writes in that direction too (a left-to-right tenant is en_US), as the root
// view follows the tenant. `finish` may complete the request (audit, inspect). The result's
// image is null when the fixture is unknown or the entry refuses it (a warning says why).
RenderResult renderEntry(const ScreenEntry& entry, const QString& fixture, QSize size,
                         Qt::LayoutDirection direction,
                         const std::function<void(RenderRequest&)>& finish = {});

// `count` confirmed delivery orders placed from the seed's shops (cus-0010 on), each of the
// seed's products from prd-0040 on, as the rep places them, each order's card closed after it.
std::vector<std::string> placeDeliveryOrders(ui::testing::ScreenFixture& fixture, int count);

// The orders `ids` loaded from the warehouse onto van 1 as the rep commits the load, waited for
// until the van holds them all; the load's locations stay set on those two.
void loadOntoTheVan(ui::testing::ScreenFixture& fixture, const std::vector<std::string>& ids);

}  // namespace dz::screens
