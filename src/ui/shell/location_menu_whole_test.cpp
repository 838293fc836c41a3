// On a phone, the location menus open whole inside the window: the header's two location chips
// in move mode and the move-all sheet's two rows, right to left and left to right, each tapped
// in the shell as the app lays it out.
#include <QElapsedTimer>
#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <memory>

#include "state/app_state.h"
#include "testing/wait_limit.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenOptions;
using testing::ScreenWindow;

constexpr QSize kPhone{390, 844};

// The root view over `fixture` at the phone's size, with the tenant written in `direction`.
std::unique_ptr<ScreenWindow> phoneWindow(ScreenFixture& fixture, Qt::LayoutDirection direction) {
  if (direction == Qt::LeftToRight) {
    auto tenant = fixture.app().tenant.get();
    tenant.rtl = false;
    tenant.localeIdentifier = "en_US";
    fixture.app().tenant.set(tenant);
  }
  ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.size = kPhone;
  options.direction = direction;
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return std::make_unique<ScreenWindow>(std::move(options));
}

// Waits until the item named `name` shows inside the window and has stopped moving (a drawer's
// slide, a sheet's rise): it stands where it stood 100 ms before.
bool waitUntilStill(ScreenWindow& window, const QString& name) {
  QElapsedTimer clock;
  clock.start();
  QRectF before;
  return window.waitFor([&] {
    if (clock.elapsed() < 100) return false;
    clock.restart();
    QQuickItem* item = window.find(name, false);
    if (item == nullptr || !item->isVisible()) return false;
    const QRectF now = window.geometryOf(name);
    const bool still = now == before && QRectF(QPointF(0, 0), kPhone).contains(now);
    before = now;
    return still;
  });
}

// The menu named `menuName` opens, shows at least two rows, and each row (and its card) lies
// inside the window; then it is closed.
void expectWholeInWindow(ScreenWindow& window, const QString& menuName) {
  QObject* menu = window.root()->window()->contentItem()->findChild<QObject*>(menuName);
  if (menu == nullptr) menu = window.root()->findChild<QObject*>(menuName);
  ASSERT_NE(menu, nullptr) << menuName.toStdString();
  ASSERT_TRUE(window.waitFor([&] { return menu->property("opened").toBool(); }))
      << menuName.toStdString() << " does not open";
  // Its column places the rows it has just made on the next layout pass.
  ASSERT_TRUE(QQuickTest::qWaitForPolish(&window.window(),
                                         static_cast<int>(dz::testing::waitLimit().count())));
  auto* content = menu->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(content, nullptr);
  const QRectF inside(0, 0, kPhone.width(), kPhone.height());
  int rows = 0;
  double above = -1;
  // The rows stand in the column that the menu's scroller holds.
  QQuickItem* column = content;
  if (content->inherits("QQuickFlickable")) {
    auto* scrolled = content->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(scrolled != nullptr && !scrolled->childItems().isEmpty());
    column = scrolled->childItems().front();
  }
  for (const QQuickItem* row : column->childItems()) {
    if (!row->isVisible() || row->height() < 2) continue;  // the rule between rows
    ++rows;
    const QRectF at = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    EXPECT_GE(at.top(), above - 0.5) << "the rows are laid out, each under the one before";
    above = at.bottom();
    EXPECT_TRUE(inside.contains(at))
        << menuName.toStdString() << " row «" << row->property("label").toString().toStdString()
        << "» lies at x " << at.left() << ".." << at.right() << ", y " << at.top() << ".."
        << at.bottom() << " of " << kPhone.width() << "x" << kPhone.height();
  }
  EXPECT_GE(rows, 2) << menuName.toStdString();
  const auto* card = content->parentItem();
  const QRectF cardAt = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
  EXPECT_TRUE(inside.contains(cardAt)) << menuName.toStdString() << " card lies at x "
                                       << cardAt.left() << ".." << cardAt.right();
  QMetaObject::invokeMethod(menu, "close");
  window.waitFor([&] { return !menu->property("visible").toBool(); });
}

TEST(LocationMenuWhole, HeaderChipsAndMoveAllSheetMenusOpenInsideAPhone) {
  for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    auto fixture = ScreenFixture::make("seeded");
    auto& app = fixture->app();
    auto window = phoneWindow(*fixture, direction);
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    app.consoleMode.set(state::AppState::ConsoleMode::move);
    app.loadSourceLocationId.set("loc-warehouse");
    app.loadTargetLocationId.set("loc-van-1");
    window->pump();

    // The header's chips: the source at the leading end of the bar, the destination after it.
    for (const char* chip : {"sourceChip", "targetChip"}) {
      SCOPED_TRACE(chip);
      ASSERT_TRUE(window->click(QString::fromLatin1(chip)));
      expectWholeInWindow(*window, QString::fromLatin1(chip) + QStringLiteral("Menu"));
    }

    // The move-all sheet, from the transfer list's drawer.
    MainShellModel* shell = testing::shellModel(*window);
    ASSERT_NE(shell, nullptr);
    shell->setLoadListOpen(true);
    ASSERT_TRUE(waitUntilStill(*window, QStringLiteral("toolbar_moveAll")));
    ASSERT_TRUE(window->click(QStringLiteral("toolbar_moveAll")));
    ASSERT_TRUE(waitUntilStill(*window, QStringLiteral("moveAllSheet")));
    for (const char* row : {"moveAllSource", "moveAllTarget"}) {
      SCOPED_TRACE(row);
      ASSERT_TRUE(window->click(QString::fromLatin1(row) + QStringLiteral("Button")));
      expectWholeInWindow(*window, QString::fromLatin1(row) + QStringLiteral("Menu"));
    }
    EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
