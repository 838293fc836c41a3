// The cart as the rep finds it in the app: the main shell (its header, the customer strip and the
// selling console) over a customer who owes, so that the overdue banner stands above the lines.
// At 1180x820 the cart beside the catalogue keeps at least two whole lines in view (clipped by
// nothing above them) and its whole confirm button; its whole total row, "الإجمالي" and its
// amount, shows at once or by the wheel over the cart's one scroller, clear of the confirm button
// and above it; at 390x844 the cart page does the same with a whole line. Over the ordinary seed and over "seeded-long" (seven-digit
// prices, a currency of two words), right to left and left to right.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/bridge/app_context.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::wide_cart_in_shell {
namespace {

namespace fx = ui::testing;

using Drawing = std::tuple<std::string, Qt::LayoutDirection>;

std::string describe(const QQuickItem* item) {
  const QRectF r = probe::windowRect(item);
  char box[128];
  std::snprintf(box, sizeof box, " [%.1f, %.1f %.1fx%.1f]", r.x(), r.y(), r.width(), r.height());
  return item->objectName().toStdString() + box;
}

using probe::shownArea;
using probe::showsWhole;

// The shown pane's cart: the drawer's page when compact, the pane beside the catalogue when wide.
QQuickItem* shownPane(QQuickWindow& window) {
  for (QQuickItem* pane : probe::visibleItemsNamed(
           window, [](const QString& name) { return name == QLatin1String("cartPane"); })) {
    if (probe::windowRect(pane).intersects(QRectF(QPointF(0, 0), QSizeF(window.size())))) {
      return pane;
    }
  }
  return nullptr;
}

// The lines of the pane that show whole.
int wholeLines(QQuickItem* pane, QQuickWindow& window) {
  QQuickItem* list = probe::childNamed(pane, QStringLiteral("cartLines"));
  if (list == nullptr) return 0;
  int whole = 0;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (!child->isVisible()) continue;
      if (child->objectName().startsWith(QLatin1String("cartLine_"))) {
        whole += showsWhole(child, window) ? 1 : 0;
      } else {
        walk(child);
      }
    }
  };
  walk(list);
  return whole;
}

// What the rep sees of the cart, for one check and its message.
struct CartView {
  int lines = 0;
  int wholeLines = 0;
  bool banner = false;
  bool totalWhole = false;
  bool confirmWhole = false;
  std::string why;
};

CartView look(QQuickWindow& window) {
  CartView view;
  QQuickItem* pane = shownPane(window);
  if (pane == nullptr) {
    view.why = "no cart pane shows";
    return view;
  }
  QQuickItem* list = probe::childNamed(pane, QStringLiteral("cartLines"));
  view.lines = list != nullptr ? list->property("count").toInt() : 0;
  view.wholeLines = wholeLines(pane, window);
  view.banner = probe::childNamed(pane, QStringLiteral("overdueBanner")) != nullptr;
  QQuickItem* caption = probe::childNamed(pane, QStringLiteral("footerTotalCaption"));
  QQuickItem* total = probe::childNamed(pane, QStringLiteral("footerTotal"));
  QQuickItem* confirm = probe::childNamed(pane, QStringLiteral("confirmOrderButton"));
  if (caption == nullptr || total == nullptr || confirm == nullptr) {
    view.why = "the total row or the confirm button is missing";
    return view;
  }
  view.confirmWhole = showsWhole(confirm, window);
  view.totalWhole = true;
  for (QQuickItem* piece : {caption, total}) {
    const bool whole = showsWhole(piece, window) && !probe::overlaps(piece, confirm) &&
                       probe::windowRect(piece).bottom() <= probe::windowRect(confirm).top() + 0.5;
    if (!whole) {
      view.totalWhole = false;
      view.why += describe(piece) + " in " + std::to_string(shownArea(piece, window).height()) +
                  " shown, above " + describe(confirm) + "; ";
    }
  }
  view.why += std::to_string(view.wholeLines) + " whole lines in " +
              (list != nullptr ? describe(list) : std::string("no list"));
  return view;
}

// The active cart made of the first `count` catalogue products, as the rep adds and removes them;
// `extras`: the second at a lowered price (the item-discount row), an order discount (its chip),
// a note on the first line and a three-line order note, else none of them.
void fillCart(fx::ScreenFixture& fixture, int count, bool extras) {
  state::AppState& app = fixture.app();
  state::AppStateCart cart(fixture.context()->appPtr());
  for (const auto& line : app.activeCart()) app.setQty(line.first, 0);
  const auto& products = model::catalogProducts();
  for (int i = 0; i < count && i < static_cast<int>(products.size()); ++i) {
    app.setQty(products[static_cast<std::size_t>(i)].productId, i % 4 + 1);
  }
  const model::Product& lowered = products[1];
  const double floor = app.minPrice(lowered.productId).value_or(0);
  cart.setPriceOverride(lowered.productId, extras ? std::optional<double>(std::max(
                                                        floor, *lowered.price - 1))
                                                  : std::nullopt);
  cart.setDiscount(extras ? 5 : 0);
  cart.setLineNote(products[0].productId, extras ? "التسليم مع الطلبية القادمة" : "");
  cart.setOrderNote(extras ? "التسليم صباحًا قبل العاشرة\nالباب الخلفي للمستودع\nالاتصال قبل الوصول"
                           : "");
  fixture.pump();
}

// Draws the shell's cart screen (a customer who owes, the cart beside the catalogue or as the
// page over it) over `fixtureName` at `size` in `direction`, and runs `check` in its settled
// window with the fixture.
void drawShellCart(const std::string& fixtureName, QSize size, Qt::LayoutDirection direction,
                   const std::function<void(QQuickWindow&, fx::ScreenFixture&)>& check) {
  const auto entry = findScreen(QStringLiteral("MainShellCart"));
  ASSERT_TRUE(entry);
  const auto arrange = entry->arrange;
  fx::ScreenFixture* used = nullptr;
  probe::lookAt(
      entry->name, QString::fromStdString(fixtureName), size, direction,
      [&](QQuickWindow& window) {
        ASSERT_NE(used, nullptr);
        check(window, *used);
      },
      [&](fx::ScreenFixture& fixture, QObject* root) {
        used = &fixture;
        arrange(fixture, root);
      });
}

// Draws the shell's cart at `size` and, for each count of lines, with or without the extras, in
// turn (the cart changed as the rep changes it, from the top of the cart), waits for the cart to
// show at least `wholeLines` whole lines and a whole confirm button, then turns the wheel over
// the cart until its whole total row shows above the confirm button; fails with what it shows
// when it does not.
void expectEachCartShows(const Drawing& drawing, QSize size,
                         std::initializer_list<std::pair<int, bool>> cases, int wholeLines) {
  const auto [fixtureName, direction] = drawing;
  drawShellCart(fixtureName, size, direction,
                [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    for (const auto& [count, extras] : cases) {
      SCOPED_TRACE(std::to_string(count) + " lines" +
                   (extras ? ", with a lowered price, a discount and notes" : ""));
      if (QQuickItem* pane = shownPane(window)) {
        if (QQuickItem* body = probe::childNamed(pane, QStringLiteral("cartBody"))) {
          body->setProperty("contentY", 0);
        }
      }
      fillCart(fixture, count, extras);
      const auto shows = [&](const CartView& view) {
        return view.lines == count && view.banner && view.wholeLines >= wholeLines &&
               view.confirmWhole;
      };
      probe::settleUntil(
          fixture, [&] { return shows(look(window)); },
          "the cart's lines, banner and confirm button shown");
      const CartView view = look(window);
      ASSERT_EQ(view.lines, count) << view.why;
      EXPECT_TRUE(view.banner) << "no overdue banner";
      EXPECT_GE(view.wholeLines, wholeLines) << view.why;
      EXPECT_TRUE(view.confirmWhole) << view.why;
      std::string why;
      EXPECT_TRUE(probe::reachByWheel(
          window, fixture,
          [&]() -> QQuickItem* {
            QQuickItem* pane = shownPane(window);
            return pane != nullptr ? probe::childNamed(pane, QStringLiteral("footerTotalCaption"))
                                   : nullptr;
          },
          &why))
          << why;
      const CartView scrolled = look(window);
      EXPECT_TRUE(scrolled.totalWhole) << scrolled.why;
      EXPECT_TRUE(scrolled.confirmWhole) << scrolled.why;
    }
  });
}

class WideCartInShell : public ::testing::TestWithParam<Drawing> {};

TEST_P(WideCartInShell, TwoWholeLinesAndTheWholeTotalUnderTheBanner) {
  expectEachCartShows(GetParam(), probe::kWideWindow,
                      {{2, false}, {3, false}, {6, false}, {2, true}, {3, true}, {6, true}}, 2);
}

TEST_P(WideCartInShell, TheCompactCartPageStillShowsALineAndItsTotal) {
  expectEachCartShows(GetParam(), probe::kCompactWindow, {{2, false}, {6, true}}, 1);
}

// A lowered price shows its struck catalogue price, its own price and its pencil inside the
// price button's border, and the button inside the line's column, at both sizes: with seven-digit
// prices the struck price goes above the price rather than past the border.
TEST_P(WideCartInShell, ALoweredPriceStaysInsideItsButton) {
  const auto [fixtureName, direction] = GetParam();
  for (const QSize size : {probe::kWideWindow, probe::kCompactWindow}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    drawShellCart(fixtureName, size, direction,
                  [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
      fillCart(fixture, 2, true);
      const QString name =
          QStringLiteral("linePrice_") +
          QString::fromStdString(model::catalogProducts()[1].productId);
      QQuickItem* button = nullptr;
      QQuickItem* struck = nullptr;
      QQuickItem* price = nullptr;
      const auto inside = [&] {
        const QRectF border = probe::windowRect(button);
        return probe::liesWithin(border, probe::windowRect(struck)) &&
               probe::liesWithin(border, probe::windowRect(price)) &&
               probe::liesWithin(probe::windowRect(button->parentItem()), border);
      };
      // The layout settles over a few frames after the cart changes: wait for it, then look.
      probe::settleUntil(
          fixture,
          [&] {
            QQuickItem* pane = shownPane(window);
            button = pane != nullptr ? probe::childNamed(pane, name) : nullptr;
            struck =
                button ? probe::childNamed(button, QStringLiteral("lineStruckPrice")) : nullptr;
            price = button ? probe::childNamed(button, QStringLiteral("linePriceText")) : nullptr;
            return struck != nullptr && price != nullptr && inside();
          },
          "the lowered price and its struck price drawn inside the price button");
      ASSERT_NE(struck, nullptr) << "no lowered price drawn";
      ASSERT_NE(price, nullptr);
      const QRectF border = probe::windowRect(button);
      for (const QQuickItem* part : {struck, price}) {
        EXPECT_TRUE(probe::liesWithin(border, probe::windowRect(part)))
            << describe(part) << " runs past " << describe(button);
      }
      const QQuickItem* column = button->parentItem();
      EXPECT_TRUE(probe::liesWithin(probe::windowRect(column), border))
          << describe(button) << " runs past its column " << describe(column);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tenants, WideCartInShell,
    ::testing::Combine(::testing::Values(std::string("seeded"), std::string("seeded-long")),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    [](const ::testing::TestParamInfo<Drawing>& info) {
      std::string name = std::get<0>(info.param);
      for (char& c : name) c = c == '-' ? '_' : c;
      return name + (std::get<1>(info.param) == Qt::RightToLeft ? "_rtl" : "_ltr");
    });

}  // namespace
}  // namespace dz::screens::wide_cart_in_shell
