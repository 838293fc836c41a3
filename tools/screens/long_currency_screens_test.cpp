// The order screens under a tenant whose amounts run long ("seeded-long": a currency of two
// words, three decimals, seven-digit prices, a customer owing 1,234,567.891), drawn right to
// left and left to right. A cart line keeps its price, pack and note button inside its middle
// column, clear of the line total and the stepper, at both widths; the order workspace alone,
// its wide cart under the overdue banner, keeps at least two whole lines in view and its footer
// whole, the total row clear of the pinned confirm button, for a short and a long cart; a share
// button's busy mark stands beside its label, never over it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::long_currency {
namespace {

namespace fx = ui::testing;

const QString kFixture = QStringLiteral("seeded-long");

std::string where(QSize size, Qt::LayoutDirection direction) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " +
         probe::directionName(direction);
}

std::string describe(const QQuickItem* item) {
  const QRectF r = probe::windowRect(item);
  char box[96];
  std::snprintf(box, sizeof box, " [%.1f, %.1f %.1f×%.1f]", r.x(), r.y(), r.width(), r.height());
  return item->objectName().toStdString() + box;
}

// The active customer's cart holding the first `lines` catalogue products, shown as the
// workspace shows it (beside the catalogue when wide, as its page when compact).
void arrangeLines(fx::ScreenFixture& fixture, QObject* screen, int lines) {
  state::AppState& app = fixture.app();
  const auto& products = model::catalogProducts();
  for (int i = 0; i < lines && i < static_cast<int>(products.size()); ++i) {
    app.setQty(products[static_cast<std::size_t>(i)].productId, i % 4 + 1);
  }
  fixture.pump();
  screen->setProperty("showsSourceControls", true);
  screen->setProperty("embedsCartDrawer", true);
  screen->setProperty("cartOpen", true);
  auto* item = qobject_cast<QQuickItem*>(screen);
  ASSERT_TRUE(item != nullptr && item->window() != nullptr);
  QQuickWindow& window = *item->window();
  settleWindowUntil(
      fixture, window,
      [&] {
        return !probe::visibleItemsNamed(window, [](const QString& name) {
                  return name.startsWith(QLatin1String("cartLine_"));
                }).empty();
      },
      "the cart shown with its lines, at rest");
}

// Draws `screen` over seeded-long at `size` in `direction` (arranged by `arrange` when given)
// and runs `look` in the settled window; fails when Qt warned.
void drawLong(const char* screen, QSize size, Qt::LayoutDirection direction,
              const std::function<void(QQuickWindow&)>& look,
              const std::function<void(fx::ScreenFixture&, QObject*)>& arrange = {}) {
  probe::lookAt(QString::fromLatin1(screen), kFixture, size, direction, look, arrange);
}

constexpr Qt::LayoutDirection kDirections[] = {Qt::RightToLeft, Qt::LeftToRight};

// Each line of the 12-line cart: its price button, pack and note button lie inside the line and
// clear of its line total and its stepper, and inside the window.
TEST(LongCurrencyScreens, ACartLineKeepsItsPricePackAndNoteClearOfTheStepper) {
  for (const QSize size : {probe::kWideWindow, probe::kCompactWindow}) {
    for (const Qt::LayoutDirection direction : kDirections) {
      drawLong("OrderCart", size, direction, [&](QQuickWindow& window) {
        const QRectF windowArea(QPointF(0, 0), QSizeF(window.size()));
        // The lines the cart's scroller shows whole.
        QQuickItem* list = probe::visibleItemNamed(window, QStringLiteral("cartBody"));
        ASSERT_NE(list, nullptr) << where(size, direction);
        std::vector<QQuickItem*> lines;
        for (QQuickItem* line : probe::visibleItemsNamed(window, [](const QString& name) {
               return name.startsWith(QLatin1String("cartLine_"));
             })) {
          if (probe::liesWithin(probe::windowRect(list), probe::windowRect(line))) {
            lines.push_back(line);
          }
        }
        ASSERT_GE(lines.size(), 2u) << where(size, direction);
        int priced = 0;
        for (QQuickItem* line : lines) {
          const QString id = line->objectName().mid(int(std::strlen("cartLine_")));
          QQuickItem* stepper = probe::childNamed(line, QStringLiteral("lineStepper_") + id);
          QQuickItem* total = probe::childNamed(line, QStringLiteral("lineTotal"));
          ASSERT_NE(stepper, nullptr) << id.toStdString();
          std::vector<QQuickItem*> pieces;
          for (const QString& name : {QStringLiteral("linePrice_") + id,
                                      QStringLiteral("linePack_") + id,
                                      QStringLiteral("lineNoteButton_") + id,
                                      QStringLiteral("lineName")}) {
            if (QQuickItem* piece = probe::childNamed(line, name)) pieces.push_back(piece);
          }
          ASSERT_GE(pieces.size(), 3u) << id.toStdString();
          if (probe::childNamed(line, QStringLiteral("linePrice_") + id) != nullptr) ++priced;
          for (QQuickItem* piece : pieces) {
            EXPECT_FALSE(probe::overlaps(piece, stepper))
                << where(size, direction) << ": " << describe(piece) << " over "
                << describe(stepper);
            if (total != nullptr) {
              EXPECT_FALSE(probe::overlaps(piece, total))
                  << where(size, direction) << ": " << describe(piece) << " over "
                  << describe(total);
            }
            EXPECT_TRUE(probe::liesWithin(probe::windowRect(line), probe::windowRect(piece)))
                << where(size, direction) << ": " << describe(piece) << " past "
                << describe(line);
            EXPECT_TRUE(probe::liesWithin(windowArea, probe::windowRect(piece)))
                << where(size, direction) << ": " << describe(piece);
          }
          // The price reads whole inside its button.
          if (QQuickItem* button = probe::childNamed(line, QStringLiteral("linePrice_") + id)) {
            QQuickItem* price = probe::childNamed(button, QStringLiteral("linePriceText"));
            ASSERT_NE(price, nullptr);
            EXPECT_TRUE(probe::liesWithin(probe::windowRect(button), probe::windowRect(price)))
                << where(size, direction) << ": " << describe(price) << " past "
                << describe(button);
          }
        }
        EXPECT_GT(priced, 0) << where(size, direction);
      });
    }
  }
}

// The order workspace alone in a 1180x820 window (not the shell: WideCartInShell draws the cart
// where the rep meets it), its cart under the overdue banner: at least two whole lines in the
// cart's scroller at rest, and the footer's total row whole inside it once it is scrolled to its
// end, above the confirm button pinned below it (count 0: the screen's own cart of 12 lines with
// its notes).
TEST(LongCurrencyScreens, TheWideCartWorkspaceAloneShowsTwoWholeLinesAndItsWholeTotal) {
  for (const int count : {2, 4, 6, 12, 0}) {
    for (const Qt::LayoutDirection direction : kDirections) {
      const std::string at = where(probe::kWideWindow, direction) + ", " +
                             (count > 0 ? std::to_string(count) + " lines" : "the screen's cart");
      drawLong(
          "OrderCart", probe::kWideWindow, direction,
          [&](QQuickWindow& window) {
            ASSERT_NE(probe::visibleItemNamed(window, QStringLiteral("overdueBanner")), nullptr)
                << at;
            QQuickItem* body = probe::visibleItemNamed(window, QStringLiteral("cartBody"));
            ASSERT_NE(body, nullptr) << at;
            const QRectF shown = probe::windowRect(body);
            int whole = 0;
            for (QQuickItem* line : probe::visibleItemsNamed(window, [](const QString& name) {
                   return name.startsWith(QLatin1String("cartLine_"));
                 })) {
              if (probe::liesWithin(shown, probe::windowRect(line))) ++whole;
            }
            EXPECT_GE(whole, 2) << at;

            QQuickItem* total = probe::visibleItemNamed(window, QStringLiteral("footerTotal"));
            QQuickItem* confirm =
                probe::visibleItemNamed(window, QStringLiteral("confirmOrderButton"));
            ASSERT_NE(total, nullptr) << at;
            ASSERT_NE(confirm, nullptr) << at;
            // The rep scrolls the cart to its end.
            body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toDouble() -
                                                            body->height()));
            EXPECT_TRUE(probe::liesWithin(probe::windowRect(body), probe::windowRect(total)))
                << at << ": " << describe(total) << " cut by " << describe(body);
            EXPECT_FALSE(probe::overlaps(total, confirm)) << at;
            EXPECT_LE(probe::windowRect(total).bottom(), probe::windowRect(confirm).top() + 0.5)
                << at;
            QQuickItem* footer = probe::visibleItemNamed(window, QStringLiteral("cartFooter"));
            ASSERT_NE(footer, nullptr);
            EXPECT_TRUE(probe::liesWithin(QRectF(QPointF(0, 0), QSizeF(window.size())),
                                          probe::windowRect(footer)))
                << at << ": " << describe(footer);
          },
          count == 0 ? std::function<void(fx::ScreenFixture&, QObject*)>()
                     : [count](fx::ScreenFixture& fixture, QObject* screen) {
                         arrangeLines(fixture, screen, count);
                       });
    }
  }
}

// The confirmed order's A4 share button with its popup open: the busy mark shows, beside the
// label's title and never over it.
TEST(LongCurrencyScreens, AShareButtonsBusyMarkStandsBesideItsLabel) {
  for (const Qt::LayoutDirection direction : kDirections) {
    const auto entry = findScreen(QStringLiteral("OrderConfirmedModal"));
    ASSERT_TRUE(entry);
    ScreenEntry drawn = *entry;
    fx::ScreenFixture* used = nullptr;
    const auto arrange = entry->arrange;
    drawn.arrange = [&](fx::ScreenFixture& fixture, QObject* screen) {
      used = &fixture;
      if (arrange) arrange(fixture, screen);
    };
    bool looked = false;
    renderEntry(drawn, kFixture, probe::kWideWindow, direction, [&](RenderRequest& request) {
      request.inspect = [&](QQuickWindow& window, QQuickItem*) {
        looked = true;
        QQuickItem* button = probe::visibleItemNamed(window, QStringLiteral("confirmedShareA4"));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(used, nullptr);
        QObject* share = button->property("model").value<QObject*>();
        ASSERT_NE(share, nullptr);
        QMetaObject::invokeMethod(share, "startExport");
        ASSERT_TRUE(settleWindowUntil(
            *used, window,
            [&] {
              return share->property("sheetOpen").toBool() &&
                     probe::childNamed(button, QStringLiteral("shareBusy")) != nullptr;
            },
            "the share popup open and the busy mark shown, at rest"))
            << probe::directionName(direction);
        QQuickItem* mark = probe::childNamed(button, QStringLiteral("shareBusy"));
        ASSERT_NE(mark, nullptr) << "no busy mark while the popup is open";
        int texts = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
          for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible()) continue;
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty()) {
              ++texts;
              EXPECT_FALSE(probe::overlaps(mark, child))
                  << probe::directionName(direction) << ": " << describe(mark) << " over "
                  << child->property("text").toString().toStdString();
            }
            walk(child);
          }
        };
        walk(button);
        EXPECT_GT(texts, 0);
        QMetaObject::invokeMethod(share, "closeSheet");
        probe::settleUntil(
            *used, [&] { return !share->property("exporting").toBool(); },
            "the export ended with its popup closed");
      };
    });
    EXPECT_TRUE(looked);
  }
}

}  // namespace
}  // namespace dz::screens::long_currency
