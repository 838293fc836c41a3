// The named screens of the customers family.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <map>
#include <vector>

#include "model/day_text.h"
#include "model/registries.h"
#include "platform/qt/qt_image_codec.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_editor_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

// File names go in through QLatin1String, so they must be plain Latin-1. "PaymentModal.qml" gives
// qrc:/qt/qml/Dz/Customers/PaymentModal.qml.
QUrl customersQml(const char* file) {
  return QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/%1").arg(QLatin1String(file)));
}

void prepareCustomers(QQmlEngine& engine) { ui::prepareCustomersEngine(engine); }

// Lets a modal that was opened after its creation finish its fade-in, so the frame shows it in
// full: nothing in `screen`'s window moves.
void finishPresentation(ui::testing::ScreenFixture& fixture, QObject* screen) {
  // A root that is not a QQuickItem, or an item in no window yet, has nothing to wait for, so the
  // call does nothing.
  auto* item = qobject_cast<QQuickItem*>(screen);
  if (item == nullptr || item->window() == nullptr) return;
  settleWindow(fixture, *item->window(), "the opened presentation faded in");
}

// The shop the payment and hub screens show: it has a confirmed order and owes money.
constexpr const char* kShopInDebt = "cus-0003";

// The most common area among the shops: a search that keeps a good part of the list.
QString commonArea() {
  // The map walks the areas in byte order, so the same catalog gives the same answer on every run,
  // also when two areas tie.
  std::map<std::string, int> counts;
  for (const auto& shop : model::catalogShops()) ++counts[shop.area];
  std::string best;
  int most = 0;
  for (const auto& [area, count] : counts) {
    // Shops without an area are counted under the empty string, which must not win: it would be no
    // search at all. The strict comparison leaves a tie with the earlier area: of A with 3 shops
    // and B with 3, A stays. With no named area the result is empty.
    if (!area.empty() && count > most) {
      best = area;
      most = count;
    }
  }
  return QString::fromStdString(best);
}

// Opens the payment modal of the shop in debt; the modal's model once it exists.
ui::PaymentModalModel* openPayment(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto& app = fixture.app();
  // Selecting comes first, because activeShop() answers for the selected customer.
  app.selectCustomer(kShopInDebt);
  const auto shop = app.activeShop();
  screen->setProperty("shopName", QString::fromStdString(shop ? shop->name : std::string()));
  screen->setProperty("balance", app.balance(kShopInDebt).value_or(0));
  // Presented last, so that the modal opens with its name and balance already set.
  screen->setProperty("isPresented", true);
  // Searches the whole object tree under the screen and gives null when there is no such model, so
  // callers test the result before using it.
  return screen->findChild<ui::PaymentModalModel*>();
}

// A light blue cheque-sized picture with darker stripes, drawn in memory.
std::shared_ptr<const platform::Image> samplePhoto() {
  constexpr int kWidth = 640;
  constexpr int kHeight = 280;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // A stripe is three rows high and starts every 40 rows (0 to 2, 40 to 42, up to 240 to 242),
      // seven in all. It runs from x = 41 to 599, which leaves a plain margin on both sides.
      const bool line = (y % 40) < 3 && x > 40 && x < kWidth - 40;
      // Row by row, without padding: the pixel at x = 5, y = 2 is number 2 * 640 + 5 = 1285. Both
      // colours have a full alpha byte, so the picture is opaque.
      pixels[static_cast<std::size_t>(y * kWidth + x)] = line ? 0xFF7F95B8u : 0xFFDCE8F6u;
    }
  }
  return platform::QtImageCodec::fromArgb(kWidth, kHeight, pixels.data());
}

// Sixty entries for the shop in debt: the seeded ones and made-up orders and payments on the
// days before, with the newest order expanded.
void arrangeFeed(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto& app = fixture.app();
  app.selectCustomer(kShopInDebt);
  // Both lists are local copies, filled up and sorted here and stored back only once they are
  // complete. They are read after the selection, since they belong to the active shop.
  auto orders = app.activeShopOrders();
  auto payments = app.activeShopPayments();
  const auto& products = model::catalogProducts();
  const auto now = app.now();
  // Each pass adds exactly one order or one payment, so the loop ends at 60 entries together. A
  // seed that already holds 60 or more gets none.
  for (int i = 0; orders.size() + payments.size() < 60; ++i) {
    // Entry i falls 3 + i days before the app's current time, so no two made-up entries aim at the
    // same day: i = 0 is three days back, i = 10 thirteen.
    const auto day = model::dayString(now - std::chrono::hours(24 * (3 + i)));
    // Every third entry is a payment: i = 2 gives PAY-2402 over 200 by cash, i = 5 gives PAY-2405
    // over 275 by transfer.
    if (i % 3 == 2) {
      model::Payment payment;
      payment.id = "screen-pay-" + std::to_string(i);
      payment.number = "PAY-" + std::to_string(2400 + i);
      payment.date = day;
      payment.amount = 150 + 25 * i;
      payment.method = i % 2 ? "تحويل" : "نقدًا";
      payments.push_back(std::move(payment));
      continue;
    }
    model::Order order;
    order.id = "screen-order-" + std::to_string(i);
    order.number = "SO-" + std::to_string(5100 + i);
    order.date = day;
    order.status = i % 5 == 0 ? model::OrderStatus::delivered : model::OrderStatus::confirmed;
    order.fulfillmentMode = i % 4 == 0 ? model::FulfillmentMode::delivery
                                       : model::FulfillmentMode::van;
    // One to five lines an order. For i = 4 there are five, from product index 28 on (wrapped at
    // the catalog's end), with the quantities 5, 6, 1, 2, 3. The test for an empty catalog also
    // keeps the modulo below from dividing by zero.
    for (int line = 0; line < 1 + i % 5 && !products.empty(); ++line) {
      const auto& product = products[static_cast<std::size_t>((i * 7 + line) % products.size())];
      order.items.push_back({product.productId, 1 + (i + line) % 6, std::nullopt, ""});
    }
    orders.push_back(std::move(order));
  }
  // The seed's orders of one day come from the database in the order of their random ids: by
  // their numbers, the feed (which keeps a day's items as it finds them) lists them alike in
  // every drawing.
  std::sort(orders.begin(), orders.end(),
            [](const model::Order& a, const model::Order& b) { return a.number < b.number; });
  // The opened order shows its note under the lines.
  for (auto& order : orders) {
    // Every order without a note gets one, because which order is opened is only known later, from
    // the feed's own order.
    if (order.note.empty()) order.note = "التسليم من الباب الخلفي";
  }
  // Replaces the shop's whole list in the session state, seeded entries included; this works
  // because the copies started from those entries.
  state::AppState::mutate(app.sessionOrders, [&](auto& map) { map[kShopInDebt] = orders; });
  state::AppState::mutate(app.sessionPayments, [&](auto& map) { map[kShopInDebt] = payments; });
  screen->setProperty("shopId", QString::fromLatin1(kShopInDebt));
  // Runs the pending events before the feed is read, so that changes queued by the new state and
  // shop id have been delivered.
  QCoreApplication::processEvents();
  if (auto* feed = screen->findChild<ui::ActivityFeedModel*>()) {
    for (const auto& item : feed->feed()) {
      if (item.isOrder()) {
        feed->toggle(QString::fromStdString(item.rawId()));
        // Only the first order is opened. Leaving at once also means the loop does not go on over
        // a feed that toggle() may have changed.
        break;
      }
    }
  }
  finishPresentation(fixture, screen);
}

// Asks to cancel the feed's first confirmed order, or to delete its first payment.
void requestOnFirst(ui::testing::ScreenFixture& fixture, QObject* screen, bool order) {
  // Reads the feed as it stands, so arrangeFeed has to run first. When no entry fits, nothing is
  // asked and the screen is drawn without a dialog.
  auto* feed = screen->findChild<ui::ActivityFeedModel*>();
  if (feed == nullptr) return;
  for (const auto& item : feed->feed()) {
    if (item.isOrder() != order) continue;
    const QString id = QString::fromStdString(item.rawId());
    if (order) {
      // std::get throws on the wrong alternative; the isOrder() test above has already let only
      // orders through to here. Orders in another state, such as delivered, are passed over.
      if (std::get<model::Order>(item.value).status != model::OrderStatus::confirmed) continue;
      feed->requestCancel(id);
    } else {
      feed->requestDeletePayment(id);
    }
    break;
  }
  finishPresentation(fixture, screen);
}

// Forty shops in the customer mirror.
void arrangeConsole(ui::testing::ScreenFixture& fixture, QObject*) {
  auto& app = fixture.app();
  auto customers = app.syncedCustomers.get();
  // The last area is empty on purpose, so that some rows show a customer without one.
  const char* areas[] = {"رام الله", "البيرة", "نابلس", "الخليل", "بيت لحم", ""};
  // Numbering goes on from the seeded rows: with 8 of them, the first made-up row is
  // screen-customer-8, named with the number 9.
  for (int i = static_cast<int>(customers.size()); i < 40; ++i) {
    store::SyncedCustomer row;
    row.id = "screen-customer-" + std::to_string(i);
    row.name = "ميني ماركت " + std::to_string(i + 1);
    row.area = areas[i % 6];
    // Every third customer has no phone. The others get ten digits: i = 31 gives 1000000 + 1147,
    // so 0591001147.
    row.phone = i % 3 ? "059" + std::to_string(1000000 + i * 37) : "";
    customers.push_back(std::move(row));
  }
  customers.resize(40);  // the seed may hold more
  app.syncedCustomers.set(customers);
}

}  // namespace

// Each entry gives a name, the QML file, the engine's preparation, the default fixture and, last,
// the step that brings the created screen into its situation. Several entries share one QML file
// and differ only in that step.
void appendCustomersScreens(QList<ScreenEntry>& entries) {
  entries.append({QStringLiteral("ClientPicker"), customersQml("ClientPicker.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    // The two options are set before the picker is presented, and the search is
                    // typed only once it is open.
                    screen->setProperty("showsCreateNew", true);
                    screen->setProperty("showsManage", true);
                    screen->setProperty("isPresented", true);
                    if (auto* picker = screen->findChild<ui::ClientPickerModel*>()) {
                      picker->setQuery(commonArea());
                    }
                    finishPresentation(fixture, screen);
                  }});
  entries.append({QStringLiteral("PaymentModal"), customersQml("PaymentModal.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    if (auto* payment = openPayment(fixture, screen)) payment->pickChip(0);
                    finishPresentation(fixture, screen);
                  }});
  entries.append({QStringLiteral("PaymentModalCheque"), customersQml("PaymentModal.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    if (auto* payment = openPayment(fixture, screen)) {
                      payment->editAmount(QStringLiteral("500"));
                      payment->selectMethod(QStringLiteral("شيك"));
                      payment->setChequeImage(samplePhoto());
                      payment->setNote(QStringLiteral("شيك رقم 10234"));
                    }
                    finishPresentation(fixture, screen);
                  }});
  entries.append({QStringLiteral("CustomerHub"), customersQml("CustomerHub.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) {
                    // The selection is all the hub needs; nothing opens over it, so there is no
                    // fade to wait for.
                    fixture.app().selectCustomer(kShopInDebt);
                  }});
  // The hub asking for the country code of a local number before the messaging link opens.
  entries.append({QStringLiteral("CustomerHubCountryCode"), customersQml("CustomerHub.qml"),
                  prepareCustomers, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    fixture.app().selectCustomer(kShopInDebt);
                    // Lets the hub take in the selected shop before its country code picker is
                    // opened.
                    QCoreApplication::processEvents();
                    if (auto* hub = screen->findChild<ui::CustomerHubModel*>()) {
                      hub->setWaPickerOpen(true);
                    }
                    finishPresentation(fixture, screen);
                  }});
  entries.append({QStringLiteral("ActivityFeed"), customersQml("ActivityFeed.qml"), prepareCustomers,
                  QStringLiteral("seeded"), arrangeFeed});
  // The feed's confirmations: cancelling a confirmed order, deleting a payment.
  entries.append({QStringLiteral("ActivityFeedCancelOrderDialog"), customersQml("ActivityFeed.qml"),
                  prepareCustomers, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    // The confirmation needs a filled feed to pick its order from, so the
                    // arrangement of the plain feed comes first.
                    arrangeFeed(fixture, screen);
                    requestOnFirst(fixture, screen, true);
                  }});
  entries.append({QStringLiteral("ActivityFeedDeletePaymentDialog"),
                  customersQml("ActivityFeed.qml"), prepareCustomers, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    arrangeFeed(fixture, screen);
                    requestOnFirst(fixture, screen, false);
                  }});
  entries.append({QStringLiteral("CustomersConsole"), customersQml("CustomersConsole.qml"),
                  prepareCustomers, QStringLiteral("seeded"), arrangeConsole});
  entries.append({QStringLiteral("CustomerEditorNew"), customersQml("CustomerEditor.qml"),
                  prepareCustomers, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture&, QObject* screen) {
                    screen->setProperty("isNew", true);
                    screen->setProperty("showsCancelButton", true);
                  }});
  entries.append({QStringLiteral("CustomerEditor"), customersQml("CustomerEditor.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    const auto& customers = fixture.app().syncedCustomers.get();
                    // With an empty customer mirror the id stays unset, as front() on an empty
                    // list is undefined.
                    if (!customers.empty()) {
                      screen->setProperty("customerId",
                                          QString::fromStdString(customers.front().id));
                    }
                  }});
  // The same asking whether to delete the customer.
  entries.append({QStringLiteral("CustomerEditorDeleteDialog"), customersQml("CustomerEditor.qml"),
                  prepareCustomers, QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    const auto& customers = fixture.app().syncedCustomers.get();
                    if (!customers.empty()) {
                      screen->setProperty("customerId",
                                          QString::fromStdString(customers.front().id));
                    }
                    // The new customer id is worked through before the deletion is asked for, so
                    // that the question concerns that customer.
                    QCoreApplication::processEvents();
                    if (auto* editor = screen->findChild<ui::CustomerEditorModel*>()) {
                      editor->requestDelete();
                    }
                    finishPresentation(fixture, screen);
                  }});
}

}  // namespace dz::screens
