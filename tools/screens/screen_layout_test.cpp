// Where things land on the named screens, where the layout audit has no rule for it: the cart's
// lines above its footer, the transfer list's rule, the chosen category chip, the product
// editor's form, the client picker's new-customer button and its empty search, and the edited
// order's title. Each screen is drawn as dz-screens draws it, over its fixture, and measured in
// its window.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/customers/customers_texts.h"
#include "ui/kit/gui_test_environment.h"

namespace dz::screens {
namespace {

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kLayoutWebEngineReady = (useSoftwareRendering(), true);

const QSize kWide(1180, 820);
const QSize kCompact(390, 844);

// Every visible item of the window whose objectName `accepts`, in tree order.
std::vector<QQuickItem*> itemsNamed(QQuickWindow& window,
                                    const std::function<bool(const QString&)>& accepts) {
  std::vector<QQuickItem*> found;
  std::vector<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.erase(pending.begin());
    if (!item->isVisible()) continue;
    if (accepts(item->objectName())) found.push_back(item);
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return found;
}

QQuickItem* itemNamed(QQuickWindow& window, const QString& name) {
  const auto found = itemsNamed(window, [&](const QString& n) { return n == name; });
  return found.empty() ? nullptr : found.front();
}

QRectF sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool contains(const QRectF& outer, const QRectF& inner) {
  return inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5 &&
         inner.top() >= outer.top() - 0.5 && inner.bottom() <= outer.bottom() + 0.5;
}

// Draws the named screen over its fixture and runs `look` in its settled window.
void measure(const char* screen, QSize size, Qt::LayoutDirection direction,
             const std::function<void(QQuickWindow&)>& look) {
  probe::lookAt(QString::fromLatin1(screen), size, direction, look);
}

// The order workspace alone in a 1180x820 window (not the shell), with a discount and an order
// note: the cart of 12 lines shows at least three whole lines in its scroller, the footer's last
// row can be scrolled into view there, and its commit buttons show whole below it all the while.
TEST(ScreenLayout, TheWideCartWorkspaceAloneShowsThreeLinesAndItsWholeFooter) {
  measure("OrderCart", kWide, Qt::RightToLeft, [](QQuickWindow& window) {
    QQuickItem* body = itemNamed(window, QStringLiteral("cartBody"));
    ASSERT_NE(body, nullptr);
    const QRectF shown = sceneRect(body);
    const auto lines = itemsNamed(window, [](const QString& name) {
      return name.startsWith(QLatin1String("cartLine_"));
    });
    int whole = 0;
    for (const QQuickItem* line : lines) whole += contains(shown, sceneRect(line)) ? 1 : 0;
    EXPECT_GE(whole, 3) << "of " << lines.size() << " lines in a scroller " << shown.height()
                        << " high";
    ASSERT_NE(itemNamed(window, QStringLiteral("discountChip")), nullptr) << "the discount shows";

    QQuickItem* note = itemNamed(window, QStringLiteral("orderNoteField"));
    ASSERT_NE(note, nullptr);
    const QRectF screen(QPointF(0, 0), QSizeF(kWide));
    const double end = body->property("contentHeight").toDouble() - body->height();
    body->setProperty("contentY", std::max(0.0, end));
    EXPECT_TRUE(contains(sceneRect(body), sceneRect(note)));
    EXPECT_TRUE(contains(screen, sceneRect(body)));
    for (const char* name : {"confirmOrderButton", "saveDraftButton"}) {
      QQuickItem* button = itemNamed(window, QString::fromLatin1(name));
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(contains(screen, sceneRect(button))) << name;
      EXPECT_GE(sceneRect(button).top(), sceneRect(body).bottom() - 0.5) << name;
    }
  });
}

TEST(ScreenLayout, TheTransferListsRuleLiesBetweenListAndGrid) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    measure("StockTransferScreen", kWide, direction, [&](QQuickWindow& window) {
      QQuickItem* pane = itemNamed(window, QStringLiteral("loadListPane"));
      QQuickItem* rule = itemNamed(window, QStringLiteral("loadListRule"));
      ASSERT_NE(pane, nullptr);
      ASSERT_NE(rule, nullptr);
      const QRectF paneRect = sceneRect(pane);
      const QRectF ruleRect = sceneRect(rule);
      // The grid fills the rest of the window, on the pane's leading side.
      if (direction == Qt::RightToLeft) {
        EXPECT_NEAR(paneRect.left(), 0, 0.5);
        EXPECT_NEAR(ruleRect.right(), paneRect.right(), 0.5);
      } else {
        EXPECT_NEAR(paneRect.right(), kWide.width(), 0.5);
        EXPECT_NEAR(ruleRect.left(), paneRect.left(), 0.5);
      }
    });
  }
}

// Compact, with a category chosen from the middle of the row, its chip is in view.
TEST(ScreenLayout, TheChosenCategoryChipIsInView) {
  measure("CatalogGridCategory", kCompact, Qt::RightToLeft, [](QQuickWindow& window) {
    const auto& categories = model::catalogCategories();
    ASSERT_FALSE(categories.empty());
    const QString key = QString::fromStdString(categories[categories.size() / 2].id);
    QQuickItem* row = itemNamed(window, QStringLiteral("catalogChips"));
    QQuickItem* chip = itemNamed(window, QStringLiteral("catalogChip_") + key);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(chip, nullptr) << "no delegate for the chosen chip";
    EXPECT_TRUE(contains(sceneRect(row), sceneRect(chip)));
  });
}

// Wide, the product editor's form stands at its leading edge, beside the photo pane.
TEST(ScreenLayout, TheWideProductEditorsFormStandsBesideThePhoto) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    measure("ProductEditorNew", kWide, direction, [&](QQuickWindow& window) {
      QQuickItem* form = itemNamed(window, QStringLiteral("productEditorForm"));
      QQuickItem* sections = itemNamed(window, QStringLiteral("productEditorSections"));
      ASSERT_NE(form, nullptr);
      ASSERT_NE(sections, nullptr);
      const QRectF formRect = sceneRect(form);
      const QRectF sectionsRect = sceneRect(sections);
      if (direction == Qt::RightToLeft) {
        EXPECT_NEAR(sectionsRect.right(), formRect.right() - 16, 0.5);
      } else {
        EXPECT_NEAR(sectionsRect.left(), formRect.left() + 16, 0.5);
      }
    });
  }
}

// Compact, the client picker's new-customer button keeps its title, which its empty state
// names.
TEST(ScreenLayout, TheCompactClientPickerNamesItsNewCustomerButton) {
  measure("ClientPicker", kCompact, Qt::RightToLeft, [](QQuickWindow& window) {
    QQuickItem* button = itemNamed(window, QStringLiteral("pickerNewCustomer"));
    ASSERT_NE(button, nullptr);
    bool titled = false;
    std::vector<QQuickItem*> pending{button};
    while (!pending.empty()) {
      QQuickItem* item = pending.back();
      pending.pop_back();
      if (item->isVisible() && item->property("text").toString() == QStringLiteral("زبون جديد")) {
        titled = true;
      }
      const auto children = item->childItems();
      pending.insert(pending.end(), children.begin(), children.end());
    }
    EXPECT_TRUE(titled);
  });
}

// Where a Text's glyphs are drawn in the window: its content's size, placed in its box by its
// alignment as drawn.
QRectF drawnText(const QQuickItem* text) {
  const double width = text->property("contentWidth").toDouble();
  const double height = text->property("contentHeight").toDouble();
  const int alignment = text->property("effectiveHorizontalAlignment").toInt();
  double x = 0;
  if (alignment & Qt::AlignRight) x = text->width() - width;
  if (alignment & Qt::AlignHCenter) x = (text->width() - width) / 2;
  return text->mapRectToScene(QRectF(x, (text->height() - height) / 2, width, height));
}

// On the phone, the client picker that the header opens shows its empty search field beside the
// new-customer button: the placeholder's words stand inside the field, from its leading edge,
// and never run under the button, in either direction.
TEST(PickerSearchFits, ThePlaceholderStaysInItsFieldBesideTheNewCustomerButton) {
  const QString placeholder = QString::fromUtf8(ui::customers_texts::kPickerSearchPlaceholder);
  for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(probe::directionName(direction));
    measure("MainShellClientPicker", kCompact, direction, [&](QQuickWindow& window) {
      QQuickItem* search = itemNamed(window, QStringLiteral("pickerSearch"));
      QQuickItem* button = itemNamed(window, QStringLiteral("pickerNewCustomer"));
      ASSERT_NE(search, nullptr);
      ASSERT_NE(button, nullptr);
      QQuickItem* input = search->findChild<QQuickItem*>(QStringLiteral("fieldInput"));
      ASSERT_NE(input, nullptr);
      EXPECT_EQ(input->property("text").toString(), QString()) << "the search opens empty";
      const auto shown = itemsNamed(window, [](const QString&) { return true; });
      const auto found = std::find_if(shown.begin(), shown.end(), [&](const QQuickItem* item) {
        return search->isAncestorOf(item) && item->property("text").toString() == placeholder;
      });
      ASSERT_NE(found, shown.end()) << "the placeholder shows";
      const QRectF words = drawnText(*found);
      const QRectF field = sceneRect(search);
      const QRectF newCustomer = sceneRect(button);
      EXPECT_GT(words.width(), 20);
      EXPECT_TRUE(contains(sceneRect(input), words))
          << "drawn at " << words.left() << ".." << words.right() << ", the field's text runs "
          << sceneRect(input).left() << ".." << sceneRect(input).right();
      EXPECT_FALSE(words.intersects(newCustomer))
          << "drawn at " << words.left() << ".." << words.right() << ", the button stands at "
          << newCustomer.left() << ".." << newCustomer.right();
      // From the field's leading edge: its right right to left, its left left to right.
      const QRectF text = sceneRect(input);
      if (direction == Qt::RightToLeft) {
        EXPECT_NEAR(words.right(), text.right(), 1.0);
        EXPECT_GT(field.left(), newCustomer.right()) << "the field stands before the button";
      } else {
        EXPECT_NEAR(words.left(), text.left(), 1.0);
        EXPECT_LT(field.right(), newCustomer.left()) << "the field stands before the button";
      }
    });
  }
}

}  // namespace
}  // namespace dz::screens
