// An amount is checked once, where it enters. Typed amounts (the payment modal, the cart's
// quantities and discount, the price sheet, the order editor, the record of a payment) just
// under, at and over what a sum of money holds are refused at the door with a message, and what
// the rep typed before stays. Rows written straight into the SQLite file as a sync could store
// them (an infinity, 1e300, past the bound, text in a numeric column, half a unit) are read as
// unreadable by the store, and no screen or paper shows a figure for them: the hub, the picker,
// the header's chip and strip, the cart's banner, the overview, the feed, the reprint, the
// shared receipt, the cart, the van manifest and the order-load picker, over the real app state.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "model/money_amount.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_edit_host.h"
#include "state/customer_ledger.h"
#include "state/order_texts.h"
#include "state/testing/app_harness.h"
#include "store/edit_cart.h"
#include "store/order_reads.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customer_overview_model.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/order_receipt_source.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/cart_backend_ref.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/order_texts.h"
#include "ui/order/price_sheet_model.h"
#include "ui/scanning/not_found_sheet_model.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_texts.h"
#include "ui/testing/gui_test_main.h"
#include "ui/van/order_picker_model.h"
#include "ui/van/van_manifest_model.h"
#include "ui/van/van_texts.h"
#include "ui/testing/harness_events.h"

// Named apart: the test program's unity files join the anonymous namespaces of its files.
namespace dz::ui::amounts_checked_once {
namespace {

using state::testing::AppHarness;

QString q(const char* text) { return QString::fromUtf8(text); }

// The largest amount a sum of money holds is just under 2^62 millionths, 4,611,686,018,427.387904.
constexpr const char* kJustUnder = "4611686018427.38";
constexpr const char* kAtTheBound = "4611686018427.388";
constexpr const char* kOver = "5000000000000";
// 1e300 as a rep could type it: a one and three hundred zeros.
const std::string kTyped1e300 = "1" + std::string(300, '0');

// True when `text` shows something that is no figure of money: an infinity, a NaN, or a run of
// more than 16 digits (no amount the app holds has more).
bool showsNoAmount(const QString& text) {
  if (text.contains(QStringLiteral("∞")) ||
      text.contains(QStringLiteral("inf"), Qt::CaseInsensitive) ||
      text.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) {
    return true;
  }
  int run = 0;
  for (const QChar c : text) {
    run = c.isDigit() ? run + 1 : (c == QLatin1Char(',') ? run : 0);
    if (run > 16) return true;
  }
  return false;
}

using ui::testing::settle;

using ui::testing::toastShown;

// A shop written into the harness's file as a sync writes it: a van and a store, products "p"
// and "q" (their price rows as the given SQL), customers "bad" and "good", and the watches that
// read them started and caught up. "bad" is the active customer.
class Shop {
 public:
  explicit Shop(const std::string& priceOfP = "999999999.99", const std::string& priceOfQ = "5") {
    harness.exec("INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
                 "('van', 'سيارة التوزيع', 'van', 1), ('wh', 'المستودع', 'store', 1)");
    harness.exec("INSERT INTO commerce_products (id, name, packaging) VALUES "
                 "('p', 'زيت', 'كرتون'), ('q', 'أرز', 'كيس')");
    harness.exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES ('pp', 'p', " +
                 priceOfP + "), ('pq', 'q', " + priceOfQ + ")");
    harness.exec("INSERT INTO commerce_customers (id, name) VALUES ('bad', 'بقالة الأمل'), "
                 "('good', 'سوبرماركت النور')");
    harness.exec("DELETE FROM ks_crud");
    state::AppState& s = harness.state();
    s.startWatchTask(s.locationSyncTask, &state::AppState::runLocationSync);
    s.startWatchTask(s.catalogSyncTask, &state::AppState::runCatalogSync);
    s.startWatchTask(s.orderSyncTask, &state::AppState::runOrderSync);
    s.startWatchTask(s.paymentSyncTask, &state::AppState::runPaymentSync);
    s.restartCustomerWatch();
    EXPECT_TRUE(harness.waitUntil([&] {
      return model::catalogProductIndex().contains("p") &&
             model::catalogShopIndex().contains("bad") && !s.storeLocationId().empty();
    }));
    s.isStoreReady.set(true);
    s.cartSourceByShop.set({{"bad", "van"}, {"good", "van"}});
    s.selectCustomer("bad");
    settle(harness);
  }
  ~Shop() {
    model::setCatalogShops({});
    model::setCatalogProducts({});
  }

  state::AppState& app() { return harness.state(); }

  // Writes rows as the sync stores them and waits until the mirrors hold `orders` orders and
  // `payments` payments of "bad".
  void write(const std::vector<std::string>& statements, std::size_t orders, std::size_t payments) {
    harness.run(harness.store().db()->writeTransaction([&](engine::Transaction& tx) {
      for (const std::string& sql : statements) tx.execute(sql);
      tx.execute("DELETE FROM ks_crud");
    }));
    state::AppState& s = app();
    EXPECT_TRUE(harness.waitUntil([&] {
      const auto ordersOf = s.sessionOrders->find("bad");
      const auto paymentsOf = s.sessionPayments->find("bad");
      return (ordersOf == s.sessionOrders->end() ? 0 : ordersOf->second.size()) == orders &&
             (paymentsOf == s.sessionPayments->end() ? 0 : paymentsOf->second.size()) == payments;
    }));
    settle(harness);
  }

  AppHarness harness;
  AppContext context{harness.statePtr(), nullptr};
};

// An order of "bad" with one line: its item's quantity and unit price, and the order's discount,
// as the SQL the file is to hold. A confirmed delivery order not yet loaded (the order-load
// picker lists it), or loaded onto the van (the manifest lists it).
std::vector<std::string> orderRows(const std::string& id, const std::string& qty,
                                   const std::string& unitPrice, const std::string& discount,
                                   bool loaded, const std::string& day) {
  return {"INSERT INTO commerce_orders (id, customer_id, order_date, status, discount, "
          "fulfillment_mode, loaded_location_id, number) VALUES ('" + id + "', 'bad', '" + day +
              "', 'confirmed', " + discount + ", 'delivery', " + (loaded ? "'van'" : "NULL") +
              ", 7)",
          "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
          "VALUES ('" + id + "-1', '" + id + "', 'q', " + qty + ", " + unitPrice + ")"};
}

std::string paymentRow(const std::string& id, const std::string& amount, const std::string& day) {
  return "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method) VALUES ('" +
         id + "', 'bad', '" + day + "', " + amount + ", 'نقدًا')";
}

// ---- Typed amounts

TEST(AmountsCheckedOnce, ThePaymentModalKeepsItsConfirmOffWithTheReasonAndTheRecordRefuses) {
  struct Case {
    std::string typed;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"250", true},        {kJustUnder, true}, {kAtTheBound, false},
      {kOver, false},       {kTyped1e300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 24));
    Shop shop;
    PaymentModalModel modal;
    modal.setContext(&shop.context);
    modal.setShopName(q("بقالة الأمل"));
    modal.selectMethod(q(customers_texts::kMethodTransfer));
    modal.setNote(q("دفعة الأسبوع"));
    modal.editAmount(QString::fromStdString(c.typed));
    EXPECT_EQ(modal.confirmEnabled(), c.accepted);
    EXPECT_EQ(modal.confirmMessage(), c.accepted ? QString() : q(customers_texts::kAmountTooLarge));
    EXPECT_FALSE(showsNoAmount(modal.confirmTitle())) << modal.confirmTitle().toStdString();
    // What the rep typed stays as typed: the amount, the method, the note.
    EXPECT_EQ(modal.amountText(), QString::fromStdString(c.typed));
    EXPECT_EQ(modal.method(), q(customers_texts::kMethodTransfer));
    EXPECT_EQ(modal.note(), q("دفعة الأسبوع"));
    if (!c.accepted) {
      // A save while refused does nothing.
      modal.save();
      settle(shop.harness);
      EXPECT_FALSE(modal.saving());
    }

    // The record itself refuses what the modal would not send, and writes nothing.
    const double amount = std::stod(c.typed);
    shop.harness.run(shop.app().recordPayment("pay-" + std::to_string(c.typed.size()), "bad",
                                              amount, "نقدًا", "", std::nullopt, std::nullopt));
    const auto stored = shop.harness.texts("SELECT count(*) FROM commerce_payments");
    EXPECT_EQ(stored, std::vector<std::string>{c.accepted ? "1" : "0"});
    EXPECT_EQ(toastShown(shop.harness, state::kToastAmountTooLarge), !c.accepted);
    // The customer's balance stays readable either way.
    EXPECT_TRUE(shop.harness.waitUntil([&] { return shop.app().balance("bad").has_value(); }));
  }
}

TEST(AmountsCheckedOnce, TheCartThePriceSheetAndTheDiscountRefuseWhatNoSumHolds) {
  // "p" sells at 999,999,999.99: 4,611 units are 4,610,999,999,953.89, just under the bound;
  // 4,612 and 4,700 are over it.
  Shop shop;
  shop.app().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
  CartPaneModel pane;
  pane.setContext(&shop.context);
  pane.setQty(QStringLiteral("p"), 2);
  settle(shop.harness);
  ASSERT_EQ(shop.app().activeCart().at("p"), 2);

  const struct {
    double qty;
    bool accepted;
  } quantities[] = {{4611, true}, {4612, false}, {4700, false}, {3, true}};
  std::int64_t kept = 2;
  for (const auto& c : quantities) {
    SCOPED_TRACE(c.qty);
    shop.harness.state().toasts.set({});
    pane.setQty(QStringLiteral("p"), c.qty);
    settle(shop.harness);
    if (c.accepted) kept = static_cast<std::int64_t>(c.qty);
    EXPECT_EQ(shop.app().activeCart().at("p"), kept);
    EXPECT_EQ(toastShown(shop.harness, state::kToastAmountTooLarge), !c.accepted);
    EXPECT_FALSE(showsNoAmount(pane.totalText())) << pane.totalText().toStdString();
    EXPECT_FALSE(showsNoAmount(pane.confirmLabel())) << pane.confirmLabel().toStdString();
  }

  // The price sheet: a price whose line (3 units) or cart would pass the bound cannot be saved,
  // and says why; the line's earlier price stays.
  PriceSheetModel sheet;
  sheet.setContext(&shop.context);
  sheet.setBackend(CartBackendRef::forAppState(shop.context, &sheet));
  sheet.setProductId(QStringLiteral("q"));
  pane.setQty(QStringLiteral("q"), 3);
  sheet.setText(QStringLiteral("6"));
  ASSERT_TRUE(sheet.canSave());
  sheet.save();
  settle(shop.harness);
  ASSERT_EQ(shop.app().priceOverride("q"), 6.0);
  const struct {
    std::string typed;
    bool accepted;
  } prices[] = {{"1000000000", true}, {"1537228672809", false}, {kOver, false},
                {kTyped1e300, false}, {"7", true}};
  for (const auto& c : prices) {
    SCOPED_TRACE(c.typed.substr(0, 24));
    sheet.setText(QString::fromStdString(c.typed));
    EXPECT_EQ(sheet.canSave(), c.accepted);
    EXPECT_EQ(sheet.isRefused(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(sheet.messageText(), q(order_texts::kAmountTooLarge));
    }
    EXPECT_FALSE(showsNoAmount(sheet.messageText()));
    EXPECT_EQ(sheet.text(), QString::fromStdString(c.typed));
    sheet.save();
    settle(shop.harness);
    EXPECT_EQ(shop.app().priceOverride("q"), c.accepted ? std::stod(c.typed) : 6.0);
    if (c.accepted) {
      // Back to 6 for the next case.
      sheet.setText(QStringLiteral("6"));
      sheet.save();
      settle(shop.harness);
    }
  }

  // The discount: refused past the bound, the editor staying open with the text as typed and the
  // cart's discount as it was.
  pane.openDiscount();
  pane.editDiscountText(QStringLiteral("12"));
  pane.confirmDiscount();
  settle(shop.harness);
  ASSERT_EQ(shop.app().discounts->at("bad"), 12.0);
  for (const std::string& typed : {std::string(kAtTheBound), std::string(kOver), kTyped1e300}) {
    SCOPED_TRACE(typed.substr(0, 24));
    shop.harness.state().toasts.set({});
    pane.openDiscount();
    pane.editDiscountText(QString::fromStdString(typed));
    pane.confirmDiscount();
    settle(shop.harness);
    EXPECT_EQ(shop.app().discounts->at("bad"), 12.0);
    EXPECT_TRUE(pane.showDisc());
    EXPECT_EQ(pane.discText(), QString::fromStdString(typed));
    EXPECT_TRUE(toastShown(shop.harness, state::kToastAmountTooLarge));
  }
  pane.cancelDiscount();

  // What is left places, at the figures shown.
  const std::optional<std::string> placed =
      shop.app().placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(placed.has_value());
}

TEST(AmountsCheckedOnce, TheOrderEditorRefusesWhatNoSumHoldsAndKeepsTheOrder) {
  Shop shop;
  const std::string day = model::dayString(shop.app().now());
  shop.write(orderRows("o", "2", "5", "0", false, day), 1, 0);
  const model::Order order = shop.app().sessionOrders->at("bad").front();
  model::Shop customer;
  customer.id = "bad";
  customer.name = "بقالة الأمل";
  auto edit = std::make_shared<store::EditCart>(
      std::make_shared<state::AppStateEditHost>(shop.harness.statePtr()), order, customer);
  ASSERT_TRUE(shop.harness.waitUntil([&] { return edit->isReady(); }));

  const auto refused = [&](const std::function<void()>& entry) {
    shop.harness.state().toasts.set({});
    entry();
    settle(shop.harness);
    return toastShown(shop.harness, state::kToastAmountTooLarge);
  };
  // A quantity of "p" (999,999,999.99) past the bound, a price of 5e12, a discount at the bound.
  EXPECT_TRUE(refused([&] { edit->setQty("p", 4700); }));
  EXPECT_EQ(edit->qty("p"), 0);
  EXPECT_TRUE(refused([&] { edit->setPriceOverride("q", 5e12); }));
  EXPECT_EQ(edit->effectivePrice("q", 5), 5.0);
  EXPECT_TRUE(refused([&] { edit->setDiscount(std::stod(kAtTheBound)); }));
  EXPECT_EQ(edit->discount(), 0.0);
  EXPECT_TRUE(refused([&] { edit->setQty("q", 1'000'000'000'000); }));
  EXPECT_EQ(edit->qty("q"), 2);
  // Within the bound, the edit is taken and saved.
  EXPECT_FALSE(refused([&] { edit->setQty("p", 4611); }));
  EXPECT_EQ(edit->qty("p"), 4611);
  EXPECT_TRUE(shop.harness.run(edit->confirm()));
  EXPECT_TRUE(shop.harness.waitUntil([&] {
    const auto balance = shop.app().balance("bad");
    return balance && *balance > 4.6e12;
  }));
}

TEST(AmountsCheckedOnce, TheProductEditorAndTheNotFoundSheetRefuseAPricePastTheBound) {
  // Four zeros too many, with or without separators or Arabic-Indic digits, and 1e300 typed out.
  const struct {
    std::string typed;
    bool accepted;
  } prices[] = {
      {kJustUnder, true},
      {kAtTheBound, false},
      {kOver, false},
      {"5,000,000,000,000", false},
      {"\u0665\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660", false},
      {"\u0665\u066C\u0660\u0660\u0660\u066C\u0660\u0660\u0660\u066C\u0660\u0660\u0660"
       "\u066C\u0660\u0660\u0660",
       false},
      {kTyped1e300, false},
      {"250,000", true},
  };
  Shop shop;
  const auto storedPrices = [&] {
    return shop.harness.texts("SELECT id || '=' || quote(price) FROM commerce_product_prices "
                              "ORDER BY id");
  };
  const auto before = storedPrices();
  store::SyncedProduct rice;
  for (const store::SyncedProduct& product : shop.app().syncedProducts.get()) {
    if (product.id == "q") rice = product;
  }
  ASSERT_EQ(rice.id, "q");

  for (const auto& c : prices) {
    SCOPED_TRACE(c.typed.substr(0, 24));
    ProductEditorModel editor;
    editor.setContext(&shop.context);
    editor.edit(rice, false);
    editor.setPriceText(QString::fromStdString(c.typed));
    EXPECT_EQ(editor.canSave(), c.accepted);
    EXPECT_EQ(editor.validationMessage(),
              c.accepted ? QString() : q(state::kToastAmountTooLarge));
    EXPECT_EQ(editor.priceText(), QString::fromStdString(c.typed));
    EXPECT_FALSE(showsNoAmount(editor.validationMessage()));

    NotFoundSheetModel sheet;
    sheet.setContext(&shop.context);
    sheet.setBarcode(QStringLiteral("0000999"));
    sheet.setName(QStringLiteral("شاي"));
    sheet.setPriceText(QString::fromStdString(c.typed));
    EXPECT_EQ(sheet.canSave(), c.accepted);
    EXPECT_EQ(sheet.message(), c.accepted ? QString() : q(state::kToastAmountTooLarge));
    EXPECT_EQ(sheet.priceText(), QString::fromStdString(c.typed));

    if (!c.accepted) {
      // A save while refused writes nothing and queues nothing.
      editor.save();
      sheet.save();
      settle(shop.harness);
      EXPECT_EQ(storedPrices(), before);
      EXPECT_TRUE(shop.harness.texts("SELECT data FROM ks_crud").empty());
    }
  }

  // The save itself refuses what the forms would not send.
  shop.harness.state().toasts.set({});
  store::SyncedProduct tooDear = rice;
  tooDear.price = 5e12;
  EXPECT_FALSE(shop.harness.run(shop.app().saveProduct(tooDear, false)));
  EXPECT_TRUE(toastShown(shop.harness, state::kToastAmountTooLarge));
  store::SyncedProduct unread = rice;
  unread.price.reset();
  EXPECT_FALSE(shop.harness.run(shop.app().saveProduct(unread, false)));
  EXPECT_TRUE(toastShown(shop.harness, state::kAmountUnreadable));
  EXPECT_EQ(storedPrices(), before);
  EXPECT_TRUE(shop.harness.texts("SELECT data FROM ks_crud").empty());
}

// ---- Synced rows

struct StoredCase {
  const char* name;
  std::string qty = "1";
  std::string unitPrice = "5";
  std::string discount = "0";
  std::string payment = "";  // "": no payment
  bool unreadable = true;
  // Every row reads, but the customer's two orders sum past the bound: the balance is refused.
  bool sumPastBound = false;
};

const std::vector<StoredCase>& storedCases() {
  static const std::vector<StoredCase> all{
      {.name = "a line just under the bound",
       .unitPrice = kJustUnder,
       .unreadable = false,
       .sumPastBound = true},
      {.name = "a line at the bound", .unitPrice = kAtTheBound},
      {.name = "a line over the bound", .unitPrice = "5e12"},
      {.name = "an infinite line", .unitPrice = "9e999"},
      {.name = "a line of 1e300", .unitPrice = "1e300"},
      {.name = "a unit price of text", .unitPrice = "'abc'"},
      {.name = "half a unit", .qty = "2.5"},
      {.name = "a quantity of text", .qty = "'two'"},
      {.name = "a billion units at 100,000", .qty = "1000000000", .unitPrice = "100000"},
      {.name = "a discount of text", .discount = "'abc'"},
      {.name = "an infinite discount", .discount = "9e999"},
      {.name = "a payment of text", .payment = "'abc'"},
      {.name = "a payment of 1e300", .payment = "1e300"},
      {.name = "a payment at the bound", .payment = kAtTheBound},
      {.name = "a payment just under the bound", .payment = kJustUnder, .unreadable = false},
  };
  return all;
}

TEST(AmountsCheckedOnce, AStoredRowThatIsNoAmountReadsAsUnreadableAndShowsNoFigureAnywhere) {
  for (const StoredCase& c : storedCases()) {
    SCOPED_TRACE(c.name);
    Shop shop;
    const std::string day = model::dayString(shop.app().now());
    std::vector<std::string> rows = orderRows("o1", c.qty, c.unitPrice, c.discount, false, day);
    const auto loaded = orderRows("o2", c.qty, c.unitPrice, c.discount, true, day);
    rows.insert(rows.end(), loaded.begin(), loaded.end());
    if (!c.payment.empty()) rows.push_back(paymentRow("pay", c.payment, day));
    shop.write(rows, 2, c.payment.empty() ? 0 : 1);
    const bool orderUnreadable = c.unreadable && c.payment.empty();
    const bool balanceRefused = c.unreadable || c.sumPastBound;

    // The store's read: the one place the fact is made.
    const auto storedRows = shop.harness.run(shop.harness.store().loadOrders());
    for (const auto& row : storedRows) {
      // The billion units are each readable; it is their line that is past the bound.
      EXPECT_EQ(row.unreadable, orderUnreadable) << row.orderId;
    }
    const auto storedPayments = shop.harness.run(shop.harness.store().loadPayments());
    for (const auto& row : storedPayments) EXPECT_EQ(row.unreadable, c.unreadable) << row.id;
    EXPECT_EQ(shop.app().balance("bad").has_value(), !balanceRefused);
    EXPECT_TRUE(shop.app().balance("good").has_value());
    const std::shared_ptr<const model::Ledger> built = shop.app().customerLedger("bad");

    CustomerHubModel hub;
    hub.setContext(&shop.context);
    ClientPickerModel picker;
    picker.setContext(&shop.context);
    CartPaneModel pane;
    pane.setContext(&shop.context);
    ShellHeaderModel header;
    header.setContext(&shop.context);
    CustomerOverviewModel overview;
    overview.setShopId(QStringLiteral("bad"));
    overview.setContext(&shop.context);
    ActivityFeedModel feed;
    feed.setShopId(QStringLiteral("bad"));
    feed.setContext(&shop.context);
    VanManifestModel manifest;
    manifest.setContext(&shop.context);
    manifest.setVanId(QStringLiteral("van"));
    OrderPickerModel loadPicker;
    loadPicker.setContext(&shop.context);
    settle(shop.harness);

    // One balance: the screens took the one ledger the app state built, and show its figure.
    EXPECT_EQ(shop.app().customerLedger("bad"), built);
    if (!balanceRefused) {
      EXPECT_EQ(hub.balance(), built->balance);
      EXPECT_EQ(header.ledgerBalance(), built->balance);
    }
    // The balance: every screen of the customer says it cannot be read, or all show a figure.
    EXPECT_EQ(hub.balanceRefused(), balanceRefused);
    EXPECT_EQ(header.balanceRefused(), balanceRefused);
    EXPECT_EQ(pane.bannerRefused(), balanceRefused);
    if (balanceRefused) {
      EXPECT_EQ(hub.debtLabel(), q(customers_texts::kBalanceRefused));
      EXPECT_EQ(header.balanceRefusedText(), q(shell_texts::kBalanceRefused));
      EXPECT_FALSE(header.stripDebt());
      EXPECT_TRUE(pane.bannerAmountText().isEmpty());
      EXPECT_FALSE(overview.hasDebt());
      EXPECT_EQ(overview.figures()[1].toMap()[QStringLiteral("value")].toString(),
                q(customers_texts::kNoNumber));
    }
    for (const ClientPickerRows::Row& row :
         static_cast<ClientPickerRows*>(picker.rows())->rows()) {
      if (row.shopId != QStringLiteral("bad")) continue;
      EXPECT_EQ(row.refused, balanceRefused);
      if (balanceRefused) {
        EXPECT_EQ(row.balanceText, q(customers_texts::kBalanceRefused));
      }
      EXPECT_FALSE(showsNoAmount(row.balanceText)) << row.balanceText.toStdString();
    }
    EXPECT_FALSE(showsNoAmount(hub.debtLabel()));
    EXPECT_FALSE(showsNoAmount(header.chipLabel()));
    EXPECT_FALSE(showsNoAmount(pane.bannerAmountText()));

    // The feed: the order's and the payment's amounts, opened and closed.
    feed.toggle(QStringLiteral("o1"));
    settle(shop.harness);
    for (const QVariantMap& row : feed.entryList().rows()) {
      const QString kind = row[QStringLiteral("kind")].toString();
      const bool rowUnreadable = kind == QStringLiteral("order") ? orderUnreadable : c.unreadable;
      const QString figure = row[kind == QStringLiteral("order") ? QStringLiteral("total")
                                                                 : QStringLiteral("amount")]
                                 .toString();
      EXPECT_EQ(figure == q(customers_texts::kAmountUnreadable), rowUnreadable)
          << figure.toStdString();
      EXPECT_FALSE(showsNoAmount(figure)) << figure.toStdString();
      for (const QVariant& total : row[QStringLiteral("totals")].toList()) {
        const QString amount = total.toMap()[QStringLiteral("amount")].toString();
        EXPECT_FALSE(showsNoAmount(amount)) << amount.toStdString();
      }
      for (const QVariant& line : row[QStringLiteral("lines")].toList()) {
        EXPECT_FALSE(showsNoAmount(line.toMap()[QStringLiteral("amount")].toString()));
        EXPECT_FALSE(showsNoAmount(line.toMap()[QStringLiteral("qtyPrice")].toString()));
      }
    }

    // The reprint and the shared receipt: no paper is made of it.
    EXPECT_EQ(feed.receiptFor(QStringLiteral("o1")).has_value(), !orderUnreadable);
    OrderReceiptSource source;
    source.setFeed(&feed);
    source.setOrderId(QStringLiteral("o1"));
    EXPECT_EQ(source.receiptToShare().has_value(), !orderUnreadable);

    // The van manifest and the order-load picker.
    ASSERT_EQ(manifest.orderRows().count(), 1);
    ASSERT_EQ(loadPicker.orderRows().count(), 1);
    for (van::RowListModel* rowsOf : {&manifest.orderRows(), &loadPicker.orderRows()}) {
      const QString total = rowsOf->value(0, QStringLiteral("totalText")).toString();
      EXPECT_EQ(total == q(van_texts::kAmountUnreadable), orderUnreadable) << total.toStdString();
      EXPECT_FALSE(showsNoAmount(total)) << total.toStdString();
      EXPECT_FALSE(showsNoAmount(rowsOf->value(0, QStringLiteral("units")).toString()));
    }
  }
}

TEST(AmountsCheckedOnce, ACartOfAProductWhosePriceCannotBeReadShowsNoFigureAndSaysWhy) {
  for (const std::string& price :
       {std::string("9e999"), std::string("1e300"), std::string("'abc'"),
        std::string(kAtTheBound)}) {
    SCOPED_TRACE(price);
    Shop shop(price);
    ASSERT_TRUE(model::catalogProductIndex().at("p").unreadable);
    CartPaneModel pane;
    pane.setContext(&shop.context);
    pane.setQty(QStringLiteral("q"), 2);
    pane.setQty(QStringLiteral("p"), 3);
    settle(shop.harness);
    ASSERT_EQ(shop.app().activeCart().size(), 2u);

    for (const CartLineRow& row : pane.lines()->rows()) {
      for (const QString& figure : {row.priceText, row.catalogPriceText, row.lineTotalText}) {
        EXPECT_FALSE(showsNoAmount(figure)) << figure.toStdString();
      }
      if (row.productId == QStringLiteral("p")) {
        EXPECT_EQ(row.priceText, q(order_texts::kNoFigure));
        EXPECT_EQ(row.lineTotalText, q(order_texts::kNoFigure));
      }
    }
    EXPECT_EQ(pane.subtotalText(), q(order_texts::kNoFigure));
    EXPECT_EQ(pane.totalText(), q(order_texts::kNoFigure));
    EXPECT_TRUE(pane.confirmAmount().isEmpty());
    EXPECT_FALSE(showsNoAmount(pane.confirmLabel())) << pane.confirmLabel().toStdString();

    // Placing says why, and the cart stays as the rep left it.
    shop.harness.state().toasts.set({});
    EXPECT_FALSE(shop.app().placeOrderFromCart(model::OrderStatus::confirmed).has_value());
    settle(shop.harness);
    EXPECT_TRUE(toastShown(shop.harness, state::kToastPriceUnreadable));
    EXPECT_FALSE(toastShown(shop.harness, state::kToastBelowMinimumPrice));
    EXPECT_EQ(shop.app().activeCart().at("p"), 3);
    EXPECT_EQ(shop.app().activeCart().at("q"), 2);
  }
}

}  // namespace
}  // namespace dz::ui::amounts_checked_once
