// The client picker: which shops a search lists, what each row says, the five list-area states,
// the pick and the retry, and the real QML over the seeded fixture.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/customers/client_picker_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::CustomersFixture;
using testing::makeOrder;
using testing::makePayment;
using testing::makeShop;

// Calls the matching functions directly, without a model or app state. Only the name has Arabic
// words with a space between them, so the cases with spaces test that nothing is trimmed.
TEST(ClientPicker, TheFilterIsALiteralCaseSensitiveSubstringOfNameAreaOrContact) {
  const model::Shop shop = makeShop("s", "أحمد محمد", "Ramallah Centre", "خالد");
  struct Case {
    QString query;
    bool matches;
  };
  const Case cases[] = {
      {"", true},
      {"م", true},
      {" محمد", true},                       // a space before the word, inside the name
      {"محمد ", false},                      // no space after it
      {"احمد", false},                       // a bare alef is not alef with hamza
      {"محمّد", false},                      // the shadda counts
      {"Ramallah", true},
      {"ramallah", false},                   // case-sensitive
      {"h C", true},                         // inner spaces are literal
      {"h  C", false},
      {"خالد", true},                        // the contact person matches too
      {"   ", false},                        // spaces only are a query, not an empty one
      {"١", false},
  };
  for (const Case& c : cases) {
    // The query is printed on a failure because the loop gives each case the same source line.
    EXPECT_EQ(shopMatchesQuery(shop, c.query), c.matches) << c.query.toStdString();
  }
  // Canonically equivalent forms are equal: a precomposed letter finds its decomposed spelling
  // and back, and alef with hamza spelled as alef + combining hamza finds the precomposed one.
  const model::Shop decomposed = makeShop("d", "Cafe\u0301 \u0627\u0654\u062D\u0645\u062F");
  // The name's alef and combining hamza compose to the single letter U+0623 under NFC, and e with
  // U+0301 composes to U+00E9, so both spellings meet in one form.
  EXPECT_TRUE(shopMatchesQuery(decomposed, QString::fromUtf8("Caf\u00E9")));
  EXPECT_TRUE(shopMatchesQuery(decomposed, QString::fromUtf8("\u0623\u062D\u0645\u062F")));
  EXPECT_TRUE(shopMatchesQuery(makeShop("p", "Caf\u00E9"), QString::fromUtf8("Cafe\u0301")));
  // A hit never splits a letter from its marks: "Cafe" is not in "Café" spelled decomposed.
  EXPECT_FALSE(shopMatchesQuery(decomposed, QStringLiteral("Cafe")));
  // This case needs the boundary check. "Cafe" above is already absent once the name is composed,
  // but meem and shadda have no composed form, so "محم" is really found and must be rejected at
  // its end.
  EXPECT_FALSE(containsLiterally(QString::fromUtf8("محمّد"), QString::fromUtf8("محم")));
}

// The model is attached before a test sets any shops. Changes to the app state reach the rows only
// after settle(), while setQuery() shows its result at once.
class ClientPickerState : public ::testing::Test, public CustomersFixture {
 protected:
  ClientPickerState() {
    model.setContext(&context);
  }
  std::vector<QString> listedIds() {
    std::vector<QString> ids;
    for (const auto& row : model.rowList().rows()) ids.push_back(row.shopId);
    return ids;
  }
  // The reference points into the model's own rows, so use it before the next refresh, which may
  // replace them.
  const ClientPickerRows::Row& row(const QString& id) {
    for (const auto& row : model.rowList().rows()) {
      if (row.shopId == id) return row;
    }
    ADD_FAILURE() << "no row " << id.toStdString();
    // After the failure is recorded, a blank static row lets the test go on to its other
    // expectations instead of returning a dangling reference.
    static ClientPickerRows::Row none;
    return none;
  }
  // As a member of the derived class the model is destroyed before the CustomersFixture base, and
  // so before the context it is attached to.
  ClientPickerModel model;
};

// The shops are registered as c, a, b, so a list sorted by id or name would fail. Each shop covers
// a different summary: all three parts, no area, and no orders.
TEST_F(ClientPickerState, RowsKeepTheRegistryOrderAndSayAreaTierLastOrderBalanceAndOpenNow) {
  state().tierNameByKey.set({{"gold", "ذهبي"}});
  auto a = makeShop("a", "بقالة النور", "البيرة");
  a.tier = "gold";
  auto b = makeShop("b", "سوبر ماركت الأمل");
  b.tier = "silver";  // a key without a name shows the key
  auto c = makeShop("c", "محل الياسمين", "نابلس");
  setShops({c, a, b});
  setOrders("a", {makeOrder("o1", daysAgo(10), model::OrderStatus::delivered, 100),
                  makeOrder("o2", daysAgo(2), model::OrderStatus::confirmed, 1150.5),
                  // A cancelled order counts as the last order but not in the balance.
                  makeOrder("o3", daysAgo(1), model::OrderStatus::cancelled, 999)});
  setPayments("a", {makePayment("p1", daysAgo(1), 0.0)});
  setOrders("b", {makeOrder("o4", daysAgo(45), model::OrderStatus::delivered, 50)});
  setPayments("b", {makePayment("p2", daysAgo(1), 80)});  // a credit of 30
  setPayments("c", {makePayment("p3", daysAgo(1), 0)});   // payments but no orders
  state().activeTab.set("b");
  settle();

  EXPECT_EQ(listedIds(), (std::vector<QString>{"c", "a", "b"}));
  EXPECT_EQ(row("a").summary.toStdString(), "البيرة · ذهبي · آخر طلب أمس");
  // 100 delivered plus 1150.5 confirmed, less a payment of 0, gives 1250.5. The cancelled 999 is
  // left out, though that order is the one dated yesterday in the summary.
  EXPECT_EQ(row("a").balanceText.toStdString(), "\u20661,250.5 \u2068₪\u2069\u2069");
  EXPECT_TRUE(row("a").inDebt);
  EXPECT_FALSE(row("a").current);
  EXPECT_EQ(row("b").summary.toStdString(), "silver · آخر طلب منذ 2 أشهر");
  // 50 ordered less 80 paid is -30, and a credit shows the same text as no debt, without the
  // amount.
  EXPECT_EQ(row("b").balanceText.toStdString(), "لا مديونية");
  EXPECT_FALSE(row("b").inDebt);
  EXPECT_TRUE(row("b").current);
  // Having a payment does not make c an old customer; only orders do.
  EXPECT_EQ(row("c").summary.toStdString(), "نابلس · زبون جديد");
  EXPECT_EQ(row("c").balanceText.toStdString(), "لا مديونية");  // a balance of exactly 0

  // The search filters at once, keeping the order.
  model.setQuery(QStringLiteral("ال"));
  // All three names contain the article "ال", so nothing is filtered out. There is no settle()
  // here because the query refreshes directly.
  EXPECT_EQ(listedIds(), (std::vector<QString>{"c", "a", "b"}));
  model.setQuery(QString::fromUtf8("نابلس"));
  // Only the area of c holds this text, which shows that the search goes beyond names.
  EXPECT_EQ(listedIds(), (std::vector<QString>{"c"}));
}

// A day in the future (-3) reads as today. 45 / 30 = 1.5 and 75 / 30 = 2.5 both read as 2 months,
// so neither always rounding down nor always rounding up would satisfy the table.
TEST_F(ClientPickerState, RelativeDaysOfTheLastOrder) {
  const std::pair<int, const char*> cases[] = {
      {0, "آخر طلب اليوم"},     {-3, "آخر طلب اليوم"},      {1, "آخر طلب أمس"},
      {3, "آخر طلب منذ 3 أيام"}, {10, "آخر طلب منذ 1 أسابيع"}, {45, "آخر طلب منذ 2 أشهر"},
      {75, "آخر طلب منذ 2 أشهر"},
  };
  setShops({makeShop("a", "A")});
  for (const auto& [days, text] : cases) {
    // The older order, 20 days further back, is listed first, so taking the front order without
    // comparing days would fail. The newer one is pending, which counts like any other status.
    setOrders("a", {makeOrder("old", daysAgo(days + 20), model::OrderStatus::delivered, 1),
                    makeOrder("new", daysAgo(days), model::OrderStatus::pending, 1)});
    settle();
    EXPECT_EQ(row("a").summary.toStdString(), text) << days;
  }
}

TEST_F(ClientPickerState, TheFiveListAreaStates) {
  QSignalSpy changes(&model, &ClientPickerModel::listStateChanged);
  // An empty registry is what lets the load state decide the list state in the table below.
  setShops({});
  struct Case {
    state::AppState::SyncLoad load;
    bool createNew;
    const char* listState;
    const char* subtitle;
  };
  using Load = state::AppState::SyncLoad;
  const Case empties[] = {
      {Load::loading, true, "loading", nullptr},
      {Load::loaded, true, "empty", "اضغط «زبون جديد» أعلاه لإضافة أول زبون."},
      {Load::loaded, false, "empty", "أضف زبائن من شاشة إدارة الزبائن."},
      {Load::failed, false, "failed", nullptr},
  };
  for (const Case& c : empties) {
    // The flag changes the subtitle only: the two loaded cases differ in it and both stay "empty".
    model.setShowsCreateNew(c.createNew);
    state().customerLoad.set(c.load);
    settle();
    EXPECT_EQ(model.listState().toStdString(), c.listState);
    // A null subtitle means the case does not check it, since the hint belongs to the "empty"
    // block.
    if (c.subtitle) {
      EXPECT_EQ(model.emptySubtitle().toStdString(), c.subtitle);
    }
  }

  // Known customers: the load state no longer matters.
  setShops({makeShop("a", "A")});
  state().customerLoad.set(Load::failed);
  settle();
  EXPECT_EQ(model.listState().toStdString(), "rows");
  model.setQuery(QStringLiteral("zz"));
  // No shop holds "zz", but the registry is not empty, so this is a failed search and not a
  // missing customer list.
  EXPECT_EQ(model.listState().toStdString(), "noMatch");
  state().customerLoad.set(Load::loading);
  settle();
  EXPECT_EQ(model.listState().toStdString(), "noMatch");
  // The signal fires only on a real change. Loading to empty, empty to failed, failed to rows and
  // rows to noMatch are four, so the bound of 5 needs one more than these.
  EXPECT_GE(changes.count(), 5);
}

TEST_F(ClientPickerState, PickingMakesTheShopTheOnlyOpenTabAndMovesTheWalkInCart) {
  setShops({makeShop("a", "A"), makeShop("b", "B")});
  state().openTabs.set({"a", "b"});
  state().activeTab.set("a");
  state().setQty("p", 3);  // the active customer's cart
  // With no active customer, the next quantity goes to the walk-in cart and leaves the 3 already
  // in the cart of a.
  state().selectCustomer("");
  state().setQty("q", 2);  // a cart built before any customer was chosen
  model.pick(QStringLiteral("a"));
  EXPECT_EQ(state().openTabs.get(), std::vector<std::string>{"a"});
  EXPECT_EQ(state().activeTab.get(), "a");
  // The walk-in 2 is added to the 3 that a already had; replacing either cart would give 2 or 3.
  EXPECT_EQ(state().cart("a"), 5);
  settle();
  // The tab is set as soon as pick() returns, but the row's mark waits for the coalesced refresh,
  // hence the settle() before it.
  EXPECT_TRUE(row("a").current);
  EXPECT_FALSE(row("b").current);
}

TEST_F(ClientPickerState, RetryRestartsTheCustomerWatch) {
  setShops({});
  state().customerLoad.set(state::AppState::SyncLoad::failed);
  settle();
  // Stops here if the failed state was not reached, as the retry would then prove nothing.
  ASSERT_EQ(model.listState().toStdString(), "failed");
  model.retry();
  // retry() does not refresh the list itself; the new load state arrives by notification.
  settle();
  EXPECT_EQ(model.listState().toStdString(), "loading");
}

// Runs the whole path through the real QML: typing filters the list, a click picks the shop, and
// the view then reports the choice and asks to be dismissed.
TEST(ClientPickerScreen, SearchesAndPicksAShopOnTheSeededFixture) {
  auto fixture = testing::ScreenFixture::make("seeded");
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/ClientPicker.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                               {"isPresented", true},
                               {"showsCreateNew", true}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  // The pump holds the fixture by reference. The fixture is declared before the window, so it is
  // still alive while the window is torn down.
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  // The signals are declared in QML and have no C++ member to point to, so the spies need the
  // string-based form.
  QSignalSpy selected(window.root(), SIGNAL(selected()));
  QSignalSpy dismissed(window.root(), SIGNAL(dismissRequested()));

  // Waits for the unfiltered list to fill. The same 60 is the mark the count must fall below once
  // a search is typed.
  EXPECT_TRUE(window.waitFor(
      [&] { return window.find("pickerList")->property("count").toInt() >= 60; }));
  EXPECT_TRUE(window.find("pickerNewCustomer")->isVisible());
  EXPECT_FALSE(window.find("pickerManage")->isVisible());

  const auto& shops = model::catalogShops();
  const auto target = std::find_if(shops.begin(), shops.end(),
                                   [](const model::Shop& s) { return s.id == "cus-0003"; });
  // Must stop the test on a miss, because the iterator is dereferenced on the next step.
  ASSERT_NE(target, shops.end());
  window.typeIntoField("pickerSearch", QString::fromStdString(target->name));
  // Both conditions are needed: the row could be visible in the unfiltered list already, so the
  // smaller count shows that the search took effect. The null check covers a delegate not yet
  // created.
  EXPECT_TRUE(window.waitFor([&] {
    auto* row = window.find("pickerRow_cus-0003", false);
    return row && row->isVisible() && window.find("pickerList")->property("count").toInt() < 60;
  }));
  ASSERT_TRUE(window.click("pickerRow_cus-0003"));
  EXPECT_EQ(fixture->app().activeTab.get(), "cus-0003");
  EXPECT_EQ(fixture->app().openTabs.get(), std::vector<std::string>{"cus-0003"});
  // Exactly one of each: a single click must not run the opener's callback or ask for dismissal
  // twice.
  EXPECT_EQ(selected.count(), 1);
  EXPECT_EQ(dismissed.count(), 1);

  // The dismissal is only a request, which nothing here acts on, so the picker is still presented
  // and can be searched again.
  window.typeIntoField("pickerSearch", QStringLiteral("no shop has this name"));
  EXPECT_TRUE(window.waitFor([&] {
    auto* block = window.find("pickerNoMatch", false);
    return block && block->isVisible();
  }));
  // Checked last so that it covers warnings from loading, filtering, picking and the no-match
  // block together.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
