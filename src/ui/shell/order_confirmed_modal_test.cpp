// The order-confirmed card: when it offers the delivery, the print button or the no-printer
// warning per printer state, the delivery day seeded with the tenant's business day, the
// delivery of an order the session lists do not hold yet (recorded once), the payment only for a
// known customer, closing in the right order, the real card driven offscreen after a real
// placement: printed on the simulated printer, exported, delivered and closed, and the
// no-printer hint followed through the real shell to where the printer is paired.
#include <QQuickItem>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/server_data.h"
#include "model/registries.h"
#include "printing/printer_manager.h"
#include "printing/receipt_builder.h"
#include "printing/testing/simulated_printer_radio.h"
#include "printing/thermal_render.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/testing/order_test_support.h"
#include "testing/program_output.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/order/share_receipt_model.h"
#include "ui/shell/main_shell_model.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using model::OrderStatus;
using printing::PrinterState;

QString cardText(const char* text) { return QString::fromUtf8(text); }

model::Instant utcInstant(int year, unsigned month, unsigned day, int hour, int minute = 0,
                          int second = 0) {
  using namespace std::chrono;
  return time_point_cast<milliseconds>(sys_days(std::chrono::year(year) / month / day) +
                                       hours(hour) + minutes(minute) + seconds(second));
}

// ---- Rules

TEST(OrderConfirmedModalRules, DeliveryIsOfferedFromTheSessionOrderElseFromThePlacedStatus) {
  const auto order = [](OrderStatus status, model::FulfillmentMode mode) {
    model::Order o;
    o.id = "o1";
    o.status = status;
    o.fulfillmentMode = mode;
    return std::optional<model::Order>(o);
  };
  using M = model::FulfillmentMode;
  struct Case {
    const char* name;
    std::optional<model::Order> placed;
    std::optional<OrderStatus> lastStatus;
    bool offered;
  };
  const Case cases[] = {
      {"confirmed van order", order(OrderStatus::confirmed, M::van), OrderStatus::confirmed, true},
      {"confirmed delivery order", order(OrderStatus::confirmed, M::delivery), std::nullopt, true},
      {"pending delivery order", order(OrderStatus::pending, M::delivery), std::nullopt, true},
      {"pending van order", order(OrderStatus::pending, M::van), OrderStatus::confirmed, false},
      // The session's order wins over the status the placement left.
      {"delivered order", order(OrderStatus::delivered, M::van), OrderStatus::confirmed, false},
      {"cancelled order", order(OrderStatus::cancelled, M::delivery), OrderStatus::confirmed,
       false},
      {"unlisted, confirmed", std::nullopt, OrderStatus::confirmed, true},
      {"unlisted, delivered", std::nullopt, OrderStatus::delivered, true},
      {"unlisted, pending", std::nullopt, OrderStatus::pending, false},
      {"unlisted, cancelled", std::nullopt, OrderStatus::cancelled, false},
      {"unlisted, no status", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(confirmedOrderOffersDelivery(c.placed, c.lastStatus), c.offered) << c.name;
  }
}

TEST(OrderConfirmedModalRules, PrintButtonOnlyWhileReadyOrPrintingElseTheWarning) {
  const std::pair<std::optional<PrinterState>, bool> cases[] = {
      {std::nullopt, false},
      {PrinterState::unknown, false},
      {PrinterState::poweredOff, false},
      {PrinterState::unauthorized, false},
      {PrinterState::unsupported, false},
      {PrinterState::disconnected, false},
      {PrinterState::scanning, false},
      {PrinterState::connecting, false},
      {PrinterState::ready, true},
      {PrinterState::printing, true},
  };
  for (const auto& [state, shown] : cases) {
    EXPECT_EQ(printerShowsPrintButton(state), shown)
        << (state ? printing::toString(*state) : "no printer");
  }
  EXPECT_EQ(printFailureToast(std::string("الطابعة غير متصلة")), "الطابعة غير متصلة");
  EXPECT_EQ(printFailureToast(std::string()), "تعذّرت الطباعة");
  EXPECT_EQ(printFailureToast(std::nullopt), "تعذّرت الطباعة");
}

TEST(OrderConfirmedModalRules, TheDeliveryDayStartsOnTheTenantsBusinessDay) {
  struct Case {
    const char* zone;
    model::Instant now;
    const char* day;
  };
  const Case cases[] = {
      // 02:00 in New York: the business day is still the previous calendar day, although it is
      // already the 15th in UTC.
      {"America/New_York", utcInstant(2025, 6, 15, 6), "2025-06-14"},
      {"America/New_York", utcInstant(2025, 6, 15, 8, 59, 59), "2025-06-14"},
      {"America/New_York", utcInstant(2025, 6, 15, 9), "2025-06-15"},
      // 02:30 in Riyadh is the 15th there and the 14th in UTC: the business day is the 14th.
      {"Asia/Riyadh", utcInstant(2025, 6, 14, 23, 30), "2025-06-14"},
      {"Asia/Riyadh", utcInstant(2025, 6, 15, 2), "2025-06-15"},
  };
  for (const Case& c : cases) {
    const model::Instant seeded = seededDeliverDate(c.zone, c.now);
    EXPECT_EQ(model::dayStringInTimeZone(seeded, c.zone), c.day) << c.zone << " " << c.day;
    EXPECT_EQ(seeded, model::parseDayStringInTimeZone(c.day, c.zone)) << c.zone << " " << c.day;
  }
}

// ---- The card's model over a real app state

// A rep's simulated printer on the state's executor, connected on demand.
struct SimulatedPrinterLink {
  explicit SimulatedPrinterLink(state::testing::AppHarness& h,
                   printing::PrinterManager::ReceiptRenderer render = {})
      : harness(h) {
    manager = std::make_shared<printing::PrinterManager>(
        h.main().executor(),
        [this](boost::asio::any_io_executor executor) {
          auto made = std::make_shared<printing::testing::SimulatedPrinterRadio>(executor, nullptr);
          radio = made.get();
          return made;
        },
        h.preferences(), std::move(render));
  }
  bool reach(PrinterState state) {
    return harness.waitUntil([&] { return manager->state().get() == state; });
  }
  bool connect() {
    if (!reach(PrinterState::disconnected)) return false;
    manager->startScan();
    if (!harness.waitUntil([&] { return !manager->discovered().get().empty(); })) return false;
    manager->connect(manager->discovered().get().front());
    return reach(PrinterState::ready);
  }
  state::testing::AppHarness& harness;
  std::shared_ptr<printing::PrinterManager> manager;
  printing::testing::SimulatedPrinterRadio* radio = nullptr;
};

// The shop of the order tests, the clock at 02:00 in New York on 15 June 2025 (the tenant's
// zone), and the card's model over it without a printer.
class OrderConfirmedModalCard : public state::test::ShopFixture {
 protected:
  static state::testing::AppHarness::Options options() {
    state::testing::AppHarness::Options o;
    o.start = utcInstant(2025, 6, 15, 6);
    return o;
  }
  OrderConfirmedModalCard() : ShopFixture(options()) {
    model::TenantSettings tenant;
    tenant.timezone = "America/New_York";
    state().tenant.set(tenant);
    model::Shop shop;
    shop.id = "shop";
    shop.name = "بقالة النور";
    model::setCatalogShops({shop});
  }
  ~OrderConfirmedModalCard() override { model::setCatalogShops({}); }

  static state::ReceiptSnapshot receipt(std::vector<std::int64_t> quantities = {3, 1}) {
    state::ReceiptSnapshot r;
    r.shopName = "بقالة النور";
    r.dateText = "2025-06-14";
    r.currency = "₪";
    for (const std::int64_t qty : quantities) {
      state::ReceiptSnapshotLine line;
      line.name = "زيت";
      line.unitPrice = 10;
      line.qty = qty;
      line.lineTotal = 10.0 * double(qty);
      r.lines.push_back(line);
      r.subtotal += line.lineTotal;
    }
    r.total = r.subtotal - 0.5;
    return r;
  }
  // Sets what a placement of `orderId` for `shopId` leaves, in the app state's order.
  void present(const std::string& orderId, const std::string& shopId = "shop",
               state::ReceiptSnapshot snapshot = receipt()) {
    state().lastConfirmedReceipt.set(std::move(snapshot));
    state().lastPlacedOrderId.set(orderId);
    state().lastPlacedShopId.set(shopId);
    state().lastPlacedStatus.set(OrderStatus::confirmed);
  }
  bool toasted(const char* text) { return toastShown(text); }
  // Every task that holds the state has ended: only the harness, `contexts` contexts and this
  // call hold it. A toast holds it until its lifetime has passed on the virtual clock.
  bool idle(long contexts = 1) {
    app.advance(state::kToastLifetime + 1s);
    return app.waitUntil([&] { return app.statePtr().use_count() == 2 + contexts; });
  }
  std::int64_t queued(const std::string& orderId) {
    return std::stoll(text("SELECT count(*) FROM ks_crud WHERE data LIKE '%" + orderId + "%'"));
  }

  AppContext context{app.statePtr(), nullptr};
  OrderConfirmedModel card;
};

TEST_F(OrderConfirmedModalCard, ShowsTheReceiptAndStartsAfreshOnEachAppearance) {
  card.setContext(&context);
  EXPECT_FALSE(card.presented());
  present("o1");
  EXPECT_TRUE(card.presented());
  EXPECT_EQ(card.message(),
            cardText("تم حفظ الطلب لـ بقالة النور محليًا. يمكنك طباعة الإيصال الآن أو لاحقًا من "
               "الطلبات السابقة."));
  EXPECT_EQ(card.itemCountText(), cardText("4 قطعة"));
  EXPECT_EQ(card.totalText(), cardText("39.5"));
  EXPECT_EQ(card.deliverDay(), "2025-06-14");
  // No printer: the warning, no print button.
  EXPECT_FALSE(card.printShown());
  EXPECT_FALSE(card.printEnabled());

  card.openDeliverDate();
  card.pickDeliverDay("2025-06-10");
  card.openPayment();
  EXPECT_TRUE(card.showDeliverDate());
  EXPECT_TRUE(card.paymentShown());
  EXPECT_EQ(card.deliverDay(), "2025-06-10");
  // The payment form over the card leaves the card's state alone.
  card.setPayOpen(false);
  EXPECT_TRUE(card.showDeliverDate());

  // Closing clears the four values in this order.
  std::vector<std::string> cleared;
  auto& s = state();
  const auto record = [&](const char* name) {
    return [&cleared, name](const auto& value) {
      if (!value) cleared.push_back(name);
    };
  };
  boost::signals2::scoped_connection c1 = s.lastConfirmedReceipt.observe(record("receipt"));
  boost::signals2::scoped_connection c2 = s.lastPlacedOrderId.observe(record("order"));
  boost::signals2::scoped_connection c3 = s.lastPlacedShopId.observe(record("shop"));
  boost::signals2::scoped_connection c4 = s.lastPlacedStatus.observe(record("status"));
  card.dismiss();
  EXPECT_EQ(cleared, (std::vector<std::string>{"receipt", "order", "shop", "status"}));
  EXPECT_FALSE(card.presented());
  EXPECT_FALSE(card.paymentShown());

  // The next appearance starts afresh; a receipt without lines counts 0.
  present("o2", "shop", receipt({}));
  EXPECT_FALSE(card.showDeliverDate());
  EXPECT_FALSE(card.payOpen());
  EXPECT_EQ(card.deliverDay(), "2025-06-14");
  EXPECT_EQ(card.itemCountText(), cardText("0 قطعة"));
}

// The order is in the store, but the session lists do not hold it: the card offers the delivery
// from the placed status and records it through the store, on the seeded day, once.
TEST_F(OrderConfirmedModalCard, AnUnlistedOrderIsDeliveredInTheStoreOnTheSeededDayOnce) {
  card.setContext(&context);
  place("o1", "confirmed", "van");
  present("o1");
  EXPECT_FALSE(card.placedOrder().has_value());
  ASSERT_TRUE(card.offersDelivery());
  EXPECT_TRUE(card.deliverButtonShown());
  EXPECT_FALSE(card.deliverPickerShown());
  card.openDeliverDate();
  ASSERT_TRUE(card.showDeliverDate());
  EXPECT_FALSE(card.deliverButtonShown());
  EXPECT_TRUE(card.deliverPickerShown());
  card.confirmDelivery();
  EXPECT_FALSE(card.showDeliverDate());
  EXPECT_FALSE(card.deliverButtonShown());
  EXPECT_FALSE(card.deliverPickerShown());
  ASSERT_TRUE(toasted(state::kToastDeliveryRecorded));
  EXPECT_EQ(text("SELECT status || ' ' || delivery_date FROM commerce_orders WHERE id = 'o1'"),
            "delivered 2025-06-14");

  // The app state still says "confirmed"; the card does not offer the delivery again, and a
  // confirmation that arrives anyway records nothing.
  EXPECT_EQ(state().lastPlacedStatus.get(), OrderStatus::confirmed);
  EXPECT_FALSE(card.offersDelivery());
  const auto before = queued("o1");
  ASSERT_TRUE(idle());
  card.openDeliverDate();
  EXPECT_FALSE(card.showDeliverDate());
  std::vector<std::string> toastsSeen;
  boost::signals2::scoped_connection watch = state().toasts.observe([&](const auto& toasts) {
    for (const auto& toast : toasts) toastsSeen.push_back(toast.msg);
  });
  card.confirmDelivery();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(toastsSeen.empty()) << "no delivery was attempted";
  EXPECT_EQ(queued("o1"), before);

  // A new appearance for another order offers its delivery again; an order the store does not
  // have ends in the failure toast.
  present("missing");
  ASSERT_TRUE(card.offersDelivery());
  card.confirmDelivery();
  EXPECT_TRUE(toasted(state::kToastDeliveryFailed));
}

// A delivery that recorded nothing is offered again in the same appearance; while one runs and
// once one is recorded, it is not.
class DeliveryRetry : public OrderConfirmedModalCard {};

TEST_F(DeliveryRetry, AFailedDeliveryIsOfferedAgainAndARecordedOneNever) {
  card.setContext(&context);
  present("o2");  // not in the store yet: the delivery fails
  ASSERT_TRUE(card.offersDelivery());
  card.confirmDelivery();
  EXPECT_FALSE(card.offersDelivery()) << "not offered while the attempt runs";
  ASSERT_TRUE(toasted(state::kToastDeliveryFailed));
  ASSERT_TRUE(app.waitUntil([&] { return card.offersDelivery(); }));
  EXPECT_TRUE(card.deliverButtonShown());

  place("o2", "confirmed", "van");
  card.openDeliverDate();
  card.confirmDelivery();
  ASSERT_TRUE(toasted(state::kToastDeliveryRecorded));
  EXPECT_EQ(text("SELECT status || ' ' || delivery_date FROM commerce_orders WHERE id = 'o2'"),
            "delivered 2025-06-14");
  ASSERT_TRUE(idle());
  EXPECT_FALSE(card.offersDelivery());
  const auto before = queued("o2");
  card.confirmDelivery();
  ASSERT_TRUE(idle());
  EXPECT_EQ(queued("o2"), before);
}

TEST_F(OrderConfirmedModalCard, TheListedOrderDecidesAndIsDeliveredDirectly) {
  card.setContext(&context);
  place("o1", "confirmed", "delivery");
  present("o1");
  state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {order("o1")}; });
  ASSERT_TRUE(card.placedOrder().has_value());
  EXPECT_EQ(card.paymentOrderId(), "o1");
  ASSERT_TRUE(card.offersDelivery());
  card.pickDeliverDay("2025-06-12");
  card.confirmDelivery();
  ASSERT_TRUE(toasted(state::kToastDeliveryRecorded));
  EXPECT_EQ(text("SELECT status || ' ' || delivery_date FROM commerce_orders WHERE id = 'o1'"),
            "delivered 2025-06-12");
  // Once the session lists the delivered order, that alone keeps the row away.
  state::AppState::mutate(state().sessionOrders, [&](auto& m) { m["shop"] = {order("o1")}; });
  EXPECT_FALSE(confirmedOrderOffersDelivery(card.placedOrder(), OrderStatus::confirmed));
}

TEST_F(OrderConfirmedModalCard, ThePaymentNeedsACustomerTheRegistryKnows) {
  card.setContext(&context);
  present("o1");
  EXPECT_TRUE(card.hasShop());
  EXPECT_EQ(card.shopName(), cardText("بقالة النور"));
  // Not in the session lists: the payment is linked to the placed id.
  EXPECT_EQ(card.paymentOrderId(), "o1");
  card.openPayment();
  EXPECT_TRUE(card.paymentShown());

  present("o2", "unknown-shop", receipt({2}));
  EXPECT_FALSE(card.hasShop());
  EXPECT_FALSE(card.paymentShown());
  card.openPayment();
  EXPECT_FALSE(card.payOpen());
}

TEST_F(OrderConfirmedModalCard, PrintFollowsThePrinterAndASecondTapWhilePrintingDoesNothing) {
  SimulatedPrinterLink printer(app);
  AppContext withPrinter(app.statePtr(), printer.manager);
  card.setContext(&withPrinter);
  present("o1");
  ASSERT_TRUE(printer.reach(PrinterState::disconnected));
  EXPECT_FALSE(card.printShown());

  ASSERT_TRUE(printer.connect());
  EXPECT_TRUE(card.printShown());
  EXPECT_TRUE(card.printEnabled());
  EXPECT_EQ(card.printHint(), cardText("طباعة إيصال الطلب المؤكد على الطابعة المتصلة"));

  card.printReceipt();
  card.printReceipt();
  // The manager would have refused the second job with "الطابعة غير متصلة".
  EXPECT_TRUE(app.toastTexts().empty());
  EXPECT_EQ(printer.manager->state().get(), PrinterState::printing);
  EXPECT_TRUE(card.printShown());
  EXPECT_FALSE(card.printEnabled());
  EXPECT_EQ(card.printHint(), cardText("جارٍ الطباعة"));
  ASSERT_TRUE(printer.reach(PrinterState::ready));
  EXPECT_TRUE(card.printEnabled());
  EXPECT_EQ(printer.radio->printer().jobs().size(), 1u);
  EXPECT_TRUE(app.toastTexts().empty()) << app.toastTexts().front();
}

TEST_F(OrderConfirmedModalCard, AFailedPrintToastsThePrintersError) {
  SimulatedPrinterLink printer(app, [](const printing::ReceiptData&) { return std::nullopt; });
  AppContext withPrinter(app.statePtr(), printer.manager);
  card.setContext(&withPrinter);
  present("o1");
  ASSERT_TRUE(printer.connect());
  card.printReceipt();
  EXPECT_TRUE(toasted("تعذّر تجهيز الإيصال للطباعة"));
  EXPECT_TRUE(card.presented());
  EXPECT_TRUE(card.printEnabled());
}

// ---- The real card

// The page size pdfinfo reads from the PDF at `path` (run through runProgram, which the thread
// sanitizer can follow); empty when it cannot be read.
QString confirmedPdfPageSize(const QString& path) {
  const auto info = dz::testing::runProgram({"pdfinfo", path.toStdString()});
  if (!info) return {};
  const auto match = QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+)")
                         .match(QString::fromStdString(info->out));
  return match.hasMatch() ? match.captured(1) : QString();
}

// The item is on screen (the card's items exist only while it is presented).
bool shownOn(testing::ScreenWindow& window, const char* name) {
  QQuickItem* item = window.find(QString::fromUtf8(name), false);
  return item != nullptr && item->isVisible();
}

// Waits until the card has faded in: taps on it count from then on.
bool cardSettled(testing::ScreenWindow& window) {
  return window.waitFor([&] {
    QQuickItem* card = window.find(QStringLiteral("modalCard"), false);
    return testing::atFullOpacity(card);
  });
}

testing::ScreenOptions confirmedCardOptions(AppContext* context, std::function<void()> pump,
                                   QSize size = {1024, 768}) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/OrderConfirmedModal.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context)}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = std::move(pump);
  return options;
}

TEST_F(OrderConfirmedModalCard, OnScreenWithoutPrinterOrKnownCustomerAndClosedByTheBackdrop) {
  testing::ScreenWindow window(confirmedCardOptions(&context, [this] { app.poll(); }, {390, 844}));
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  EXPECT_FALSE(window.root()->isVisible());
  present("o1", "unknown-shop");
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedDone"); }));
  ASSERT_TRUE(cardSettled(window));
  EXPECT_TRUE(window.find("confirmedPrinterWarning")->isVisible());
  EXPECT_FALSE(window.find("confirmedPrint")->isVisible());
  EXPECT_FALSE(window.find("confirmedPayment")->isVisible());
  EXPECT_TRUE(window.find("confirmedDeliver")->isVisible());
  EXPECT_EQ(window.textOf("confirmedItemCount"), cardText("4 قطعة"));
  // The card stays inside the narrow window.
  const QRectF done = window.geometryOf("confirmedDone");
  EXPECT_GE(done.left(), 0);
  EXPECT_LE(done.right(), 390);

  // A tap on the dimmed backdrop, above the card, clears the four values in this order.
  std::vector<std::string> cleared;
  const auto record = [&](const char* name) {
    return [&cleared, name](const auto& value) {
      if (!value) cleared.push_back(name);
    };
  };
  auto& s = state();
  boost::signals2::scoped_connection c1 = s.lastConfirmedReceipt.observe(record("receipt"));
  boost::signals2::scoped_connection c2 = s.lastPlacedOrderId.observe(record("order"));
  boost::signals2::scoped_connection c3 = s.lastPlacedShopId.observe(record("shop"));
  boost::signals2::scoped_connection c4 = s.lastPlacedStatus.observe(record("status"));
  window.click(window.root(), QPointF(195, 6));
  EXPECT_EQ(cleared, (std::vector<std::string>{"receipt", "order", "shop", "status"}));
  ASSERT_TRUE(window.waitFor([&] { return !window.root()->isVisible(); }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// A real placement on the seeded fixture, with the simulated printer connected: print, both
// exports, the delivery, the payment form and "تم", as a rep goes through them.
TEST(OrderConfirmedModalScreen, PrintsExportsDeliversOnceAndClosesAfterARealPlacement) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& s = fixture->app();
  SimulatedPrinterLink printer(fixture->harness());
  AppContext context(fixture->harness().statePtr(), printer.manager);
  testing::ScreenWindow window(confirmedCardOptions(&context, [&] { fixture->pump(); }));
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  ASSERT_TRUE(printer.connect());

  s.selectCustomer("cus-0001");
  ASSERT_GT(s.cart("cus-0001"), 0);
  const auto orderId = s.placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(orderId.has_value());
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedDone"); }));
  ASSERT_TRUE(cardSettled(window));
  const auto receipt = s.lastConfirmedReceipt.get();
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(window.textOf("confirmedTitle"), cardText("تم تأكيد الطلب"));
  EXPECT_TRUE(window.textOf("confirmedMessage").contains(QString::fromStdString(receipt->shopName)));
  EXPECT_EQ(window.textOf("confirmedItemCount"),
            QString::number(receiptItemCount(*receipt)) + cardText(" قطعة"));
  EXPECT_TRUE(window.find("confirmedPrint")->isVisible());
  EXPECT_FALSE(window.find("confirmedPrinterWarning")->isVisible());
  EXPECT_TRUE(window.find("confirmedPayment")->isVisible());

  // Print: the simulated printer receives the receipt's raster.
  window.click("confirmedPrint");
  ASSERT_TRUE(window.waitFor([&] { return printer.radio->printer().jobs().size() == 1; }));
  ASSERT_TRUE(window.waitFor([&] { return printer.manager->state().get() == PrinterState::ready; }));
  const auto expected = printing::renderReceiptBitmap(printing::receiptDataFromSnapshot(*receipt),
                                                      printing::kReceiptWidthDots);
  ASSERT_TRUE(expected.has_value());
  const auto job = printer.radio->printer().jobs().front();
  EXPECT_EQ(job.status, printing::EscPosDecodeResult::Status::complete);
  EXPECT_EQ(job.bitmap.height, expected->height);
  EXPECT_TRUE(job.bitmap.data == expected->data) << "the job is the receipt's raster";

  // Both exports: each writes its PDF and offers it in the share popup.
  const auto exportWith = [&](const char* name, const std::function<void(const QString&)>& check) {
    auto* share = window.find(cardText(name))->property("model").value<ShareReceiptModel*>();
    ASSERT_NE(share, nullptr);
    window.click(cardText(name));
    ASSERT_TRUE(window.waitFor([&] { return share->sheetOpen(); })) << name;
    check(share->fileUrl().toLocalFile());
    share->closeSheet();
    EXPECT_FALSE(share->exporting());
  };
  exportWith("confirmedShareA4", [](const QString& path) {
    EXPECT_TRUE(path.endsWith("-A4.pdf")) << path.toStdString();
    EXPECT_EQ(confirmedPdfPageSize(path), cardText("595 x 842"));
  });
  exportWith("confirmedShareThermal", [](const QString& path) {
    EXPECT_TRUE(path.endsWith(".pdf") && !path.endsWith("-A4.pdf")) << path.toStdString();
    EXPECT_TRUE(confirmedPdfPageSize(path).startsWith("226.77")) << path.toStdString();
  });

  // The delivery, on the business day the picker shows.
  const QString day = window.find("confirmedDeliverDate")->property("selectedDay").toString();
  EXPECT_EQ(day.toStdString(), model::businessDayString(s.tenant->timezone, s.now()));
  window.click("confirmedDeliver");
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedDeliverConfirm"); }));
  EXPECT_TRUE(window.find("confirmedDeliverDate")->isVisible());
  window.click("confirmedDeliverConfirm");
  auto& h = fixture->harness();
  const std::string where = " FROM commerce_orders WHERE id = '" + *orderId + "'";
  ASSERT_TRUE(window.waitFor(
      [&] { return h.texts("SELECT status" + where) == std::vector<std::string>{"delivered"}; }));
  EXPECT_EQ(h.texts("SELECT delivery_date" + where), std::vector<std::string>{day.toStdString()});
  ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "confirmedDeliver"); }));
  EXPECT_FALSE(shownOn(window, "confirmedDeliverConfirm"));
  // The platform has it, delivered.
  auto* server = fixture->server();
  ASSERT_TRUE(window.waitFor(
      [&] {
        const auto row = server->data().row("commerce_orders", *orderId);
        return row && row->value("status", std::string()) == "delivered";
      }));
  ASSERT_TRUE(window.waitFor([&] { return s.queueCount.get() == 0; }));
  // A late second confirmation (the button has gone) records nothing more: no write, no upload,
  // no second toast.
  const auto uploadedOps = [&] {
    std::size_t count = 0;
    const std::string key = "\"id\":\"" + *orderId + "\"";
    for (const auto& request : server->recorder().matching("/api/commerce/mutations")) {
      for (auto at = request.body.find(key); at != std::string::npos;
           at = request.body.find(key, at + 1)) {
        ++count;
      }
    }
    return count;
  };
  const auto recordedToasts = [&] {
    return std::count_if(s.toasts->begin(), s.toasts->end(), [](const model::Toast& toast) {
      return toast.msg == state::kToastDeliveryRecorded;
    });
  };
  const auto opsBefore = uploadedOps();
  const auto toastsBefore = recordedToasts();
  auto* card = window.root()->property("model").value<OrderConfirmedModel*>();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->offersDelivery());
  card->confirmDelivery();
  window.pump();
  EXPECT_EQ(s.queueCount.get(), 0);
  EXPECT_EQ(recordedToasts(), toastsBefore);

  // The payment form opens over the card and closes back to it.
  window.click("confirmedPayment");
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedPaymentModal"); }));
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "paymentCancel"); }));
  ASSERT_TRUE(cardSettled(window));
  window.click("paymentCancel");
  ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "confirmedPaymentModal"); }));
  EXPECT_TRUE(window.find("confirmedDone")->isVisible());

  // A payment is recorded for the order's customer and linked to the order, even when another
  // customer's tab became active meanwhile.
  s.selectCustomer("cus-0002");
  window.click("confirmedPayment");
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "paymentAmount"); }));
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* card = nullptr;
    for (QQuickItem* item : window.root()->findChildren<QQuickItem*>(QStringLiteral("modalCard"))) {
      if (item->isVisible()) card = item;
    }
    return testing::atFullOpacity(card) && window.find("paymentAmount")->isVisible();
  }));
  window.typeIntoField("paymentAmount", QStringLiteral("10"));
  ASSERT_TRUE(window.find("paymentConfirm")->isEnabled());
  window.click("paymentConfirm");
  ASSERT_TRUE(window.waitFor([&] {
    return !h.texts("SELECT customer_id FROM commerce_payments WHERE order_id = '" + *orderId +
                    "'")
                .empty();
  }));
  EXPECT_EQ(h.texts("SELECT customer_id || ' ' || amount FROM commerce_payments WHERE order_id = '" +
                    *orderId + "'"),
            std::vector<std::string>{"cus-0001 10.0"});
  ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "confirmedPaymentModal"); }));

  window.click("confirmedDone");
  EXPECT_FALSE(s.lastConfirmedReceipt.get().has_value());
  EXPECT_FALSE(s.lastPlacedOrderId.get().has_value());
  ASSERT_TRUE(window.waitFor([&] { return !window.root()->isVisible(); }));
  EXPECT_EQ(uploadedOps(), opsBefore);
  EXPECT_EQ(h.texts("SELECT status" + where), std::vector<std::string>{"delivered"});
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// ---- The no-printer hint, followed

// The path a no-printer hint names: the rows after "اربط طابعة من ", one per " ← ", up to the
// end of the hint or its " لطباعة" ending.
QStringList hintedPath(const QString& hint) {
  static const QRegularExpression path(QStringLiteral("اربط طابعة من (.+?)(?: لطباعة|$)"));
  const QRegularExpressionMatch match = path.match(hint);
  if (!match.hasMatch()) return {};
  return match.captured(1).split(QStringLiteral(" ← "));
}

// The control the rep taps for `words`: the last drawn Text reading exactly `words`, shown whole
// in the window at full opacity and standing still (a cover that has risen, a menu that has
// faded in), inside a button; null while there is none.
QQuickItem* settledControlReading(testing::ScreenWindow& window, const QString& words) {
  std::vector<QQuickItem*> texts;
  std::vector<QQuickItem*> pending{window.window().contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (!item->isVisible() || item->opacity() < 1) continue;
    if (item->inherits("QQuickText") && item->property("text").toString() == words) {
      texts.push_back(item);
    }
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  const QRectF whole(QPointF(0, 0), QSizeF(window.window().size()));
  for (QQuickItem* text : texts) {
    QQuickItem* button = text->parentItem();
    while (button != nullptr && !button->inherits("QQuickAbstractButton")) {
      button = button->parentItem();
    }
    if (button == nullptr || !button->isEnabled()) continue;
    const QRectF at = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    if (!whole.contains(at)) continue;
    // Standing still: where it stood a moment ago.
    window.pump();
    QThread::msleep(60);
    window.pump();
    if (text->mapRectToScene(QRectF(0, 0, text->width(), text->height())) == at) return text;
  }
  return nullptr;
}

// The rep leaves the settings console: back from a page the phone pushed, then "إغلاق".
void closeSettings(testing::ScreenWindow& window) {
  if (shownOn(window, "settingsBack")) window.click(QStringLiteral("settingsBack"));
  ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "settingsClose"); }));
  window.click(QStringLiteral("settingsClose"));
  ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "settingsConsole"); }));
}

// The hint the order-confirmed card shows without a printer, and the one the activity feed's
// print chip speaks, each lead to where a printer is paired: the words name controls the rep can
// tap in that order from the shell's menu (the brand mark opens it), and the last opens the
// printer page, whose search pairs the printer; the card then offers to print. Wide and on the
// phone.
TEST(PrinterHintLeadsToThePrinter, TheHintsWordsTappedInOrderReachThePairingScreen) {
  for (const QSize size : {QSize(1180, 820), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    auto fixture = testing::ScreenFixture::make("seeded");
    auto& s = fixture->app();
    SimulatedPrinterLink printer(fixture->harness());
    ASSERT_TRUE(printer.reach(PrinterState::disconnected));
    AppContext context(fixture->harness().statePtr(), printer.manager);
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(&context)}};
    options.size = size;
    options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    options.pump = [&] { fixture->pump(); };
    testing::ScreenWindow window(std::move(options));
    ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();

    // The hints: the feed's spoken one (the wide hub's activity tab) and the card's, as shown.
    QStringList hints;
    s.selectCustomer("cus-0003");
    if (size.width() >= 800) {
      ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "stripCustomer"); }));
      window.click(QStringLiteral("stripCustomer"));
      // The rep taps once the hub has risen.
      ASSERT_TRUE(window.waitFor([&] {
        return shownOn(window, "hubTab_activity") &&
               window.geometryOf(QStringLiteral("customerHub")) ==
                   QRectF(QPointF(0, 0), QSizeF(size));
      }));
      window.click(QStringLiteral("hubTab_activity"));
      ActivityFeedModel* feed = nullptr;
      ASSERT_TRUE(window.waitFor(
          [&] { return (feed = window.root()->findChild<ActivityFeedModel*>()) != nullptr; }));
      EXPECT_FALSE(feed->printReady());
      hints << feed->printHint();
      window.root()->findChild<MainShellModel*>()->setCustomerHubOpen(false);
      ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "customerHub"); }));
    }
    s.selectCustomer("cus-0001");
    ASSERT_GT(s.cart("cus-0001"), 0);
    ASSERT_TRUE(s.placeOrderFromCart(OrderStatus::confirmed).has_value());
    ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedDone"); }));
    ASSERT_TRUE(cardSettled(window));
    EXPECT_TRUE(window.find(QStringLiteral("confirmedPrinterWarning"))->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("confirmedPrint"))->isVisible());
    hints << window.textOf(QStringLiteral("confirmedPrinterWarningText"));
    window.click(QStringLiteral("confirmedDone"));
    ASSERT_TRUE(window.waitFor([&] { return !shownOn(window, "confirmedDone"); }));

    for (const QString& hint : hints) {
      SCOPED_TRACE(hint.toStdString());
      const QStringList path = hintedPath(hint);
      ASSERT_EQ(path.size(), 2);
      window.click(QStringLiteral("menuButton"));
      for (const QString& words : path) {
        QQuickItem* control = nullptr;
        ASSERT_TRUE(window.waitFor(
            [&] { return (control = settledControlReading(window, words)) != nullptr; }))
            << "no control reads \"" << words.toStdString() << "\"";
        window.click(control);
      }
      ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "printerSearch"); }));
      EXPECT_TRUE(shownOn(window, "printerSettingsView"));
      ASSERT_NO_FATAL_FAILURE(closeSettings(window));
    }

    // Paired on that page, the next order's card offers to print.
    window.click(QStringLiteral("menuButton"));
    for (const QString& words : hintedPath(hints.back())) {
      QQuickItem* control = nullptr;
      ASSERT_TRUE(window.waitFor(
          [&] { return (control = settledControlReading(window, words)) != nullptr; }));
      window.click(control);
    }
    ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "printerSearch"); }));
    window.click(QStringLiteral("printerSearch"));
    ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "printerRow_0"); }));
    window.click(QStringLiteral("printerRow_0"));
    ASSERT_TRUE(printer.reach(PrinterState::ready));
    ASSERT_NO_FATAL_FAILURE(closeSettings(window));
    s.selectCustomer("cus-0002");
    ASSERT_GT(s.cart("cus-0002"), 0);
    ASSERT_TRUE(s.placeOrderFromCart(OrderStatus::confirmed).has_value());
    ASSERT_TRUE(window.waitFor([&] { return shownOn(window, "confirmedPrint"); }));
    EXPECT_FALSE(window.find(QStringLiteral("confirmedPrinterWarning"))->isVisible());
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
