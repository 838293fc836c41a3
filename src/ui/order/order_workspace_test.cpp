// The order workspace: the layout by width, the cart button's count and quantities over either
// kind of cart, and the real workspace QML driven offscreen over a real app state.
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "store/edit_cart.h"
#include "store/testing/fake_edit_cart_host.h"
#include "ui/order/amount_input.h"
#include "ui/order/order_resources.h"
#include "ui/order/order_workspace_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/price_sheet_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

class OrderWorkspace : public testing::OrderStateFixture {};

TEST_F(OrderWorkspace, EightHundredPointsIsWideAndAnythingNarrowerCompact) {
  EXPECT_FALSE(isCompactWidth(800));
  EXPECT_FALSE(isCompactWidth(1366));
  EXPECT_TRUE(isCompactWidth(799.5));
  EXPECT_TRUE(isCompactWidth(390));

  OrderWorkspaceModel workspace;
  workspace.setContext(&context);
  workspace.setWidth(800);
  workspace.setCartOpen(true);
  EXPECT_FALSE(workspace.compact());
  EXPECT_FALSE(workspace.showCartPage());   // the flag changes nothing in the wide layout
  EXPECT_FALSE(workspace.catalogueHidden());
  workspace.setWidth(799.5);
  EXPECT_TRUE(workspace.compact());
  EXPECT_TRUE(workspace.catalogueHidden());
  EXPECT_FALSE(workspace.showCartPage());   // the shell's drawer shows it
  workspace.setEmbedsCartDrawer(true);
  EXPECT_TRUE(workspace.showCartPage());

  QSignalSpy requests(&workspace, &OrderWorkspaceModel::cartOpenRequested);
  workspace.closeCart();
  workspace.openCart();
  ASSERT_EQ(requests.count(), 2);
  EXPECT_FALSE(requests[0][0].toBool());
  EXPECT_TRUE(requests[1][0].toBool());
}

TEST_F(OrderWorkspace, TheCartButtonCountsUnitsOfEitherKindOfCart) {
  OrderWorkspaceModel workspace;
  workspace.setContext(&context);
  EXPECT_EQ(workspace.toggleCount(), 0);
  workspace.setQty("p", 3);
  workspace.setQty("q", 2);
  EXPECT_EQ(workspace.toggleCount(), 5);
  EXPECT_EQ(workspace.quantities().value("p").toInt(), 3);
  workspace.setQty("p", 0);
  EXPECT_EQ(workspace.toggleCount(), 2);
  EXPECT_FALSE(workspace.quantities().contains("p"));

  // The same workspace over an edited order writes to that order's cart only.
  auto host = std::make_shared<store::FakeEditCartHost>(h.main().executor());
  model::Order order;
  order.id = "o-1";
  order.items = {{"r", 4, 12.5, ""}};
  model::Shop shop;
  shop.id = "c1";
  auto edit = std::make_shared<store::EditCart>(host, order, shop);
  OrderWorkspaceModel editing;
  editing.setBackend(CartBackendRef::forEditCart(edit, &editing));
  editing.setContext(&context);
  EXPECT_EQ(editing.toggleCount(), 4);
  editing.setQty("p", 1);
  EXPECT_EQ(editing.toggleCount(), 5);
  EXPECT_EQ(edit->qty("p"), 1);
  EXPECT_EQ(app().activeCart().count("p"), 0u);
  h.poll();
}

// ---- The real QML

ScreenWindow workspaceWindow(ScreenFixture& fixture, QSize size,
                             Qt::LayoutDirection direction = Qt::RightToLeft) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/OrderView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.size = size;
  options.direction = direction;
  options.prepareEngine = [](QQmlEngine& engine) { prepareOrderEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return ScreenWindow(std::move(options));
}

// The catalogue products of the active cart whose line shows its price button.
std::vector<std::string> pricedLines(ScreenWindow& window, state::AppState& app) {
  std::vector<std::string> ids;
  // Only the lines a finger reaches: the cart shows a few at a time and scrolls the rest.
  QQuickItem* list = window.find("cartBody", false);
  const QRectF shown = list != nullptr
                           ? list->mapRectToScene(QRectF(0, 0, list->width(), list->height()))
                           : QRectF();
  for (const auto& [productId, qty] : app.activeCart()) {
    QQuickItem* button = window.find("linePrice_" + QString::fromStdString(productId), false);
    if (button == nullptr || !button->isVisible()) continue;
    const QPointF centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    if (shown.contains(centre)) ids.push_back(productId);
  }
  return ids;
}

// The price sheet's model serving `productId`, if any.
PriceSheetModel* priceSheetFor(ScreenWindow& window, const std::string& productId) {
  for (auto* model : window.root()->findChildren<PriceSheetModel*>()) {
    if (model->productId() == QString::fromStdString(productId)) return model;
  }
  return nullptr;
}

// The sheet opened for a second line, at once after the first one's closed, holds an empty
// field: what the rep types there is that line's price alone.
TEST(PriceSheetFresh, EachLineOpensTheSheetWithAnEmptyField) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  const auto ids = pricedLines(window, app);
  ASSERT_GE(ids.size(), 2u);
  // The sheet has risen: its field and its close button stand inside the window.
  const auto fieldShown = [&] {
    QQuickItem* field = window.find("priceField", false);
    QQuickItem* close = window.find("priceClose", false);
    return field != nullptr && field->isVisible() && close != nullptr &&
           close->mapRectToScene(QRectF(0, 0, close->width(), close->height())).bottom() <= 768;
  };

  window.reveal("linePrice_" + QString::fromStdString(ids[0]));
  window.click("linePrice_" + QString::fromStdString(ids[0]));
  ASSERT_TRUE(window.waitFor(fieldShown));
  window.typeIntoField("priceField", QStringLiteral("١٢٫٥٠"));
  window.click("priceClose");
  window.reveal("linePrice_" + QString::fromStdString(ids[1]));
  window.click("linePrice_" + QString::fromStdString(ids[1]));
  ASSERT_TRUE(window.waitFor([&] { return priceSheetFor(window, ids[1]) != nullptr; }));
  ASSERT_TRUE(window.waitFor(fieldShown));
  EXPECT_EQ(window.textOf("priceField"), QString());
  EXPECT_EQ(priceSheetFor(window, ids[1])->text(), QString());

  window.typeIntoField("priceField", QStringLiteral("١٢٥"));
  // The save button takes the tap once this line's sheet has risen into the window.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* save = window.find("priceSave", false);
    return save != nullptr && save->isVisible() &&
           save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).bottom() <= 768;
  }));
  window.click("priceSave");
  ASSERT_TRUE(app.priceOverride(ids[1]).has_value());
  EXPECT_EQ(*app.priceOverride(ids[1]), cashRound(app.tenant.get(), 125));
  EXPECT_FALSE(app.priceOverride(ids[0]).has_value());
  // The sheet has gone before the window does.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* sheet = window.find("priceSheet", false);
    return sheet == nullptr || !sheet->isVisible();
  }));

  // The same sheet moved to another line drops the text typed for the first.
  PriceSheetModel sheet;
  sheet.setContext(fixture->context());
  sheet.setProductId(QString::fromStdString(ids[0]));
  sheet.setText(QStringLiteral("12.50"));
  sheet.setProductId(QString::fromStdString(ids[1]));
  EXPECT_EQ(sheet.text(), QString());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The price sheet stands right to left whatever the app's direction: its tiles from the right
// (the catalogue price first, the minimum after it) and its close button at the left edge.
TEST(PriceSheetFixedRightToLeft, TilesAndCloseStandRightToLeftInEitherDirection) {
  for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    auto fixture = ScreenFixture::make("seeded");
    state::AppState& app = fixture->app();
    // A line whose product has a minimum price, so that its tile shows beside the catalogue's.
    const auto priced = std::find_if(model::catalogProducts().begin(), model::catalogProducts().end(),
                                     [&](const model::Product& p) { return app.minPrice(p.productId).has_value(); });
    ASSERT_NE(priced, model::catalogProducts().end());
    const std::string id = priced->productId;
    app.setQty(id, 1);
    ScreenWindow window = workspaceWindow(*fixture, {1024, 768}, direction);
    ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
    window.pump();
    const QString line = "linePrice_" + QString::fromStdString(id);
    window.reveal(line);
    window.click(line);
    // Risen: the sheet stands still inside the window.
    ASSERT_TRUE(window.waitFor([&] {
      QQuickItem* sheet = window.find("priceEditSheet", false);
      if (sheet == nullptr || !sheet->isVisible() || priceSheetFor(window, id) == nullptr) return false;
      return sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height())).bottom() <= 768.5;
    }));
    window.pump();
    const QRectF sheet = window.geometryOf("priceEditSheet");
    const QRectF listTile = window.geometryOf("priceTile_list");
    const QRectF minTile = window.geometryOf("priceTile_min");
    const QRectF close = window.geometryOf("priceClose");
    const QRectF name = window.geometryOf("priceProductName");
    ASSERT_TRUE(window.find("priceTile_min")->isVisible());
    EXPECT_GT(listTile.left(), minTile.right());
    EXPECT_NEAR(listTile.right(), sheet.right() - 20, 1);
    EXPECT_NEAR(close.left(), sheet.left() + 20, 1);
    EXPECT_LT(close.right(), name.left());
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

// A note typed past its limit shows what the cart kept: the order note's 2000 bytes and a
// line note's 500. The order note is spoken as "ملاحظة على الطلب".
TEST(NoteFieldLimit, TheFieldShowsTheNoteTheCartKept) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  CartPaneModel* pane = nullptr;
  for (auto* candidate : window.root()->findChildren<CartPaneModel*>()) {
    if (candidate->orderNote().isEmpty()) pane = candidate;
  }
  ASSERT_NE(pane, nullptr);
  const auto inputOf = [&](const QString& field) -> QQuickItem* {
    QQuickItem* item = window.find(field, false);
    return item ? item->property("input").value<QQuickItem*>() : nullptr;
  };
  const auto shownText = [&](const QString& field) {
    QQuickItem* input = inputOf(field);
    return input ? input->property("text").toString() : QStringLiteral("<none>");
  };
  // The rep types on at the end of the note.
  const auto typeAtEnd = [&](const QString& field, const QString& text) {
    QQuickItem* input = inputOf(field);
    ASSERT_NE(input, nullptr);
    input->setProperty("cursorPosition", input->property("length"));
    window.typeIntoField(field, text);
  };

  QQuickItem* orderNote = window.find("orderNoteField");
  ASSERT_NE(orderNote, nullptr);
  EXPECT_EQ(orderNote->property("accessibleName").toString(), QStringLiteral("ملاحظة على الطلب"));
  pane->setOrderNote(QString(1998, QLatin1Char('n')));
  window.pump();
  typeAtEnd("orderNoteField", QStringLiteral("abcd"));
  EXPECT_LE(pane->orderNote().toUtf8().size(), 2000);
  EXPECT_EQ(shownText("orderNoteField"), pane->orderNote());

  const auto ids = pricedLines(window, app);
  ASSERT_FALSE(ids.empty());
  const QString line = QString::fromStdString(ids[0]);
  pane->setLineNote(line, QString(498, QLatin1Char('n')));
  window.pump();
  window.click("lineNoteButton_" + line);
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* field = window.find("lineNoteField", false);
    return field != nullptr && field->isVisible();
  }));
  typeAtEnd("lineNoteField", QStringLiteral("wxyz"));
  QString kept;
  for (const auto& row : pane->lines()->rows()) {
    if (row.productId == line) kept = row.note;
  }
  EXPECT_LE(kept.toUtf8().size(), 500);
  EXPECT_EQ(kept.size(), 500);
  EXPECT_EQ(shownText("lineNoteField"), kept);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(OrderWorkspaceScreen, ThePaneIs364PointsWideFrom800AndGivesWayToTheCatalogueBelow) {
  auto fixture = ScreenFixture::make("seeded");
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  QQuickItem* pane = window.find("widePane");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_DOUBLE_EQ(pane->width(), 364);
  // Right to left: the catalogue on the right, the pane on the left.
  EXPECT_LT(window.geometryOf("widePane").x(), window.geometryOf("catalogGrid").x());
  EXPECT_FALSE(window.find("cartCloseButton")->isVisible());
  EXPECT_FALSE(window.find("catalogCartToggle")->isVisible());
  EXPECT_EQ(window.textOf("cartTitle"), fixture->app().activeShop()->name.c_str());

  window.resize({800, 768});
  EXPECT_TRUE(window.find("widePane")->isVisible());
  EXPECT_DOUBLE_EQ(window.find("widePane")->width(), 364);
  window.resize({799, 768});
  EXPECT_FALSE(window.find("widePane")->isVisible());
  EXPECT_TRUE(window.find("catalogCartToggle")->isVisible());
  // The cart button's badge counts the cart's units.
  QQuickItem* badge = window.find("catalogCartBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->isVisible());
  QString badgeText;
  for (QQuickItem* child : badge->childItems()) {
    if (child->property("text").isValid()) badgeText = child->property("text").toString();
  }
  EXPECT_EQ(badgeText, QStringLiteral("8"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(OrderWorkspaceScreen, ARepBuildsPricesDiscountsAndConfirmsAnOrder) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  const std::string shopId = app.activeTab.get();
  ASSERT_FALSE(shopId.empty());
  ScreenWindow window = workspaceWindow(*fixture, {1024, 768});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();

  // A product on a card in view with stock at the sales location, not in the cart yet.
  std::vector<QString> shownIds;
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName().startsWith(QStringLiteral("cardAdd_")) && item->isVisible()) {
      const QRectF shape = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (shape.top() >= 0 && shape.bottom() <= 768) shownIds.push_back(item->objectName().mid(8));
    }
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(window.window().contentItem());
  std::string productId;
  double listPrice = 0;
  for (const QString& shown : shownIds) {
    const std::string candidate = shown.toStdString();
    if (app.activeCart().count(candidate) != 0 || app.storeStock(candidate) < 5) continue;
    for (const model::Product& product : model::catalogProducts()) {
      if (product.productId == candidate) {
        productId = candidate;
        listPrice = product.price.value();
      }
    }
    if (!productId.empty()) break;
  }
  ASSERT_FALSE(productId.empty());
  const QString id = QString::fromStdString(productId);

  // Three taps on the card's "+": the first adds the product, the next two step it up.
  QQuickItem* add = window.find("cardAdd_" + id, false);
  ASSERT_NE(add, nullptr);
  window.click(add);
  for (int tap = 0; tap < 2; ++tap) {
    QQuickItem* stepper = window.find("cardStepper_" + id, false);
    ASSERT_NE(stepper, nullptr);
    window.click(stepper->findChild<QQuickItem*>(QStringLiteral("stepperPlus")));
  }
  ASSERT_TRUE(window.waitFor([&] { return app.activeCart()[productId] == 3; }));

  // A new price above the product's minimum, through the price sheet.
  const double newPrice = std::floor(listPrice) + 1;
  // The rep scrolls the cart to the new line, at the end of the lines.
  ASSERT_NE(window.find("cartLine_" + id, false), nullptr);
  window.reveal("linePrice_" + id);
  window.click("linePrice_" + id);
  // The sheet has risen: its save button stands inside the window.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* save = window.find("priceSave", false);
    return save != nullptr &&
           save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).bottom() <= 768;
  }));
  window.typeIntoField("priceField", QString::number(newPrice));
  ASSERT_TRUE(window.find("priceSave", false)->isEnabled());
  window.click("priceSave");
  ASSERT_TRUE(app.priceOverride(productId).has_value());
  const double stored = *app.priceOverride(productId);
  EXPECT_EQ(stored, cashRound(app.tenant.get(), newPrice));  // cash-rounded with the tenant's step

  // A discount of 1 through the footer's editor, once the sheet has gone.
  ASSERT_TRUE(window.waitFor([&] { return !window.find("priceSheet", false)->isVisible(); }));
  // A short pane's footer scrolls: the rep brings each control into view before tapping it.
  window.reveal("addDiscountButton");
  window.click("addDiscountButton");
  // The editor's row has been laid out: its buttons no longer stand on one another.
  ASSERT_TRUE(window.waitFor([&] {
    return window.find("discountField", false)->isVisible() &&
           window.geometryOf("confirmDiscountButton") != window.geometryOf("cancelDiscountButton");
  }));
  window.typeIntoField("discountField", QStringLiteral("1"));
  window.reveal("confirmDiscountButton");
  window.click("confirmDiscountButton");
  ASSERT_GT(app.discounts.get().at(shopId), 0);
  const QString totalShown = window.find("footerTotal", false)->property("text").toString();

  const auto cart = app.activeCart();
  const auto earlier = app.lastPlacedOrderId.get();
  window.reveal("confirmOrderButton");
  window.click("confirmOrderButton");
  ASSERT_TRUE(window.waitFor([&] { return app.lastPlacedOrderId.get() != earlier; }));
  const std::string orderId = *app.lastPlacedOrderId.get();
  EXPECT_TRUE(app.activeCart().empty());

  auto& h = fixture->harness();
  const auto text = [&](const std::string& sql) {
    const auto values = h.texts(sql);
    return values.empty() ? std::string("<none>") : values.front();
  };
  ASSERT_TRUE(window.waitFor([&] {
    return text("SELECT count(*) FROM commerce_orders WHERE id = '" + orderId + "'") == "1";
  }));
  EXPECT_EQ(text("SELECT customer_id || ' ' || status FROM commerce_orders WHERE id = '" +
                 orderId + "'"),
            shopId + " confirmed");
  EXPECT_EQ(text("SELECT count(*) FROM commerce_order_items WHERE order_id = '" + orderId + "'"),
            std::to_string(cart.size()));
  EXPECT_EQ(text("SELECT quantity || ' ' || unit_price FROM commerce_order_items WHERE order_id = '" +
                 orderId + "' AND product_id = '" + productId + "'"),
            "3 " + text("SELECT CAST(" + std::to_string(stored) + " AS REAL)"));
  EXPECT_EQ(text("SELECT sum(qty) FROM commerce_inventory_movements WHERE type = 'sale' AND "
                 "ref_id = '" + orderId + "' AND product_id = '" + productId + "'"),
            "3");
  EXPECT_NE(text("SELECT count(*) FROM commerce_inventory_movements WHERE type = 'sale' AND "
                 "ref_id = '" + orderId + "'"),
            "0");
  // The order's total is the one the footer showed.
  ASSERT_TRUE(app.lastConfirmedReceipt.get().has_value());
  EXPECT_EQ(QString::fromStdString(model::formatNumber(
                app.lastConfirmedReceipt.get()->total,
                static_cast<int>(app.tenant->currencyDecimals))),
            totalShown);
  EXPECT_TRUE(window.find("cartEmpty", false)->isVisible());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(ProductEditorCover, TheEditorCoversTheWholeWorkspaceUntilItCloses) {
  auto fixture = ScreenFixture::make("seeded");
  state::AppState& app = fixture->app();
  ASSERT_FALSE(app.activeCart().empty());
  const QSize size(1180, 820);
  ScreenWindow window = workspaceWindow(*fixture, size);
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();

  // A card's edit button in view.
  QQuickItem* edit = nullptr;
  std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
    if (!edit && item->objectName().startsWith(QStringLiteral("cardEdit_")) && item->isVisible()) {
      const QRectF shape = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (shape.top() >= 0 && shape.bottom() <= size.height()) edit = item;
    }
    for (QQuickItem* child : item->childItems()) find(child);
  };
  find(window.window().contentItem());
  ASSERT_NE(edit, nullptr);
  const QRectF confirmBefore = window.geometryOf("confirmOrderButton");
  ASSERT_TRUE(window.find("confirmOrderButton")->isEnabled());
  window.click(edit);

  // The editor lies over the whole window, the cart pane included.
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* editor = window.find("productEditorView", false);
    return editor && window.geometryOf("productEditorView") == QRectF(QPointF(0, 0), QSizeF(size));
  }));
  EXPECT_EQ(window.textOf("productEditorTitle"), QStringLiteral("تعديل المنتج"));
  EXPECT_TRUE(window.geometryOf("productEditorView").contains(window.geometryOf("widePane")));

  // A press where the confirm button is lands in the editor's cover, not on the cart.
  const auto earlier = app.lastPlacedOrderId.get();
  QTest::mousePress(&window.window(), Qt::LeftButton, {}, confirmBefore.center().toPoint());
  bool inCover = false;
  for (QQuickItem* item = window.window().mouseGrabberItem(); item; item = item->parentItem()) {
    inCover |= item->objectName() == QStringLiteral("catalogEditorCover");
  }
  EXPECT_TRUE(inCover);
  // Let go over the editor's title, where nothing acts.
  QTest::mouseRelease(&window.window(), Qt::LeftButton, {},
                      window.geometryOf("productEditorTitle").center().toPoint());
  window.pump();
  EXPECT_EQ(app.lastPlacedOrderId.get(), earlier);
  EXPECT_TRUE(window.find("productEditorView", false) != nullptr);

  // Closed without changes, the cart is the rep's again.
  window.click("productEditorCancel");
  ASSERT_TRUE(window.waitFor([&] { return window.find("productEditorView", false) == nullptr; }));
  window.click("confirmOrderButton");
  ASSERT_TRUE(window.waitFor([&] { return app.lastPlacedOrderId.get() != earlier; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
