// The edit-order screen: its title, its cart over the app state (close writes nothing, a refused
// save keeps the edits, a good one writes and closes), the scanner sheet adding to the edited
// order, the save held until the order's earlier sources are known, and a cart without customer
// choice or stock-source controls. The model over a small shop; the real QML over the seeded
// development server.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "model/registries.h"
#include "state/app_state.h"
#include "store/edit_cart.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/edit_order_screen_model.h"
#include "ui/order/order_resources.h"
#include "ui/order/order_texts.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/scanning/scanner_model.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::q;
using testing::ScreenFixture;
using testing::ScreenWindow;
using Quantities = std::map<std::string, std::int64_t>;

Quantities quantitiesOf(const store::CartBackend& cart) {
  Quantities result;
  for (const auto& line : cart.lines()) result[line.productId] = line.qty;
  return result;
}

Quantities quantitiesOf(const model::Order& order) {
  Quantities result;
  for (const auto& item : order.items) result[item.productId] += item.qty;
  return result;
}

// ---- The model over a small shop

class EditOrderScreenModelTest : public testing::OrderStateFixture {
 protected:
  // Order "o-1" of customer c1: 2 of p and 1 of r, numbered `number`.
  void mirror(const std::string& number) {
    model::Order order;
    order.id = "o-1";
    order.number = number;
    order.customerId = "c1";
    order.status = model::OrderStatus::confirmed;
    order.items = {{"p", 2, 10.0, ""}, {"r", 1, 12.5, ""}};
    app().sessionOrders.set({{"c1", {order}}});
  }
};

TEST_F(EditOrderScreenModelTest, TheTitleNamesTheOrderByItsNumberWhenItHasOne) {
  struct Case {
    const char* number;
    const char* title;
  };
  for (const Case& c : {Case{"", "تعديل الطلب"}, Case{"INV-0042", "تعديل الطلب INV-0042"}}) {
    SCOPED_TRACE(c.number);
    mirror(c.number);
    EditOrderScreenModel screen;
    screen.setOrderId("o-1");
    screen.setShopId("c1");
    screen.setContext(&context);
    ASSERT_NE(screen.backend(), nullptr);
    EXPECT_EQ(screen.title(), q(c.title));
    EXPECT_EQ(screen.saveTitle(), q("حفظ التعديل"));
    EXPECT_EQ(screen.closeLabel(), q("إغلاق بدون حفظ"));
    h.poll();
  }
}

// The number the server gives an order may reach the mirror after the editor opened on it; the
// title then names it, and the edits made meanwhile stay.
TEST_F(EditOrderScreenModelTest, TheTitleTakesANumberThatArrivesAfterTheEditorOpened) {
  mirror("");
  EditOrderScreenModel screen;
  screen.setOrderId("o-1");
  screen.setShopId("c1");
  screen.setContext(&context);
  ASSERT_NE(screen.editCart(), nullptr);
  screen.editCart()->setQty("p", 5);
  EXPECT_EQ(screen.title(), q("تعديل الطلب"));
  const auto* backend = screen.backend();

  QSignalSpy titles(&screen, &EditOrderScreenModel::titleChanged);
  mirror("INV-0043");
  EXPECT_GE(titles.count(), 1);
  EXPECT_EQ(screen.title(), q("تعديل الطلب INV-0043"));
  EXPECT_EQ(screen.backend(), backend);
  EXPECT_EQ(screen.editCart()->qty("p"), 5);
  h.poll();
}

TEST_F(EditOrderScreenModelTest, EachScannedProductAddsOneUnitToTheEditedOrderOnly) {
  mirror("INV-7");
  EditOrderScreenModel screen;
  screen.setContext(&context);
  screen.setShopId("c1");
  screen.setOrderId("o-1");
  ASSERT_NE(screen.editCart(), nullptr);

  screen.openScanner();
  EXPECT_TRUE(screen.scanOpen());
  screen.addScannedProduct("p");
  screen.addScannedProduct("p");
  screen.addScannedProduct("q");
  EXPECT_EQ(quantitiesOf(*screen.editCart()), (Quantities{{"p", 4}, {"q", 1}, {"r", 1}}));
  EXPECT_TRUE(app().activeCart().empty());
  screen.closeScanner();
  EXPECT_FALSE(screen.scanOpen());
  h.poll();
}

TEST_F(EditOrderScreenModelTest, AnOrderIdSetAgainStartsFromTheStoredOrder) {
  mirror("INV-7");
  EditOrderScreenModel screen;
  screen.setContext(&context);
  screen.setShopId("c1");
  screen.setOrderId("o-1");
  screen.editCart()->setQty("p", 9);
  const auto* first = screen.backend();

  // The host lets go of the order (the screen is leaving): the edits stay on the leaving screen.
  screen.setOrderId("");
  EXPECT_EQ(screen.backend(), first);
  EXPECT_EQ(screen.editCart()->qty("p"), 9);
  // Opened again for the same order: a new cart, from the order as stored.
  screen.setOrderId("o-1");
  EXPECT_NE(screen.backend(), first);
  EXPECT_EQ(quantitiesOf(*screen.editCart()), (Quantities{{"p", 2}, {"r", 1}}));

  // An order the app state does not know gives no cart.
  EditOrderScreenModel unknown;
  unknown.setContext(&context);
  unknown.setOrderId("missing");
  EXPECT_EQ(unknown.backend(), nullptr);
  EXPECT_EQ(unknown.title(), q("تعديل الطلب"));
  h.poll();
}

// ---- The real QML over the seeded development server

class EditOrderScreen : public ::testing::Test {
 protected:
  EditOrderScreen() : fixture(ScreenFixture::make("seeded")) {
    for (const auto& order : app().sessionOrders.get().at(kShop)) {
      if (order.status == model::OrderStatus::confirmed) stored = order;
    }
  }

  state::AppState& app() { return fixture->app(); }

  std::unique_ptr<ScreenWindow> open(QSize size = {1024, 768}) {
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/EditOrderScreen.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                                 {"orderId", QString::fromStdString(stored.id)},
                                 {"shopId", QString::fromUtf8(kShop)}};
    options.size = size;
    options.prepareEngine = [](QQmlEngine& engine) { prepareOrderEngine(engine); };
    options.pump = [this] {
      if (pumping) fixture->pump();
    };
    auto window = std::make_unique<ScreenWindow>(std::move(options));
    EXPECT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    return window;
  }

  EditOrderScreenModel* screenOf(ScreenWindow& window) {
    return window.root()->property("model").value<EditOrderScreenModel*>();
  }

  model::Order storedNow() {
    return fixture->harness().run(app().store->loadOrder(stored.id)).value_or(model::Order{});
  }

  bool toasted(const char* text) {
    for (const auto& toast : app().toasts.get()) {
      if (toast.msg == text) return true;
    }
    return false;
  }

  static constexpr const char* kShop = "cus-0003";
  std::unique_ptr<ScreenFixture> fixture;
  model::Order stored;
  bool pumping = true;
};

TEST_F(EditOrderScreen, SaveWaitsForTheEarlierSourcesAndTheCartOffersNoCustomerOrSourceChoice) {
  ASSERT_FALSE(stored.id.empty());
  pumping = false;  // the sources read cannot complete yet
  auto window = open();
  EXPECT_EQ(window->textOf("editOrderTitle"),
            stored.number.empty() ? q("تعديل الطلب")
                                  : q("تعديل الطلب ") + QString::fromStdString(stored.number));
  auto* confirm = window->find("confirmOrderButton");
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_TRUE(confirm->isVisible());
  pumping = true;
  ASSERT_TRUE(window->waitFor([&] { return confirm->isEnabled(); }));

  EXPECT_TRUE(window->textOf("confirmOrderLabel").startsWith(q("حفظ التعديل · ")));
  EXPECT_EQ(window->textOf("cartTitle"), window->textOf("editOrderTitle"));
  for (const char* hidden : {"cartSourceButton", "saveDraftButton", "orderDatePicker"}) {
    auto* item = window->find(hidden, false);
    EXPECT_TRUE(item == nullptr || !item->isVisible()) << hidden;
  }
  for (const auto& [productId, qty] : quantitiesOf(stored)) {
    auto* change = window->find(QString::fromStdString("lineChangeSource_" + productId), false);
    EXPECT_TRUE(change == nullptr || !change->isVisible()) << productId;
  }
  auto* pane = window->root()->findChild<CartPaneModel*>();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->confirmIcon(), q("checkCircle"));
  EXPECT_FALSE(pane->showSourceButton());
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

TEST_F(EditOrderScreen, CloseWritesNothingARefusedSaveKeepsTheEditsAGoodOneWritesAndCloses) {
  ASSERT_FALSE(stored.id.empty());
  auto window = open();
  auto* screen = screenOf(*window);
  ASSERT_NE(screen, nullptr);
  QSignalSpy closes(window->root(), SIGNAL(closeRequested()));
  auto* confirm = window->find("confirmOrderButton");
  ASSERT_TRUE(window->waitFor([&] { return confirm->isEnabled(); }));
  const Quantities before = quantitiesOf(stored);
  const std::string product = before.begin()->first;

  // Edit, then close: no dialog, the stored order keeps its lines, and reopening shows them.
  screen->editCart()->setQty(product, before.at(product) + 5);
  window->click("editOrderClose");
  EXPECT_EQ(closes.count(), 1);
  EXPECT_EQ(quantitiesOf(storedNow()), before);
  window->root()->setProperty("orderId", QString());
  window->root()->setProperty("orderId", QString::fromStdString(stored.id));
  EXPECT_EQ(quantitiesOf(*screen->editCart()), before);
  ASSERT_TRUE(window->waitFor([&] {
    confirm = window->find("confirmOrderButton");
    return confirm && confirm->isEnabled();
  }));

  // The product's minimum price rises above the order's price: the save is refused with the
  // state's toast, the screen stays and keeps the edit.
  const double price = stored.items.front().unitPrice.value_or(0);
  const std::string pricedProduct = stored.items.front().productId;
  state::AppState::mutate(app().syncedProducts, [&](auto& products) {
    for (auto& row : products) {
      if (row.id == pricedProduct) row.minPrice = price + 1;
    }
  });
  screen->editCart()->setQty(product, before.at(product) + 1);
  window->click(confirm);
  ASSERT_TRUE(window->waitFor([&] { return toasted("سعر أحد الأصناف أقل من الحد الأدنى للبيع"); }));
  ASSERT_TRUE(window->waitFor([&] { return confirm->isEnabled(); }));
  EXPECT_EQ(closes.count(), 1);
  EXPECT_EQ(screen->editCart()->qty(product), before.at(product) + 1);
  EXPECT_EQ(quantitiesOf(storedNow()), before);

  // At the minimum the save goes through: written, toasted, and the screen asks to close.
  screen->editCart()->setPriceOverride(pricedProduct, price + 1);
  window->click(confirm);
  ASSERT_TRUE(window->waitFor([&] { return closes.count() == 2; }));
  EXPECT_TRUE(toasted("تم تعديل الطلب"));
  Quantities after = before;
  after[product] += 1;
  const model::Order written = storedNow();
  EXPECT_EQ(quantitiesOf(written), after);
  EXPECT_EQ(written.customerId, kShop);
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

TEST_F(EditOrderScreen, TheScannerSheetAddsOneUnitPerScanToTheEditedOrder) {
  ASSERT_FALSE(stored.id.empty());
  auto window = open({390, 844});
  auto* screen = screenOf(*window);
  ASSERT_NE(screen, nullptr);
  const Quantities before = quantitiesOf(stored);
  ASSERT_FALSE(before.empty()) << "stored order " << stored.id << " has no lines";
  // Copies: a catalogue watch may replace the registry while the window pumps.
  const model::Product inOrder = model::catalogProductIndex().at(before.begin()->first);
  std::optional<model::Product> absent;
  for (const auto& product : model::catalogProducts()) {
    if (!product.barcode.empty() && !before.count(product.productId)) {
      absent = product;
      break;
    }
  }
  ASSERT_TRUE(absent.has_value());
  ASSERT_FALSE(inOrder.barcode.empty());

  window->click("catalogScan");
  ASSERT_TRUE(window->waitFor([&] { return screen->scanOpen(); }));
  ScannerModel* scanner = nullptr;
  ASSERT_TRUE(window->waitFor([&] {
    scanner = window->root()->findChild<ScannerModel*>();
    return scanner != nullptr;
  }));
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  scanner->setClock([&now] { return now; });
  EXPECT_TRUE(scanner->title().endsWith(QString::fromStdString(
      model::catalogShopIndex().at(kShop).name)));

  // The same product twice (past the repeat guard), then one the order does not hold.
  scanner->handleScannedCode(QString::fromStdString(inOrder.barcode));
  now += std::chrono::seconds(2);
  scanner->handleScannedCode(QString::fromStdString(inOrder.barcode));
  scanner->handleScannedCode(QString::fromStdString(absent->barcode));
  Quantities expected = before;
  expected[inOrder.productId] += 2;
  expected[absent->productId] = 1;
  EXPECT_EQ(quantitiesOf(*screen->editCart()), expected);
  EXPECT_EQ(app().cart(kShop), std::int64_t{0});

  // The workspace behind follows: the cart button counts the new units.
  // The sheet has risen (the close button lies inside the window) before the rep taps it.
  ASSERT_TRUE(window->waitFor([&] { return window->geometryOf("scannerClose").bottom() <= 844; }));
  window->click("scannerClose");
  ASSERT_TRUE(window->waitFor([&] { return !screen->scanOpen(); }));
  std::int64_t units = 0;
  for (const auto& [id, qty] : expected) units += qty;
  auto* workspace = window->root()->findChild<QObject*>(QStringLiteral("orderWorkspaceModel"));
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->property("toggleCount").toLongLong(), units);
  // Nothing is written while editing.
  EXPECT_EQ(quantitiesOf(storedNow()), before);

  // The compact cart opens as a page inside the screen, with the save button.
  window->click("catalogCartToggle");
  ASSERT_TRUE(window->waitFor([&] { return screen->cartOpen(); }));
  ASSERT_TRUE(window->waitFor([&] {
    auto* save = window->find("confirmOrderButton", false);
    return save && save->isVisible() && save->isEnabled();
  }));
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
