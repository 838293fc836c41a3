// The cart pane as the shell shows it with a full footer (two lines, one at a lowered price, an
// order discount and a note): the wide pane beside the catalogue and the compact cart page. The
// rep sees both buttons, the lines and the rows down to the total whole without scrolling, and
// every other control of the footer whole in the pane's one scroller, scrolled into view where
// the pane is too short for it.
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "ui/bridge/app_context.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

// The active customer's cart made into two lines, the first at a lowered price, with an order
// discount and a three-line note.
void fillTheFooter(ScreenFixture& fixture) {
  auto& app = fixture.app();
  state::AppStateCart cart(fixture.context()->appPtr());
  for (const auto& line : cart.lines()) cart.setQty(line.productId, 0);
  std::vector<const model::Product*> products;
  for (const auto& product : model::catalogProducts()) {
    if (product.price >= 10) products.push_back(&product);
    if (products.size() == 2) break;
  }
  ASSERT_EQ(products.size(), 2u);
  cart.setQty(products[0]->productId, 3);
  cart.setQty(products[1]->productId, 1);
  cart.setPriceOverride(products[0]->productId, *products[0]->price - 2);
  cart.setDiscount(5);
  cart.setOrderNote("التسليم صباحًا قبل العاشرة\nالباب الخلفي للمستودع\nالاتصال قبل الوصول بنصف ساعة");
  fixture.pump();
  ASSERT_EQ(cart.lines().size(), 2u);
  ASSERT_FALSE(app.activeTab.get().empty());
}

// True when `inner` lies within `outer` (half a pixel of rounding allowed).
bool within(const QRectF& inner, const QRectF& outer) {
  return inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5 &&
         inner.top() >= outer.top() - 0.5 && inner.bottom() <= outer.bottom() + 0.5;
}

std::string describe(const QRectF& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " +
         std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// Wide, the cart's two lines and the footer's rows down to the total show at once, and the rows
// below the total (date, mode, note) come into the scroller's view at its end where the pane
// cannot hold them beside the lines; the compact page holds the whole footer.
TEST(WideCartFooterWhole, BothButtonsAndEveryFooterControlShowWhole) {
  struct Case {
    const char* name;
    QSize size;
    bool compact;
    bool lowerRowsMayScroll;
    int wholeLines;
  };
  const Case cases[] = {
      {"wide, beside the catalogue", {1180, 820}, false, true, 2},
      {"compact cart page", {390, 844}, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixture = ScreenFixture::make("seeded");
    ASSERT_NO_FATAL_FAILURE(fillTheFooter(*fixture));
    auto window = testing::shellRootWindow(*fixture, c.size);
    ASSERT_TRUE(window.loaded());
    window.pump();
    if (c.compact) {
      testing::shellModel(window)->openCart();
      ASSERT_TRUE(window.waitFor([&] {
        QQuickItem* pane = window.find(QStringLiteral("cartPane"), false);
        return pane != nullptr && pane->isVisible() &&
               window.geometryOf(QStringLiteral("cartPane")).top() == 0;
      }));
    }
    // Let the layout settle (the footer's figures arrive after the first pass).
    for (int i = 0; i < 5; ++i) window.pump();

    const QRectF screen(QPointF(0, 0), QSizeF(c.size));
    QQuickItem* body = window.find(QStringLiteral("cartBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("contentY").toReal(), 0);
    const qreal hidden = body->property("contentHeight").toReal() - body->height();
    if (!c.lowerRowsMayScroll) {
      EXPECT_LE(hidden, 0.5) << "the cart scrolls";
    }
    const QRectF shown = window.geometryOf(QStringLiteral("cartBody"));
    const QRectF buttons = window.geometryOf(QStringLiteral("cartCommitButtons"));
    EXPECT_TRUE(within(shown, screen)) << describe(shown);
    EXPECT_TRUE(within(buttons, screen)) << describe(buttons);
    // The rows down to the total show in the scroller without scrolling, the buttons beneath
    // it; the rows below the total show there too once it is scrolled to its end.
    struct Control {
      const char* name;
      bool scrolls;
      bool belowTotal;
    };
    const Control controls[] = {
        {"discountChip", true, false},       {"footerItemDiscount", true, false},
        {"footerTotal", true, false},        {"confirmOrderButton", false, false},
        {"saveDraftButton", false, false},   {"orderDatePicker", true, true},
        {"modeOption_van", true, true},      {"modeOption_delivery", true, true},
        {"orderNoteField", true, true}};
    const auto check = [&](bool belowTotal) {
      for (const Control& control : controls) {
        if (control.belowTotal != belowTotal) continue;
        QQuickItem* item = window.find(QString::fromLatin1(control.name), false);
        ASSERT_NE(item, nullptr) << control.name;
        EXPECT_TRUE(item->isVisible()) << control.name;
        const QRectF at = window.geometryOf(QString::fromLatin1(control.name));
        EXPECT_TRUE(within(at, control.scrolls ? shown : buttons) && within(at, screen))
            << control.name << " at " << describe(at) << ", the scroller shows " << describe(shown)
            << ", the buttons " << describe(buttons);
      }
    };
    check(false);
    // The lines show whole above the footer.
    int whole = 0;
    for (const auto& line : state::AppStateCart(fixture->context()->appPtr()).lines()) {
      const QRectF at =
          window.geometryOf(QStringLiteral("cartLine_") + QString::fromStdString(line.productId));
      whole += within(at, shown) ? 1 : 0;
    }
    EXPECT_GE(whole, c.wholeLines) << "in " << describe(shown);
    if (hidden > 0) body->setProperty("contentY", hidden);
    window.pump();
    check(true);
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
