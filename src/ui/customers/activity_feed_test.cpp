// The activity feed: the merge order, the counts and texts, paging, the one expanded entry, the
// order actions by status and mode, the payment entry's texts, cancel and delete through a real
// app state over the seeded store (stock back, the ledger's balance changed), and the feed
// driven offscreen in the customer hub.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <source_location>
#include <string>
#include <utility>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/customers/activity_feed.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/order_receipt_source.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/order/edit_order_screen_model.h"
#include "store/edit_cart.h"

namespace dz::ui {
namespace {

using model::FulfillmentMode;
using namespace std::chrono_literals;
using model::OrderStatus;
using testing::CustomersFixture;
using testing::makeOrder;
using testing::makePayment;
using testing::makeShop;

// Flattens a feed to its ids in order, so a whole merge is compared as one vector. The ids carry
// the kind as a prefix ("order-", "pay-"), which keeps an order and a payment apart even when
// their raw ids match.
std::vector<std::string> feedIds(const std::vector<FeedItem>& feed) {
  std::vector<std::string> ids;
  for (const auto& item : feed) ids.push_back(item.feedId());
  return ids;
}

// The inputs are deliberately not sorted by date: o1 of 03-07 stands before o2 of 03-09, and p1
// before the newer p2. The expected result therefore needs a real sort by day, with list order
// deciding only inside a day (o1 before o3, p1 before p3).
TEST(ActivityFeed, NewestDayFirstPaymentsAboveOrdersOfTheirDayListsKeepTheirOrder) {
  // Read from the clock so that o5 is dated the current day and the entry without a date has
  // something of today to be placed above. The other dates are fixed in the past.
  const auto today = model::todayDayString();
  const std::vector<model::Order> orders{
      makeOrder("o1", "2025-03-07", OrderStatus::confirmed, 10),
      makeOrder("o2", "2025-03-09", OrderStatus::pending, 10),
      makeOrder("o3", "2025-03-07", OrderStatus::cancelled, 10),
      makeOrder("o4", "", OrderStatus::delivered, 10),
      makeOrder("o5", today, OrderStatus::confirmed, 10)};
  // p1 and p3 share a day with p2 between them, so they must come out adjacent and still in this
  // order.
  const std::vector<model::Payment> payments{makePayment("p1", "2025-03-07", 5),
                                             makePayment("p2", "2025-03-08", 5),
                                             makePayment("p3", "2025-03-07", 5)};
  // The unreadable date counts as now, above today; on 03-07 the payments come first, each kind
  // in its list's order.
  EXPECT_EQ(feedIds(buildFeed(orders, payments)),
            (std::vector<std::string>{"order-o4", "order-o5", "order-o2", "pay-p2", "pay-p1",
                                      "pay-p3", "order-o1", "order-o3"}));
  EXPECT_TRUE(buildFeed({}, {}).empty());
}

TEST(ActivityFeed, CountsAndDialogTexts) {
  EXPECT_EQ(feedCountsText(0, 0, 2), "0 طلب · 0 دفعة");
  // Counts are grouped by thousands: 1200 is written as 1,200.
  EXPECT_EQ(feedCountsText(1200, 3, 2), "1,200 طلب · 3 دفعة");
  // Without a number the message speaks of "this order"; with one, as in the next check, the
  // number takes that place.
  EXPECT_EQ(cancelOrderMessage(""), "سيُلغى هذا الطلب ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.");
  EXPECT_EQ(cancelOrderMessage("SO-12"),
            "سيُلغى الطلب SO-12 ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.");
  model::TenantSettings tenant;
  tenant.currency = "₪";
  tenant.currencyDecimals = 2;
  EXPECT_EQ(deletePaymentMessage(tenant, 1250.5),
            "ستُحذف دفعة \u20661,250.5 \u2068₪\u2069\u2069 وسيُعاد احتسابها في رصيد الحساب. لا يمكن التراجع.");
}

// Drives the model over orders and payments set by hand, without the seeded store. Each test fills
// the lists first and calls attach() afterwards, so the first rows it reads are already built from
// its own data.
class ActivityFeedState : public ::testing::Test, public CustomersFixture {
 protected:
  ActivityFeedState() {
    setShops({makeShop("shop", "بقالة النور")});
    // The entries come from the app state's active tab while the model's shop id names the
    // customer the hub shows, so both are pointed at the same shop here.
    state().selectCustomer("shop");
    model.setShopId(QStringLiteral("shop"));
  }
  // Giving the model its context connects it to the app state. The model redraws at most once per
  // event-loop turn, so settle() has to follow before rows are read; the same holds after a later
  // setOrders.
  void attach() {
    model.setContext(&context);
    settle();
  }
  // at() throws for an index past the last row, so a missing row fails the test instead of reading
  // foreign memory. The reference points into the list's own rows: a test that looks at a row for
  // longer copies it.
  const QVariantMap& row(int i) { return model.entryList().rows().at(static_cast<size_t>(i)); }

  // A member of the derived class, so it is destroyed before the CustomersFixture base whose
  // context it is attached to.
  ActivityFeedModel model;
};

// One order and one payment on each of 50 days make 100 entries, so the first page of 30 covers
// days 0 to 14. The row count then goes 30, 60, 90, 100.
TEST_F(ActivityFeedState, PagesOfThirtyShowMoreAddsRowsAndCountsCoverEverything) {
  std::vector<model::Order> orders;
  std::vector<model::Payment> payments;
  for (int i = 0; i < 50; ++i) {
    orders.push_back(makeOrder("o" + std::to_string(i), daysAgo(i), OrderStatus::confirmed, 10));
    payments.push_back(makePayment("p" + std::to_string(i), daysAgo(i), 1));
  }
  setOrders("shop", orders);
  setPayments("shop", payments);
  attach();
  // The counts speak of all 50 and 50 although only 30 rows are on screen at this point.
  EXPECT_EQ(model.countsText().toStdString(), "50 طلب · 50 دفعة");
  EXPECT_EQ(model.totalCount(), 100);
  EXPECT_EQ(model.entryList().rowCount(), 30);
  EXPECT_TRUE(model.hasMore());
  // The spies are created after attach(), so they see only what showMore does. A page must arrive
  // as one insertion; a model reset would make a view drop and recreate the delegates it already
  // shows.
  QSignalSpy inserted(&model.entryList(), &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model.entryList(), &QAbstractItemModel::modelReset);
  model.showMore();
  EXPECT_EQ(model.entryList().rowCount(), 60);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(reset.count(), 0);
  // Two more pages would reach 120, but the feed ends at 100: the first of these calls adds 30
  // rows and the second only the 10 that remain.
  model.showMore();
  model.showMore();
  EXPECT_EQ(model.entryList().rowCount(), 100);
  EXPECT_FALSE(model.hasMore());
  // Asking for more at the end of the feed is allowed and changes nothing.
  model.showMore();
  EXPECT_EQ(model.entryList().rowCount(), 100);
  // Same-day payment first.
  EXPECT_EQ(row(0).value("feedId").toString().toStdString(), "pay-p0");
  EXPECT_EQ(row(1).value("feedId").toString().toStdString(), "order-o0");
}

// The feed is p1, o1, o2 from the top, since a payment stands above the orders of its day. That is
// why p1 is row 0 and the orders are rows 1 and 2 below.
TEST_F(ActivityFeedState, OneEntryOpenAtATimeOrderOrPayment) {
  setOrders("shop", {makeOrder("o1", daysAgo(1), OrderStatus::confirmed, 10),
                     makeOrder("o2", daysAgo(2), OrderStatus::confirmed, 10)});
  setPayments("shop", {makePayment("p1", daysAgo(1), 5)});
  attach();
  // Collects every row flagged as expanded instead of stopping at the first, so two entries open
  // at once would show up as two ids.
  auto expanded = [&] {
    std::vector<std::string> open;
    for (const auto& r : model.entryList().rows()) {
      if (r.value("expanded").toBool()) open.push_back(r.value("rawId").toString().toStdString());
    }
    return open;
  };
  EXPECT_TRUE(expanded().empty());
  // The rows are read right after each toggle with no settle() between, so toggle has to rebuild
  // them itself and not wait for the next event-loop turn.
  model.toggle("o1");
  EXPECT_EQ(expanded(), std::vector<std::string>{"o1"});
  EXPECT_TRUE(row(1).contains("lines"));  // only the expanded order lays out its lines
  EXPECT_FALSE(row(2).contains("lines"));
  // Orders and payments share the single openId, so opening a payment collapses the order without
  // a second tap.
  model.toggle("p1");
  EXPECT_EQ(expanded(), std::vector<std::string>{"p1"});
  EXPECT_EQ(row(0).value("accessibleHint").toString().toStdString(), "إخفاء إجراءات الدفعة");
  // Edit and delete leave the entry open.
  model.editPayment("p1");
  EXPECT_EQ(model.editingPaymentId().toStdString(), "p1");
  model.paymentEditorClosed();
  model.requestDeletePayment("p1");
  model.dismissDeletePayment();
  EXPECT_EQ(expanded(), std::vector<std::string>{"p1"});
  model.toggle("p1");
  EXPECT_TRUE(expanded().empty());
  EXPECT_EQ(row(0).value("accessibleHint").toString().toStdString(),
            "عرض إجراءات تعديل وحذف الدفعة");
  // An entry that leaves the feed leaves openId pointing at nothing.
  model.toggle("o2");
  // Drops o2 while it is the expanded entry. Only the refresh that runs during settle() takes the
  // row away.
  setOrders("shop", {makeOrder("o1", daysAgo(1), OrderStatus::confirmed, 10)});
  settle();
  EXPECT_EQ(model.openId().toStdString(), "o2");
  EXPECT_TRUE(expanded().empty());
}

// The mode makes a difference only for a pending order, where the third flag is false for van and
// true for delivery. The other three statuses offer the same actions in both modes, and a
// cancelled order offers none.
TEST(ActivityOrderEntry, ActionsByStatusAndMode) {
  struct Case {
    OrderStatus status;
    FulfillmentMode mode;
    OrderActions actions;
  };
  const Case cases[] = {
      {OrderStatus::delivered, FulfillmentMode::van, {false, false, false, true}},
      {OrderStatus::delivered, FulfillmentMode::delivery, {false, false, false, true}},
      {OrderStatus::confirmed, FulfillmentMode::van, {true, false, true, true}},
      {OrderStatus::confirmed, FulfillmentMode::delivery, {true, false, true, true}},
      {OrderStatus::pending, FulfillmentMode::van, {true, true, false, true}},
      {OrderStatus::pending, FulfillmentMode::delivery, {true, true, true, true}},
      {OrderStatus::cancelled, FulfillmentMode::van, {false, false, false, false}},
      {OrderStatus::cancelled, FulfillmentMode::delivery, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    // The streamed status and mode name the failing row of the table, which the loop would
    // otherwise hide.
    EXPECT_EQ(orderActions(c.status, c.mode), c.actions)
        << model::toString(c.status) << " " << model::toString(c.mode);
  }
}

TEST(ActivityOrderEntry, NamesSummaryTakesTwoWordsOfThreeNames) {
  EXPECT_EQ(namesSummary({}), "");
  EXPECT_EQ(namesSummary({"حليب"}), "حليب");
  // The double space inside the first name counts as one separator and its third word is dropped.
  // Exactly three names fill the limit, so no ellipsis follows.
  EXPECT_EQ(namesSummary({"حليب  طازج كامل", "خبز عربي", "جبنة"}), "حليب طازج، خبز عربي، جبنة");
  // Five names: the first three are kept, the first of them cut to two words, and the ellipsis
  // stands for the other two.
  EXPECT_EQ(namesSummary({"أ ب ج", "د", "هـ", "و", "ز"}), "أ ب، د، هـ…");
}

// Two linked orders are checked together because the marks depend on the pair: the newer one is
// marked as a correction, and the older one as replaced only because the newer names it.
TEST_F(ActivityFeedState, OrderRowMarksTotalsAndTexts) {
  // The catalog is set through a free function and not through the fixture, so the test empties it
  // again at its end; otherwise later tests in the process would still find this product. Only
  // "milk" is listed, which makes "gone" an unknown product.
  model::setCatalogProducts({model::Product{.name = "حليب طازج كامل", .price = 4,
                                            .productId = "milk"}});
  auto replaced = makeOrder("old", daysAgo(3), OrderStatus::cancelled, 20);
  replaced.number = "SO-7";
  auto correction = makeOrder("new", daysAgo(2), OrderStatus::pending, 0, 50);
  // This link alone gives the two marks: "تصحيح" on this order and "استُبدل" on the one it points
  // to.
  correction.supersedesOrderId = "old";
  correction.pending = true;
  correction.paid = true;
  correction.fulfillmentMode = FulfillmentMode::delivery;
  // The first item has no price of its own and takes the catalog's 4, so 3 pieces make 12. The
  // second carries its own price of 5, so 2 pieces make 10 although the catalog does not know the
  // product. Both count towards the 5 pieces, but only the known product is named beside them.
  correction.items = {model::OrderItem{"milk", 3, std::nullopt, "بارد"},
                      model::OrderItem{"gone", 2, 5.0, ""}};
  correction.note = " ملاحظة ";
  setOrders("shop", {correction, replaced});
  attach();
  model.toggle("new");
  // A copy, so it stays as it was read whatever happens to the list. Row 0 is "new", two days old
  // against the three of "old".
  const auto order = row(0);
  EXPECT_EQ(order.value("number").toString().toStdString(), "—");
  EXPECT_EQ(order.value("statusText").toString().toStdString(), "مسودة");
  QStringList marks;
  for (const auto& mark : order.value("marks").toList()) marks << mark.toMap().value("text").toString();
  EXPECT_EQ(marks.join('|').toStdString(), "توصيل|مدفوع|بانتظار المزامنة|تصحيح");
  // 3 × 4 + 2 × 5 = 22; the discount of 50 takes the total to 0.
  EXPECT_EQ(order.value("piecesLine").toString().toStdString(), "5 قطعة · حليب طازج");
  EXPECT_EQ(order.value("total").toString().toStdString(), "0");
  const auto lines = order.value("lines").toList();
  ASSERT_EQ(lines.size(), 1);  // the unknown product has no line
  EXPECT_EQ(lines[0].toMap().value("qtyPrice").toString().toStdString(), "3 × 4");
  EXPECT_EQ(lines[0].toMap().value("amount").toString().toStdString(), "12");
  QStringList totals;
  for (const auto& t : order.value("totals").toList()) {
    const auto m = t.toMap();
    totals << m.value("label").toString() + "=" + m.value("minus").toString() +
                  m.value("amount").toString();
  }
  // The subtotal includes the 10 of the unknown product, so it is larger than the 12 of the one
  // line shown. The discount is written in full as 50 even though only 22 of it can take effect
  // before the total stops at 0.
  EXPECT_EQ(totals.join('|').toStdString(), "المجموع الفرعي=22|خصم الطلب=−50|الإجمالي=0");
  // The note is passed on as entered, with its outer spaces kept.
  EXPECT_EQ(order.value("note").toString().toStdString(), " ملاحظة ");
  EXPECT_EQ(order.value("toggleLabel").toString().toStdString(), "إخفاء تفاصيل الطلب");
  QStringList oldMarks;
  for (const auto& mark : row(1).value("marks").toList()) oldMarks << mark.toMap().value("text").toString();
  EXPECT_EQ(oldMarks.join('|').toStdString(), "من السيارة|استُبدل");
  EXPECT_EQ(row(1).value("statusText").toString().toStdString(), "ملغى");
  EXPECT_EQ(row(1).value("toggleLabel").toString().toStdString(), "عرض تفاصيل الطلب");
  EXPECT_FALSE(row(1).value("canCancel").toBool());
  model::setCatalogProducts({});
}

// The point is that the dialog and the expanded entry do not wait for the store: both change at
// once in confirmCancel, and what the store makes of the request is a separate matter.
TEST_F(ActivityFeedState, CancelDialogClosesWhateverTheStoreAndCollapsesOnlyItsOwnEntry) {
  auto numbered = makeOrder("o1", daysAgo(1), OrderStatus::confirmed, 10);
  numbered.number = "SO-1";
  setOrders("shop", {numbered, makeOrder("o2", daysAgo(2), OrderStatus::confirmed, 10)});
  setPayments("shop", {makePayment("p1", daysAgo(1), 1250.5)});
  attach();
  model.toggle("o1");
  // o1 is the expanded entry while o2 is the one asked about, so the dialog's target and openId
  // are shown to be independent. o2 has no number and gets the general wording.
  model.requestCancel("o2");
  EXPECT_TRUE(model.cancelOpen());
  EXPECT_EQ(model.cancelMessage().toStdString(),
            "سيُلغى هذا الطلب ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.");
  model.dismissCancel();
  EXPECT_FALSE(model.cancelOpen());
  // The store is not ready: nothing is written and no toast shows, yet the dialog closes and the
  // expanded entry collapses when it is the one cancelled.
  state().isStoreReady.set(false);
  // Confirming the cancellation of o2 must leave o1 expanded; only the second round, aimed at o1
  // itself, clears openId.
  model.requestCancel("o2");
  model.confirmCancel();
  EXPECT_EQ(model.openId().toStdString(), "o1");
  model.requestCancel("o1");
  EXPECT_EQ(model.cancelMessage().toStdString(),
            "سيُلغى الطلب SO-1 ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.");
  model.confirmCancel();
  EXPECT_FALSE(model.cancelOpen());
  EXPECT_TRUE(model.openId().isEmpty());
  settle();
  EXPECT_TRUE(state().toasts.get().empty());
  // A cancelled order cannot be asked to cancel again.
  setOrders("shop", {makeOrder("o3", daysAgo(1), OrderStatus::cancelled, 10)});
  // Without this the feed would still hold o1 and o2, and the request below would be tried on an
  // id the feed has not taken in yet.
  settle();
  model.requestCancel("o3");
  EXPECT_FALSE(model.cancelOpen());
  // Only the orders were replaced above, so p1 is still in the feed and can be asked about.
  model.requestDeletePayment("p1");
  EXPECT_EQ(model.deleteMessage().toStdString(),
            "ستُحذف دفعة \u20661,250.5 \u2068₪\u2069\u2069 وسيُعاد احتسابها في رصيد الحساب. لا يمكن التراجع.");
}

// The spoken label uses the same isolated amount text as the dialogs, and a payment waiting to be
// synchronised gets one more phrase at the end.
TEST(ActivityPaymentEntry, SummaryTextsAndSpokenLabel) {
  model::TenantSettings tenant;
  tenant.currency = "₪";
  tenant.currencyDecimals = 2;
  auto payment = makePayment("p", "2025-03-07", 1250.5, "شيك");
  EXPECT_EQ(paymentAccessibleLabel(tenant, payment), "دفعة شيك، \u20661,250.5 \u2068₪\u2069\u2069");
  payment.pending = true;
  EXPECT_EQ(paymentAccessibleLabel(tenant, payment), "دفعة شيك، \u20661,250.5 \u2068₪\u2069\u2069، بانتظار المزامنة");
}

// The day is written without a leading zero ("7") while the month keeps its own ("03"). An amount
// of zero is still written out, and a missing number becomes a dash.
TEST_F(ActivityFeedState, PaymentRowShowsDayMonthNumberAndAmount) {
  auto payment = makePayment("p1", "2025-03-07", 0, "تحويل");
  payment.pending = true;
  auto numbered = makePayment("p2", "2025-03-06", 1250.5);
  numbered.number = "PAY-9";
  setPayments("shop", {payment, numbered});
  attach();
  const auto first = row(0);
  EXPECT_EQ(first.value("day").toString().toStdString(), "7");
  EXPECT_EQ(first.value("month").toString().toStdString(), "03");
  EXPECT_EQ(first.value("title").toString().toStdString(), "دفعة تحويل");
  EXPECT_EQ(first.value("number").toString().toStdString(), "—");
  EXPECT_EQ(first.value("amount").toString().toStdString(), "\u20660 \u2068₪\u2069\u2069");
  EXPECT_TRUE(first.value("pending").toBool());
  EXPECT_EQ(row(1).value("number").toString().toStdString(), "PAY-9");
  EXPECT_EQ(row(1).value("amount").toString().toStdString(), "\u20661,250.5 \u2068₪\u2069\u2069");
}

// ---- Through the seeded store

class SeededFeed : public ::testing::Test {
 protected:
  // The fixture is made here and not in a constructor because a fatal ASSERT can only be used in a
  // function that returns void. When it fails in SetUp, googletest skips the test body, so the
  // tests may use fixture without checking it.
  void SetUp() override {
    fixture = testing::ScreenFixture::make("seeded");
    ASSERT_TRUE(fixture);
  }
  state::AppState& app() { return fixture->app(); }
  // Recomputed from the active customer's orders and payments at each call, so a change shows up
  // as soon as the app state holds it. The customer must have been selected first.
  double ledgerBalance() {
    return state::buildCustomerLedger(app().activeShopOrders(), app().activeShopPayments(),
                                      app().now()).value()
        .balance;
  }
  // A product without an entry in the availability map counts as having no stock, so a comparison
  // before and after works for it too.
  std::int64_t stockOf(const std::string& productId) {
    const auto& map = app().availabilityByProduct.get();
    const auto found = map.find(productId);
    return found == map.end() ? 0 : found->second.totalQty;
  }
  // Each poll first delivers pending Qt events, then pumps the fixture, and only then tests the
  // condition, so the condition sees the newest state. The source location is a default argument
  // and is therefore taken at the caller's line.
  bool settleUntil(const std::function<bool()>& done,
                   std::source_location where = std::source_location::current()) {
    return fixture->harness().waitUntil(
        [&] {
          QCoreApplication::processEvents();
          fixture->pump();
          return done();
        },
        std::string_view(), where);
  }
  // cus-0003's hub, offscreen, on its activity tab with the feed filled.
  std::unique_ptr<testing::ScreenWindow> openActivityTab() {
    app().selectCustomer("cus-0003");
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerHub.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
    options.pump = [this] { fixture->pump(); };
    auto window = std::make_unique<testing::ScreenWindow>(std::move(options));
    EXPECT_TRUE(window->loaded());
    EXPECT_TRUE(window->click("hubTab_activity"));
    auto* feed = window->root()->findChild<ActivityFeedModel*>();
    // The helper returns a value, so it cannot use a fatal ASSERT. It records failures with EXPECT
    // and guards the pointer itself, and each caller checks HasFailure() before going on.
    EXPECT_NE(feed, nullptr);
    if (feed != nullptr) {
      EXPECT_TRUE(window->waitFor([&] { return !feed->isEmpty(); }));
    }
    return window;
  }
  // The row and id of the feed's first entry of `kind` (with `statusText`, when given);
  // row -1 when there is none.
  static std::pair<int, std::string> firstEntry(ActivityFeedModel& feed, const QString& kind,
                                                const QString& statusText = {}) {
    // Searches only the rows on screen, not the whole feed. The index counts orders and payments
    // together and is the number used in the delegates' object names, such as "orderEntry_3".
    for (int i = 0; i < feed.entryList().rowCount(); ++i) {
      const auto& r = feed.entryList().rows()[static_cast<size_t>(i)];
      if (r.value("kind") == kind && (statusText.isEmpty() || r.value("statusText") == statusText)) {
        return {i, r.value("rawId").toString().toStdString()};
      }
    }
    return {-1, {}};
  }
  std::unique_ptr<testing::ScreenFixture> fixture;
};

TEST_F(SeededFeed, CancellingAConfirmedVanOrderReturnsItsStockAndDropsTheBalance) {
  app().selectCustomer("cus-0003");
  ActivityFeedModel feed;
  feed.setShopId("cus-0003");
  feed.setContext(fixture->context());
  ASSERT_TRUE(settleUntil([&] { return !feed.isEmpty(); }));
  // The loop has no early exit, so this ends up at the last confirmed order of the feed, which is
  // the oldest one.
  const model::Order* confirmed = nullptr;
  for (const auto& item : feed.feed()) {
    if (item.isOrder() && item.order().status == OrderStatus::confirmed) confirmed = &item.order();
  }
  ASSERT_NE(confirmed, nullptr);
  // Copied because the pointer leads into the feed's own vector, which is rebuilt once the
  // cancellation arrives. The checks below need the order as it was before.
  const auto order = *confirmed;
  ASSERT_FALSE(order.items.empty());
  const auto productId = order.items[0].productId;
  const auto stockBefore = stockOf(productId);
  const double balanceBefore = ledgerBalance();
  feed.toggle(QString::fromStdString(order.id));
  feed.requestCancel(QString::fromStdString(order.id));
  feed.confirmCancel();
  EXPECT_TRUE(feed.openId().isEmpty());
  // confirmCancel only starts the write, so the test waits until the app state lists the order as
  // cancelled. An order that is not in the list keeps the wait going.
  ASSERT_TRUE(settleUntil([&] {
    for (const auto& o : app().activeShopOrders()) {
      if (o.id == order.id) return o.status == OrderStatus::cancelled;
    }
    return false;
  }));
  // The balance falls by exactly the order's total. The small tolerance only absorbs
  // floating-point rounding in the two sums.
  EXPECT_NEAR(ledgerBalance(), balanceBefore - order.total().value(), 1e-9);
  if (order.fulfillmentMode == FulfillmentMode::van) {
    // Stock has a wait of its own because it may reach the app state later than the order's
    // status. Only a van order is checked for it.
    EXPECT_TRUE(settleUntil([&] { return stockOf(productId) == stockBefore + order.items[0].qty; }))
        << stockOf(productId) << " vs " << stockBefore;
  }
}

// Adds the means to prove that something did not happen twice: counting toasts by their text, and
// letting time pass so that a second attempt would have the chance to show itself.
class FeedConfirmOnce : public SeededFeed {
 protected:
  int toastCount(const char* text) {
    int count = 0;
    for (const auto& toast : app().toasts.get()) count += toast.msg == text ? 1 : 0;
    return count;
  }
  // An order that is not listed is reported as cancelled, a status neither step waits for, so a
  // missing order can never pass for a confirmed or delivered one.
  OrderStatus statusOf(const std::string& id) {
    for (const auto& order : app().activeShopOrders()) {
      if (order.id == id) return order.status;
    }
    return OrderStatus::cancelled;
  }
  // Lets the app state and the feed run for `time`, whatever happens in it.
  void idle(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    settleUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }
};

// The two taps of a double tap on the same action of one order, both before the feed shows any
// change: the draft is confirmed once and said so once; the delivery is recorded once and said
// so once. Once the action is over and has settled, the next tap on the order's new action
// runs.
TEST_F(FeedConfirmOnce, ASecondTapOnTheSameActionWhileTheFirstRunsDoesNothing) {
  app().selectCustomer("cus-0003");
  ActivityFeedModel feed;
  feed.setShopId("cus-0003");
  feed.setContext(fixture->context());
  ASSERT_TRUE(settleUntil([&] { return !feed.isEmpty(); }));
  std::string draft;
  // Takes the id as a copy and not a pointer, since the feed is rebuilt several times while the
  // steps run.
  for (const auto& item : feed.feed()) {
    if (item.isOrder() && item.order().status == OrderStatus::pending) {
      draft = item.order().id;
    }
  }
  ASSERT_FALSE(draft.empty());
  const QString id = QString::fromStdString(draft);

  // The action is held as a pointer to a member function, so both steps go through the same double
  // tap and the same checks.
  struct Step {
    const char* name;
    void (ActivityFeedModel::*tap)(const QString&);
    OrderStatus reached;
    const char* toast;
  };
  // The order of the steps matters: the delivery acts on the very order that the first step has
  // just confirmed.
  const Step steps[] = {
      {"confirm", &ActivityFeedModel::confirmDraft, OrderStatus::confirmed, "تم تأكيد الطلب"},
      {"deliver", &ActivityFeedModel::deliver, OrderStatus::delivered, "تم تسجيل التوصيل"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Only what this step's taps show counts: a toast left from the set-up is cleared.
    app().toasts.set({});
    (feed.*step.tap)(id);
    (feed.*step.tap)(id);
    // The status alone is not enough to go on. The idle time after it is 500 + 300 = 800 ms, which
    // outlasts the settle window; within that window the taps of the delivery step would be
    // ignored.
    ASSERT_TRUE(settleUntil([&] { return statusOf(draft) == step.reached; }));
    // Whatever a second attempt would do has happened by then, and the actions have settled.
    idle(ActivityFeedModel::kActionsSettle + 300ms);
    EXPECT_EQ(toastCount(step.toast), 1);
    // A second delivery attempt might be refused instead of succeeding, and would then leave the
    // count of success toasts at one. This check catches that case.
    EXPECT_EQ(toastCount("تعذّر تسجيل التوصيل"), 0);
  }
}

TEST_F(SeededFeed, DeletingAPaymentRaisesTheBalanceByItsAmount) {
  app().selectCustomer("cus-0004");
  ActivityFeedModel feed;
  feed.setShopId("cus-0004");
  feed.setContext(fixture->context());
  ASSERT_TRUE(settleUntil([&] { return !feed.isEmpty(); }));
  // A copy of the list from before the deletion, used both for the payment's amount and for the
  // old count.
  const auto payments = app().activeShopPayments();
  ASSERT_FALSE(payments.empty());
  const auto payment = payments.front();
  const double balanceBefore = ledgerBalance();
  feed.requestDeletePayment(QString::fromStdString(payment.id));
  feed.confirmDeletePayment();
  EXPECT_FALSE(feed.deleteOpen());
  // The one is added to the new size and not taken from the old, which keeps the unsigned
  // arithmetic clear of wrapping below zero.
  ASSERT_TRUE(settleUntil([&] { return app().activeShopPayments().size() + 1 == payments.size(); }));
  // The customer owes the deleted amount again, so the balance rises by it.
  EXPECT_NEAR(ledgerBalance(), balanceBefore + payment.amount.value(), 1e-9);
}

TEST_F(SeededFeed, OffscreenExpandCancelAndEditAPayment) {
  auto opened = openActivityTab();
  // Stops here when the hub did not load or its feed was not found, before root() and the feed
  // pointer are used.
  ASSERT_FALSE(HasFailure());
  testing::ScreenWindow& window = *opened;
  auto* feed = window.root()->findChild<ActivityFeedModel*>();
  // The confirmed order's entry.
  const auto [orderIndex, orderId] = firstEntry(*feed, QStringLiteral("order"), QStringLiteral("مؤكد"));
  ASSERT_GE(orderIndex, 0);
  const QString entry = QStringLiteral("orderEntry_%1").arg(orderIndex);
  const double balanceBefore = app().balance("cus-0003").value();
  ASSERT_TRUE(window.click(entry + "_summary"));
  ASSERT_TRUE(window.waitFor([&] {
    // The button may not exist yet while the entry is opening, so the pointer is tested before its
    // visibility is read.
    auto* cancel = window.find(entry + "_cancel", false);
    return cancel && cancel->isVisible();
  }));
  EXPECT_TRUE(window.find(entry + "_edit", false)->isVisible());
  EXPECT_TRUE(window.find(entry + "_deliver", false)->isVisible());
  EXPECT_FALSE(window.find(entry + "_confirm", false)->isVisible());
  ASSERT_TRUE(window.click(entry + "_cancel"));
  ASSERT_TRUE(window.waitFor([&] { return window.find("cancelOrderDialog")->isVisible(); }));
  ASSERT_TRUE(window.click("confirmAction"));
  // The same index still names this order afterwards, because cancelling changes its status and
  // not its day, so the entry keeps its place in the feed.
  ASSERT_TRUE(window.waitFor([&] {
    auto* pill = window.find(entry + "_status", false);
    return pill && pill->property("text").toString() == QStringLiteral("ملغى");
  }));
  EXPECT_LT(app().balance("cus-0003").value(), balanceBefore);
  EXPECT_FALSE(window.find(entry + "_details", false)->isVisible());

  // Edit the customer's payment.
  const auto [paymentIndex, paymentId] = firstEntry(*feed, QStringLiteral("payment"));
  ASSERT_GE(paymentIndex, 0);
  const QString pay = QStringLiteral("paymentEntry_%1").arg(paymentIndex);
  ASSERT_TRUE(window.click(pay + "_summary"));
  ASSERT_TRUE(window.waitFor([&] { return window.find(pay + "_edit", false)->isVisible(); }));
  ASSERT_TRUE(window.click(pay + "_edit"));
  auto* modal = window.find("activityPaymentEditor")->findChild<PaymentModalModel*>();
  ASSERT_NE(modal, nullptr);
  // The amount is changed only after the editor has gone into edit mode, so that it applies to the
  // existing payment.
  ASSERT_TRUE(window.waitFor([&] { return modal->editMode(); }));
  modal->editAmount(QStringLiteral("77"));
  ASSERT_TRUE(window.click("paymentConfirm"));
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& p : app().activeShopPayments()) {
      // Matched by id, which shows that the payment itself was changed and not replaced by a new
      // one of 77.
      if (p.id == paymentId) return p.amount == 77;
    }
    return false;
  }));
  ASSERT_TRUE(window.waitFor([&] { return feed->editingPaymentId().isEmpty(); }));
  // Saving the edit leaves the payment's entry expanded.
  EXPECT_TRUE(window.find(pay + "_actions", false)->isVisible());
  // Any warning collected while the window ran fails the test, even when every visible result was
  // right.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST_F(SeededFeed, OffscreenTheOrderEditorSavesClosesAndTheFeedShowsTheEditAndItsReceipt) {
  auto opened = openActivityTab();
  ASSERT_FALSE(HasFailure());
  testing::ScreenWindow& window = *opened;
  auto* feed = window.root()->findChild<ActivityFeedModel*>();
  const auto [orderIndex, orderId] = firstEntry(*feed, QStringLiteral("order"), QStringLiteral("مؤكد"));
  ASSERT_GE(orderIndex, 0);
  const QString entry = QStringLiteral("orderEntry_%1").arg(orderIndex);
  // The quantity of a product in the order as the feed holds it.
  const auto shownQty = [&](const std::string& productId) {
    // Summed over all lines with this product; the result stays 0 when the feed does not hold the
    // order or the order lacks the product.
    std::int64_t qty = 0;
    for (const auto& item : feed->feed()) {
      if (!item.isOrder() || item.order().id != orderId) continue;
      for (const auto& line : item.order().items) qty += line.productId == productId ? line.qty : 0;
    }
    return qty;
  };
  ASSERT_TRUE(window.click(entry + "_summary"));
  ASSERT_TRUE(
      window.waitFor([&] { return window.find(entry + "_edit", false)->isVisible(); }));

  // The share buttons export the receipt of this very order.
  auto* pdf = window.find(entry + "_pdf", false);
  ASSERT_NE(pdf, nullptr);
  auto* source = pdf->findChild<OrderReceiptSource*>();
  ASSERT_NE(source, nullptr);
  const auto receipt = source->receiptToShare();
  ASSERT_TRUE(receipt.has_value());
  for (const auto& order : app().activeShopOrders()) {
    if (order.id == orderId) {
      // A receipt without an order number is compared as an empty text, so an order that has no
      // number yet matches too.
      EXPECT_EQ(receipt->orderNumber.value_or(""), order.number);
    }
  }
  EXPECT_TRUE(window.find(entry + "_a4", false)->isVisible());

  // Open the editor, add a unit of the first line and save.
  ASSERT_TRUE(window.click(entry + "_edit"));
  EditOrderScreenModel* editor = nullptr;
  // The editor comes into being only after the tap, and its cart may follow later, so both are
  // awaited. The lambda stores the pointer for use below.
  ASSERT_TRUE(window.waitFor([&] {
    editor = window.root()->findChild<EditOrderScreenModel*>();
    return editor != nullptr && editor->editCart() != nullptr;
  }));
  ASSERT_EQ(editor->orderId().toStdString(), orderId);
  auto cart = editor->editCart();
  ASSERT_TRUE(window.waitFor([&] { return cart->isReady(); }));
  const std::string productId = cart->lines().front().productId;
  const std::int64_t before = shownQty(productId);
  // setQty takes the new quantity and not a difference, so the old one is read from the feed first
  // and raised by one.
  cart->setQty(productId, before + 1);
  // The editor has slid fully in over the hub before the rep taps its save button.
  ASSERT_TRUE(window.waitFor([&] {
    auto* screen = window.find("editOrderScreen", false);
    // The page's sheet (the loader's parent) has reached the page's top.
    auto* sheet = screen && screen->parentItem() ? screen->parentItem()->parentItem() : nullptr;
    // While the sheet is still moving, a click aimed at the button's position could miss it.
    return sheet != nullptr && sheet->y() == 0;
  }));
  QQuickItem* save = nullptr;
  // The button is looked up again on each poll, so the pointer clicked below is the one last seen
  // visible and enabled.
  ASSERT_TRUE(window.waitFor([&] {
    save = window.find("confirmOrderButton", false);
    return save != nullptr && save->isVisible() && save->isEnabled();
  }));
  window.click(save);

  // The editor closes and the feed's entry shows the order as edited.
  ASSERT_TRUE(window.waitFor([&] { return feed->editingOrderId().isEmpty(); }))
      << (app().toasts->empty() ? std::string() : app().toasts->back().msg);
  // The closing of the editor and the feed's new quantity are awaited separately, since the feed
  // redraws on a later notification of the app state.
  ASSERT_TRUE(window.waitFor([&] { return shownQty(productId) == before + 1; }));
  ASSERT_TRUE(window.waitFor([&] {
    // Waits until the editor's model is gone, so that warnings raised while it is torn down are
    // still counted by the last check.
    return window.root()->findChild<EditOrderScreenModel*>() == nullptr;
  }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
