// The phone's catalogue inside the real shell, with something in the cart so that the floating
// "عرض السلة" button stands over the bottom of the screen: scrolled to its end, no card's add
// button or stepper lies under the floating button, and the last row's controls show whole in
// the grid. The rep then taps the last row's add buttons where they are drawn: each tap adds its
// product (none opens the cart), and the steppers that take their place are as clear.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/shell/main_shell_model.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::floating_cart_clears_grid {
namespace {

namespace fx = ui::testing;

std::string describe(const QQuickItem* item) {
  const QRectF r = probe::windowRect(item);
  char box[128];
  std::snprintf(box, sizeof box, " [%.1f, %.1f %.1fx%.1f]", r.x(), r.y(), r.width(), r.height());
  return item->objectName().toStdString() + box;
}

bool isCardControl(const QString& name) {
  return name.startsWith(QLatin1String("cardAdd_")) ||
         name.startsWith(QLatin1String("cardStepper_"));
}

// The product a card control belongs to.
std::string productOf(const QQuickItem* control) {
  return control->objectName().section(QLatin1Char('_'), 1).toStdString();
}

// The units of the product in the active customer's cart.
std::int64_t inCart(const state::AppState& app, const std::string& product) {
  const auto cart = app.activeCart();
  const auto found = cart.find(product);
  return found == cart.end() ? 0 : found->second;
}

// Scrolls the catalogue to its end as a rep's flick would leave it: the view lays out the rows
// it reaches (as the window draws them) and is asked again until it stands at its end.
void scrollToEnd(QQuickWindow& window, fx::ScreenFixture& fixture, QQuickItem* rows) {
  // positionViewAtEnd brings the last row to the view's edge; a flick goes on past it, through
  // the view's bottom margin, to the end of its content.
  const auto flickToEnd = [&] {
    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
    window.grabWindow();
    const double end = rows->property("originY").toDouble() +
                       rows->property("contentHeight").toDouble() +
                       rows->property("bottomMargin").toDouble() - rows->height();
    rows->setProperty("contentY", end);
    window.grabWindow();
  };
  probe::settleUntil(
      fixture,
      [&] {
        flickToEnd();
        return rows->property("atYEnd").toBool();
      },
      "the grid at its end");
  // The rows the end brought in are made and laid out, and nothing moves.
  settleWindowUntil(
      fixture, window, [&] { return rows->property("atYEnd").toBool(); },
      "the grid at rest at its end");
  window.grabWindow();
}

// The card controls drawn in the grid's viewport, whole or in part.
std::vector<QQuickItem*> controlsInView(QQuickWindow& window, const QQuickItem* rows) {
  std::vector<QQuickItem*> shown;
  const QRectF viewport = probe::windowRect(rows);
  for (QQuickItem* control : probe::visibleItemsNamed(window, isCardControl)) {
    if (probe::windowRect(control).intersects(viewport)) shown.push_back(control);
  }
  return shown;
}

// The controls of the grid's last row in view: those lowest in the viewport.
std::vector<QQuickItem*> lastRow(const std::vector<QQuickItem*>& controls) {
  double lowest = -1;
  for (const QQuickItem* control : controls) {
    lowest = std::max(lowest, probe::windowRect(control).top());
  }
  std::vector<QQuickItem*> row;
  for (QQuickItem* control : controls) {
    if (probe::windowRect(control).top() > lowest - 30) row.push_back(control);
  }
  return row;
}

// At the grid's end every control in view is clear of the floating button, and the last row's
// controls show whole inside the grid.
void expectClearAtTheEnd(QQuickWindow& window, fx::ScreenFixture& fixture, QQuickItem* rows,
                         QQuickItem* button) {
  scrollToEnd(window, fixture, rows);
  ASSERT_TRUE(rows->property("atYEnd").toBool()) << "the catalogue does not reach its end";
  ASSERT_TRUE(button->isVisible()) << "no floating cart button";
  const auto controls = controlsInView(window, rows);
  ASSERT_FALSE(controls.empty()) << "no card control in view";
  for (const QQuickItem* control : controls) {
    EXPECT_FALSE(probe::overlaps(control, button))
        << describe(control) << " lies under " << describe(button);
  }
  for (const QQuickItem* control : lastRow(controls)) {
    EXPECT_TRUE(probe::liesWithin(probe::windowRect(rows), probe::windowRect(control)))
        << describe(control) << " is cut by the grid " << describe(rows);
  }
}

class FloatingCartClearsTheGrid : public ::testing::TestWithParam<Qt::LayoutDirection> {};

TEST_P(FloatingCartClearsTheGrid, EveryCardControlCanBeScrolledClearOfTheButton) {
  ui::MainShellModel* shell = nullptr;
  probe::lookAtWithFixture(
      QStringLiteral("MainShell"), QStringLiteral("seeded"), probe::kCompactWindow, GetParam(),
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        state::AppState& app = fixture.app();
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(shell->compact());
        ASSERT_GT(shell->cartQuantity(), 0) << "the seeded customer's cart is empty";
        QQuickItem* rows = probe::visibleItemNamed(window, QStringLiteral("catalogRows"));
        QQuickItem* button = probe::visibleItemNamed(window, QStringLiteral("cartButton"));
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(button, nullptr);

        {
          SCOPED_TRACE("scrolled to the end");
          expectClearAtTheEnd(window, fixture, rows, button);
        }

        // The rep taps each add button of the last row where it is drawn.
        std::vector<std::string> added;
        for (QQuickItem* control : lastRow(controlsInView(window, rows))) {
          if (!control->objectName().startsWith(QLatin1String("cardAdd_"))) continue;
          const std::string product = productOf(control);
          const QPoint centre =
              control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
          QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
          probe::settleUntil(
              fixture, [&] { return inCart(app, product) > 0; }, "the tapped product in the cart");
          EXPECT_EQ(inCart(app, product), 1) << product << " was not added";
          EXPECT_FALSE(shell->cartOpen()) << "the tap on " << product << " opened the cart";
          added.push_back(product);
        }
        EXPECT_FALSE(added.empty()) << "the last row had no add button to tap";

        {
          SCOPED_TRACE("the last row in the cart");
          expectClearAtTheEnd(window, fixture, rows, button);
          for (const std::string& product : added) {
            EXPECT_NE(probe::visibleItemNamed(
                          window, QStringLiteral("cardStepper_") + QString::fromStdString(product)),
                      nullptr)
                << product << " shows no stepper";
          }
        }

        // The stepper's plus, tapped where it is drawn, adds one more.
        if (!added.empty()) {
          QQuickItem* stepper = probe::visibleItemNamed(
              window, QStringLiteral("cardStepper_") + QString::fromStdString(added.front()));
          ASSERT_NE(stepper, nullptr);
          QQuickItem* plus = probe::childNamed(stepper, QStringLiteral("stepperPlus"));
          ASSERT_NE(plus, nullptr);
          EXPECT_FALSE(probe::overlaps(plus, button)) << describe(plus);
          const QPoint centre =
              plus->mapToScene(QPointF(plus->width() / 2, plus->height() / 2)).toPoint();
          QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
          probe::settleUntil(
              fixture, [&] { return inCart(app, added.front()) == 2; },
              "the first product's stepper raised to 2");
          EXPECT_EQ(inCart(app, added.front()), 2);
          EXPECT_FALSE(shell->cartOpen());
        }
      },
      [&](fx::ScreenFixture&, QObject* root) { shell = root->findChild<ui::MainShellModel*>(); });
}

INSTANTIATE_TEST_SUITE_P(Directions, FloatingCartClearsTheGrid,
                         ::testing::Values(Qt::RightToLeft, Qt::LeftToRight),
                         [](const ::testing::TestParamInfo<Qt::LayoutDirection>& info) {
                           return std::string(probe::directionName(info.param));
                         });

}  // namespace
}  // namespace dz::screens::floating_cart_clears_grid
