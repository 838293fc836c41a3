// The price line of a catalogue card whose product is in the cart: beside or above the stepper
// the pack after the price and its currency (" / <pack>", in the card's reading order) is always
// shown whole, never cut into another number nor left out, at every width the grid may give its
// cards: on the price's line while it fits there, else under the number with the currency.
#include <QQuickItem>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/app_state_cart.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/catalog/product_card_model.h"
#include "ui/kit/view_kit.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
  if (item->objectName() == name) found.push_back(item);
  for (QQuickItem* child : item->childItems()) collect(child, name, found);
}

// The nearest ancestor of `item` that has `name` as objectName, or that has the property.
QQuickItem* ancestor(QQuickItem* item, const char* name, bool byProperty = false) {
  for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem()) {
    if (byProperty ? at->property(name).isValid() : at->objectName() == QLatin1String(name)) {
      return at;
    }
  }
  return nullptr;
}

QRectF sceneRect(QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

TEST(CardPackText, TheUnitBesideTheStepperIsWholeOrAbsentAtEveryGridWidth) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppStateCart cart(fixture->context()->appPtr());
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCatalogEngine(engine); };
  options.pump = [&fixture] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());

  int checked = 0;
  int underTheNumber = 0;
  for (int width = 360; width <= 1240; width += 16) {
    SCOPED_TRACE("grid width " + std::to_string(width));
    window.resize({width, 820});
    window.pump();
    std::vector<QQuickItem*> units;
    collect(window.window().contentItem(), QStringLiteral("cardPriceUnit"), units);
    // Every card in view goes into the cart, so that its stepper takes its room.
    for (QQuickItem* unit : units) {
      QQuickItem* card = ancestor(unit, "productId", true);
      ASSERT_NE(card, nullptr);
      const std::string id = card->property("productId").toString().toStdString();
      if (!id.empty() && card->isVisible() && cart.qty(id) < 1) cart.setQty(id, 1);
    }
    window.pump();
    window.pump();
    for (QQuickItem* unit : units) {
      QQuickItem* card = ancestor(unit, "productId", true);
      if (!card->isVisible() || card->property("qty").toReal() < 1) continue;
      auto* model = card->findChild<ProductCardModel*>();
      ASSERT_NE(model, nullptr);
      const QString text = unit->property("text").toString();
      const QString id = card->property("productId").toString();
      const bool mirrored = card->property("mirrored").toBool();
      const QString whole = inReadingOrder(model->priceUnitText(), mirrored);
      // Under the number, the currency comes with the pack: neither is left out.
      const QString under = inReadingOrder(model->priceCurrencyUnitText(), mirrored);
      EXPECT_TRUE(unit->isVisible() && (text == whole || text == under))
          << id.toStdString() << ": \"" << text.toStdString() << "\"";
      EXPECT_FALSE(unit->property("truncated").toBool())
          << id.toStdString() << ": \"" << text.toStdString() << "\" is cut";
      QQuickItem* price = ancestor(unit, "cardPrice");
      ASSERT_NE(price, nullptr);
      const QRectF shown = sceneRect(unit);
      const QRectF room = sceneRect(price);
      EXPECT_TRUE(!unit->isVisible() ||
                  (shown.left() >= room.left() - 0.5 && shown.right() <= room.right() + 0.5))
          << id.toStdString() << ": \"" << text.toStdString() << "\" runs out of its line";
      ++checked;
      if (text == under) ++underTheNumber;
    }
  }
  // The sweep saw cards in the cart, some of them too narrow for the whole line.
  EXPECT_GT(checked, 50);
  EXPECT_GT(underTheNumber, 0);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
