// What the rep must reach, in the real shell, in every window the app is drawn in: a landscape
// phone (844x390, regular by width; 740x360, compact), a portrait phone (360x640) and the tablet
// (1180x820), over the seed and over "seeded-nine" (nine-digit amounts in a currency of three
// words, a customer who owes), right to left and left to right. Each control shows whole at once
// or once the rep has turned the mouse wheel over the lists around it:
//   - ShortWindowReach: the cart of a customer who owes (six lines under the overdue banner) shows
//     a whole line, the total, the confirm button and the draft button; the cart of an order
//     edited from the customer's hub shows a whole line, the total and the save button; each
//     cart scrolls one way; the van's move-all sheet shows its move button;
//   - NoteFieldReachable: the cart of an order edited from the customer's hub, with a lowered
//     price, an order discount and a ten-digit total (its save button on two lines), and the new
//     order's cart show their note field; tapped and typed into, the field stays in view while
//     it grows, and the cart scrolls one way;
//   - EditCartTitleWhole: the edit screen's title reads the order's number whole.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "store/cart_backend.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/carts.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/order/cart_backend_ref.h"
#include "ui/order/cart_pane_model.h"
#include "ui/shell/main_shell_model.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::short_window_reach {
namespace {

namespace fx = ui::testing;

const QSize kLandscapePhone(844, 390);
const QSize kShortCompact(740, 360);
const QSize kSmallPhone(360, 640);
// The customer whose order the edit-cart tests open: every one of them is drawn over
// "seeded-nine", where the active customer has a confirmed order.
const char* const kCustomerWithOrders = "cus-0002";

// A fixture, a window size and a direction.
using Drawing = std::tuple<std::string, QSize, Qt::LayoutDirection>;

std::string drawingName(const ::testing::TestParamInfo<Drawing>& info) {
  std::string name = std::get<0>(info.param);
  for (char& c : name) c = c == '-' ? '_' : c;
  return name + "_" +
         probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
}

class Reach : public ::testing::TestWithParam<Drawing> {
 protected:
  QString fixtureName() const { return QString::fromStdString(std::get<0>(GetParam())); }
  QSize size() const { return std::get<1>(GetParam()); }
  Qt::LayoutDirection direction() const { return std::get<2>(GetParam()); }
  bool compact() const { return size().width() < 800; }

  void draw(const char* screen,
            const std::function<void(QQuickWindow&, fx::ScreenFixture&)>& look,
            const std::function<void(fx::ScreenFixture&, QObject*)>& extra = {}) {
    probe::lookAtWithFixture(QString::fromLatin1(screen), fixtureName(), size(), direction(),
                             look, extra);
  }

  // The first shown item named `name` (or starting with it, when `prefix`) that stands in the
  // window, or null.
  static QQuickItem* shown(QQuickWindow& window, const QString& name, bool prefix = false) {
    for (QQuickItem* item : probe::visibleItemsNamed(window, [&](const QString& n) {
           return prefix ? n.startsWith(name) : n == name;
         })) {
      if (probe::windowRect(item).intersects(probe::windowArea(window))) return item;
    }
    return nullptr;
  }

  // The first shown item named `name` (or starting with it) that stands in the window, else
  // the first that is shown at all (below the window's edge, to be scrolled to).
  static QQuickItem* shownAnywhere(QQuickWindow& window, const QString& name, bool prefix) {
    if (QQuickItem* item = shown(window, name, prefix)) return item;
    const auto all = probe::visibleItemsNamed(window, [&](const QString& n) {
      return prefix ? n.startsWith(name) : n == name;
    });
    return all.empty() ? nullptr : all.front();
  }

  // Reaches the item named `name` by the wheel; fails the test with the reason when it cannot.
  void expectReached(QQuickWindow& window, fx::ScreenFixture& fixture, const QString& name,
                     bool prefix = false) {
    std::string why;
    const bool reached = probe::reachByWheel(
        window, fixture, [&] { return shownAnywhere(window, name, prefix); }, &why);
    EXPECT_TRUE(reached) << name.toStdString() << ": " << why;
  }
};

using probe::cartPaneOf;
using probe::editAnOrder;
using probe::editCartOf;

// The pane that shows the edit cart (not the shell's own cart under the cover), or null.
QQuickItem* editPaneOf(QQuickWindow& window) { return cartPaneOf(window, true); }

// ---- The cart and the move-all sheet

class ShortWindowReach : public Reach {};

TEST_P(ShortWindowReach, TheCartsLineTotalAndBothCommitButtons) {
  draw("MainShellCart", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    probe::settleUntil(
        fixture,
        [&] {
          return shown(window, QStringLiteral("confirmOrderButton")) != nullptr &&
                 shown(window, QStringLiteral("overdueBanner")) != nullptr;
        },
        "the cart's confirm button and the overdue banner shown");
    ASSERT_NE(shown(window, QStringLiteral("overdueBanner")), nullptr) << "no overdue banner";
    // Top to bottom, as the rep reads on: a line, the total, confirm, save as draft.
    expectReached(window, fixture, QStringLiteral("cartLine_"), true);
    expectReached(window, fixture, QStringLiteral("footerTotal"));
    expectReached(window, fixture, QStringLiteral("confirmOrderButton"));
    expectReached(window, fixture, QStringLiteral("saveDraftButton"));
    // The total is read above the confirm button, never under it.
    QQuickItem* total = shown(window, QStringLiteral("footerTotal"));
    QQuickItem* confirm = shown(window, QStringLiteral("confirmOrderButton"));
    ASSERT_TRUE(total != nullptr && confirm != nullptr);
    EXPECT_FALSE(probe::overlaps(total, confirm))
        << probe::describeItem(total) << " under " << probe::describeItem(confirm);
    QQuickItem* pane = probe::cartPaneOf(window, false);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(probe::scrollersIn(pane), 1) << "the cart scrolls more than one way";
  });
}

// The first shown item inside `within` whose name starts with `prefix`, or null.
QQuickItem* childStartingWith(QQuickItem* within, const QString& prefix) {
  for (QQuickItem* child : within->childItems()) {
    if (!child->isVisible()) continue;
    if (child->objectName().startsWith(prefix)) return child;
    if (QQuickItem* found = childStartingWith(child, prefix)) return found;
  }
  return nullptr;
}

// The edit cart over the nine-digit tenant (its save button on two lines), as the other tests of
// the edit cart draw it.
class ShortWindowReachEditCart : public Reach {};

TEST_P(ShortWindowReachEditCart, TheEditCartsLineTotalAndSaveButton) {
  QObject* workspace = nullptr;
  draw(
      "MainShellCustomerHub",
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        ASSERT_NE(workspace, nullptr);
        if (compact()) QMetaObject::invokeMethod(workspace, "openCart");
        QQuickItem* pane = nullptr;
        settleWindowUntil(
            fixture, window,
            [&] {
              pane = editPaneOf(window);
              return pane != nullptr &&
                     probe::liesWithin(probe::windowArea(window), probe::windowRect(pane));
            },
            "the edit cart standing whole in the window");
        ASSERT_NE(pane, nullptr) << "no edit cart shows";
        // Top to bottom, as the rep reads on: a line, the total, the save button.
        for (const QString& name : {QStringLiteral("cartLine_"), QStringLiteral("footerTotal"),
                                   QStringLiteral("confirmOrderButton")}) {
          std::string why;
          EXPECT_TRUE(probe::reachByWheel(
              window, fixture, [&] { return childStartingWith(pane, name); }, &why))
              << name.toStdString() << ": " << why;
        }
        QQuickItem* total = probe::childNamed(pane, QStringLiteral("footerTotal"));
        QQuickItem* confirm = probe::childNamed(pane, QStringLiteral("confirmOrderButton"));
        ASSERT_TRUE(total != nullptr && confirm != nullptr);
        EXPECT_FALSE(probe::overlaps(total, confirm))
            << probe::describeItem(total) << " under " << probe::describeItem(confirm);
        EXPECT_EQ(probe::scrollersIn(pane), 1) << "the edit cart scrolls more than one way";
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        editAnOrder(fixture, root, kCustomerWithOrders, &workspace);
      });
}

TEST_P(ShortWindowReach, TheMoveAllSheetsButton) {
  draw("MainShellMoveStock", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    if (compact()) {
      // The transfer list is the drawer the shell opens over the console.
      QQuickItem* shellItem = probe::visibleItemNamed(window, QStringLiteral("mainShell"));
      ASSERT_NE(shellItem, nullptr);
      auto* shell = shellItem->property("model").value<ui::MainShellModel*>();
      ASSERT_NE(shell, nullptr);
      shell->setLoadListOpen(true);
    }
    settleWindowUntil(
        fixture, window,
        [&] { return shown(window, QStringLiteral("toolbar_moveAll")) != nullptr; },
        "the transfer list's move-all button shown at rest");
    QQuickItem* toolbar = shown(window, QStringLiteral("toolbar_moveAll"));
    ASSERT_NE(toolbar, nullptr) << "no move-all button on the transfer list";
    QMetaObject::invokeMethod(toolbar, "clicked");
    waitForSheetToRise(fixture, window);
    ASSERT_NE(shown(window, QStringLiteral("moveAllSheet")), nullptr) << "the sheet did not open";
    expectReached(window, fixture, QStringLiteral("moveAllButton"));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ShortWindowReach,
    ::testing::Combine(::testing::Values(std::string("seeded"), std::string("seeded-nine")),
                       ::testing::Values(kLandscapePhone, probe::kWideWindow, kShortCompact,
                                         kSmallPhone),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    drawingName);

INSTANTIATE_TEST_SUITE_P(
    Windows, ShortWindowReachEditCart,
    ::testing::Combine(::testing::Values(std::string("seeded-nine")),
                       ::testing::Values(kLandscapePhone, probe::kWideWindow, kShortCompact,
                                         kSmallPhone),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    drawingName);

// ---- The edit cart's note

// Two lines, the second at a lowered price, each at a quantity making a ten-digit total, and an
// order discount.
void longTotalWithDiscounts(store::CartBackend& cart) {
  for (const auto& line : cart.lines()) cart.setQty(line.productId, 0);
  const auto& products = model::catalogProducts();
  int added = 0;
  for (const model::Product& product : products) {
    if (product.price <= 1) continue;
    cart.setQty(product.productId,
                static_cast<std::int64_t>(std::ceil(1e9 / *product.price)));
    if (++added == 2) {
      cart.setPriceOverride(product.productId, *product.price - 1);
      break;
    }
  }
  cart.setDiscount(5);
}

class NoteFieldReachable : public Reach {
 protected:
  // The rep taps what shows of the order note of `pane` (scrolling to it first where nothing of
  // it shows) and types on, key by key, until the field holds its three lines: after every word
  // the field shows whole, clear of the commit button, and the cart keeps what was typed; the
  // cart scrolls one way all the while.
  void tapAndTypeStaysInView(QQuickWindow& window, fx::ScreenFixture& fixture, QQuickItem* pane) {
    // The rep taps what shows of the field: it takes the focus, and comes into view whole
    // at once.
    QQuickItem* field = probe::childNamed(pane, QStringLiteral("orderNoteField"));
    ASSERT_NE(field, nullptr);
    auto* input = field->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    // Where nothing of it shows, the rep first scrolls to it.
    QRectF shown = probe::shownArea(field, window).intersected(probe::windowRect(field));
    if (shown.height() < 4.0) {
      std::string why;
      ASSERT_TRUE(probe::reachByWheel(
          window, fixture,
          [&] { return probe::childNamed(pane, QStringLiteral("orderNoteField")); }, &why))
          << why;
      shown = probe::shownArea(field, window).intersected(probe::windowRect(field));
    }
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, shown.center().toPoint());
    probe::settleUntil(fixture, [&] { return input->hasActiveFocus(); }, "the note focused");
    ASSERT_TRUE(input->hasActiveFocus()) << "the note does not take the focus";

    // Typed on until the field holds its three lines, looked at after every word.
    QString typed;
    for (int word = 0; word < 24; ++word) {
      const QString next = word == 0 ? QStringLiteral("Deliver") : QStringLiteral(" by noon");
      // Typed key by key into the window, as the rep's keyboard delivers them.
      for (const QChar c : next) QTest::keyClick(&window, c.toLatin1());
      typed += next;
      // The keys reach the field and it grows, and the cart brings it into view.
      settleWindowUntil(
          fixture, window,
          [&] {
            return pane->findChild<ui::CartPaneModel*>()->orderNote() == typed &&
                   probe::childNamed(pane, QStringLiteral("orderNoteField")) != nullptr;
          },
          "the typed word in the cart's note, the cart at rest");
      field = probe::childNamed(pane, QStringLiteral("orderNoteField"));
      QQuickItem* confirm = probe::childNamed(pane, QStringLiteral("confirmOrderButton"));
      QQuickItem* body = probe::childNamed(pane, QStringLiteral("cartBody"));
      ASSERT_TRUE(field != nullptr && confirm != nullptr && body != nullptr);
      // Whole where the cart's scroller can hold it; in a scroller shorter than the field
      // (a phone held sideways under the shell's header), the field fills what it shows.
      const auto whole = [&] {
        const QRectF view = probe::windowRect(body).intersected(probe::windowArea(window));
        const bool shows = field->height() <= view.height()
                               ? probe::showsWhole(field, window)
                               : probe::liesWithin(probe::windowRect(field), view);
        return shows && !probe::windowRect(field).intersects(probe::windowRect(confirm));
      };
      probe::settleUntil(fixture, whole, "the note whole in the cart, clear of the save button");
      ASSERT_TRUE(whole()) << "after " << word + 1 << " words the note is "
                           << probe::describeItem(field) << " in "
                           << std::lround(probe::shownArea(field, window).top()) << ".."
                           << std::lround(probe::shownArea(field, window).bottom())
                           << ", the save button " << probe::describeItem(confirm);
    }
    EXPECT_EQ(pane->findChild<ui::CartPaneModel*>()->orderNote(), typed);
    EXPECT_GE(field->height(), 3 * 13.0) << "the note never grew";
    EXPECT_EQ(probe::scrollersIn(pane), 1) << "the cart scrolls more than one way";
  }
};

TEST_P(NoteFieldReachable, TappedAndTypedIntoItStaysInView) {
  QObject* workspace = nullptr;
  draw(
      "MainShellCustomerHub",
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        ASSERT_NE(workspace, nullptr);
        if (compact()) QMetaObject::invokeMethod(workspace, "openCart");
        store::CartBackend* cart = nullptr;
        settleWindowUntil(
            fixture, window, [&] { return (cart = editCartOf(window)) != nullptr; },
            "the edit cart shown at rest");
        ASSERT_NE(cart, nullptr) << "no edit cart shows";
        longTotalWithDiscounts(*cart);
        // Over the nine-digit tenant the save button takes two lines at every size.
        const bool twoLines = fixtureName() == QLatin1String("seeded-nine");
        const auto inPane = [&](const char* name) -> QQuickItem* {
          QQuickItem* pane = editPaneOf(window);
          return pane != nullptr ? probe::childNamed(pane, QString::fromLatin1(name)) : nullptr;
        };
        probe::settleUntil(
            fixture,
            [&] {
              return (!twoLines || inPane("confirmOrderAmount") != nullptr) &&
                     inPane("footerItemDiscount") != nullptr && inPane("discountChip") != nullptr;
            },
            "the edit cart's discount and save amount shown");
        if (twoLines) {
          ASSERT_NE(inPane("confirmOrderAmount"), nullptr) << "the save button keeps to one line";
        }
        ASSERT_NE(inPane("footerItemDiscount"), nullptr);

        QQuickItem* pane = editPaneOf(window);
        ASSERT_NE(pane, nullptr);
        tapAndTypeStaysInView(window, fixture, pane);
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        editAnOrder(fixture, root, kCustomerWithOrders, &workspace);
      });
}

// The new order's cart of a customer who owes, as the shell shows it.
TEST_P(NoteFieldReachable, TheNewOrdersNoteTappedAndTypedIntoStaysInView) {
  draw("MainShellCart", [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    QQuickItem* pane = nullptr;
    probe::settleUntil(
        fixture,
        [&] {
          pane = cartPaneOf(window, false);
          return pane != nullptr &&
                 probe::liesWithin(probe::windowArea(window), probe::windowRect(pane)) &&
                 probe::childNamed(pane, QStringLiteral("orderNoteField")) != nullptr;
        },
        "the cart with its note field standing whole in the window");
    ASSERT_NE(pane, nullptr) << "no cart shows";
    tapAndTypeStaysInView(window, fixture, pane);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, NoteFieldReachable,
    ::testing::Combine(::testing::Values(std::string("seeded-nine")),
                       ::testing::Values(kLandscapePhone, probe::kWideWindow, kSmallPhone),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    drawingName);

// ---- The edit screen's title

class EditCartTitleWhole : public Reach {};

// The screen's bar and the cart's header (beside the catalogue, or its page on a phone) both
// read the order's number whole, inside their own place and clear of their buttons.
TEST_P(EditCartTitleWhole, ReadsTheOrderNumberWhole) {
  QObject* workspace = nullptr;
  const auto expectWhole = [](QQuickItem* title, QQuickItem* place,
                              const std::vector<QQuickItem*>& buttons) {
    const QString text = title->property("text").toString();
    const QString number = text.section(QLatin1Char(' '), -1);
    ASSERT_TRUE(number.contains(QLatin1Char('-'))) << text.toStdString();
    EXPECT_FALSE(title->property("truncated").toBool())
        << probe::describeItem(title) << " cuts " << text.toStdString();
    // Drawn whole on one of its lines, inside its place and clear of the buttons.
    const QString drawn = fx::drawnLeftToRight(title);
    EXPECT_TRUE(drawn.contains(number))
        << probe::describeItem(title) << " draws \"" << drawn.toStdString() << "\" for "
        << text.toStdString();
    const QRectF painted = title->mapRectToScene(title->boundingRect());
    EXPECT_TRUE(probe::liesWithin(probe::windowRect(place), painted))
        << probe::describeItem(title) << " out of " << probe::describeItem(place);
    for (QQuickItem* button : buttons) {
      EXPECT_FALSE(painted.intersects(probe::windowRect(button)))
          << probe::describeItem(title) << " over " << probe::describeItem(button);
    }
  };
  draw(
      "MainShellCustomerHub",
      [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
        ASSERT_NE(workspace, nullptr);
        QQuickItem* title = shown(window, QStringLiteral("editOrderTitle"));
        QQuickItem* bar = shown(window, QStringLiteral("editOrderBar"));
        QQuickItem* close = shown(window, QStringLiteral("editOrderClose"));
        ASSERT_TRUE(title != nullptr && bar != nullptr && close != nullptr);
        expectWhole(title, bar, {close});
        if (compact()) QMetaObject::invokeMethod(workspace, "openCart");
        QQuickItem* cartTitle = nullptr;
        settleWindowUntil(
            fixture, window,
            [&] {
              QQuickItem* pane = editPaneOf(window);
              cartTitle =
                  pane != nullptr ? probe::childNamed(pane, QStringLiteral("cartTitle")) : nullptr;
              return cartTitle != nullptr;
            },
            "the edit cart's title shown at rest");
        ASSERT_NE(cartTitle, nullptr);
        QQuickItem* header = cartTitle->parentItem()->parentItem()->parentItem();
        std::vector<QQuickItem*> buttons;
        for (const char* name : {"cartQuantityPill", "cartClearButton", "cartCloseButton"}) {
          if (QQuickItem* button = probe::childNamed(header, QString::fromLatin1(name))) {
            buttons.push_back(button);
          }
        }
        expectWhole(cartTitle, header, buttons);
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        editAnOrder(fixture, root, kCustomerWithOrders, &workspace);
      });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EditCartTitleWhole,
    ::testing::Combine(::testing::Values(std::string("seeded-nine")),
                       ::testing::Values(kSmallPhone, probe::kCompactWindow, kLandscapePhone,
                                         probe::kWideWindow),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    drawingName);

}  // namespace
}  // namespace dz::screens::short_window_reach
