// The cart pane's view-model over a real app state: header, banner, source button, rows,
// footer texts, the discount editor and its reactions, and the commits.
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "state/app_state.h"
#include "store/edit_cart.h"
#include "store/testing/fake_edit_cart_host.h"
#include "ui/catalog/stepper_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/cart_totals.h"
#include "ui/order/order_texts.h"
#include "ui/order/order_workspace_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::q;

namespace t = order_texts;

// Gives every test a pane already bound to the fixture's context, with source controls on. Tests
// change the cart through the pane or directly through the app state, then read the pane's
// properties; before reading what a direct state change should show, they call settle().
class CartPane : public testing::OrderStateFixture {
 protected:
  CartPane() {
    pane.setShowsSourceControls(true);
    pane.setContext(&context);
  }
  // Callers look a row up again after each change instead of holding on to the reference, since a
  // redraw may replace the rows. An unknown id records a failure without stopping the test.
  const CartLineRow& row(const std::string& productId) {
    for (const CartLineRow& r : pane.lines()->rows()) {
      if (r.productId == QString::fromStdString(productId)) return r;
    }
    ADD_FAILURE() << "no row " << productId;
    // Static, so the reference returned for a missing row stays valid after the call.
    static CartLineRow none;
    return none;
  }
  std::string sqlText(const std::string& sql) {
    const auto values = h.texts(sql);
    return values.empty() ? std::string("<none>") : values.front();
  }

  // Runs what the tap queued: the state's tasks and the pane's deferred redraw.
  void settle() {
    // The order matters: sendPostedEvents delivers only what has been posted by then, so the
    // state's tasks run first to let the pane post its redraw, and the last poll runs tasks the
    // redraw itself queued.
    h.poll();
    QCoreApplication::sendPostedEvents();
    h.poll();
  }

  // As a member of the derived fixture, the pane is destroyed before the base's members, so it
  // never outlives the state it watches.
  CartPaneModel pane;
};

TEST_F(CartPane, AnEmptyCartShowsOnlyTheEmptyStateWithTheCustomersName) {
  EXPECT_TRUE(pane.isEmpty());
  EXPECT_EQ(pane.title(), q("سوبرماركت النور"));
  EXPECT_EQ(pane.emptyMessage(), q(t::kEmptyMessagePrefix) + q("سوبرماركت النور."));
  EXPECT_FALSE(pane.showSourceButton());
  EXPECT_EQ(pane.totalQuantity(), 0);
  EXPECT_EQ(pane.lines()->rowCount(), 0);

  // No settle() here: a change made through the pane's own setter has to be visible as soon as the
  // call returns.
  pane.setQty("p", 1);
  EXPECT_FALSE(pane.isEmpty());
  EXPECT_EQ(pane.totalQuantity(), 1);
  EXPECT_EQ(pane.quantityPillText(), q("1 قطعة"));
  EXPECT_TRUE(pane.showSourceButton());
  EXPECT_EQ(pane.clearMessage(), q("سيتم حذف كل الأصناف من طلب سوبرماركت النور الحالي."));

  // The clear confirmation empties the cart.
  pane.requestClear();
  EXPECT_TRUE(pane.confirmClear());
  pane.acceptClear();
  EXPECT_FALSE(pane.confirmClear());
  EXPECT_TRUE(pane.isEmpty());
}

// A delivered order of 3 units at 10 leaves a balance of 30, and a payment of 30 brings it to
// exactly 0, the edge at which the banner must go away again.
TEST_F(CartPane, TheOverdueBannerShowsForABalanceAboveZeroOnly) {
  EXPECT_FALSE(pane.showBanner());
  model::Order order;
  order.id = "o1";
  order.date = "2025-06-01";
  order.status = model::OrderStatus::delivered;
  order.items = {{"p", 3, 10.0, ""}};
  // The session orders are keyed by customer, and c1 is the customer the pane shows.
  app().sessionOrders.set({{"c1", {order}}});
  settle();
  EXPECT_TRUE(pane.showBanner());
  // The escapes are bidirectional isolates: one holds the whole amount left to right and an inner
  // one holds the currency sign, so the surrounding Arabic text cannot reorder them. The no-break
  // space keeps number and sign on one line.
  EXPECT_EQ(pane.bannerAmountText(), q("\u206630\u00A0\u2068₪\u2069\u2069"));
  model::Payment payment;
  payment.id = "pay";
  payment.date = "2025-06-02";
  payment.amount = 30;
  app().sessionPayments.set({{"c1", {payment}}});
  settle();
  EXPECT_FALSE(pane.showBanner());
}

// With 2 units at a catalogue price of 10, an override of 8.5 gives 17 and counts as lowered,
// while 12 gives 24 and does not. The catalogue price text stays 10 throughout, so a view has the
// figure to strike.
TEST_F(CartPane, PriceRowsShowLoweredPricesStruckAndRaisedOnesPlain) {
  pane.setQty("p", 2);
  struct Case {
    std::optional<double> override;
    bool lowered;
    const char* price;
    const char* total;
  };
  for (const Case& c : {Case{std::nullopt, false, "10", "20"}, Case{8.5, true, "8.5", "17"},
                        Case{12, false, "12", "24"}}) {
    // An empty override means the line has no price of its own and sells at the catalogue price.
    app().setPriceOverride(c.override, "p");
    settle();
    const CartLineRow& r = row("p");
    EXPECT_EQ(r.lowered, c.lowered);
    EXPECT_EQ(r.priceText, q(c.price));
    EXPECT_EQ(r.catalogPriceText, q("10"));
    EXPECT_EQ(r.lineTotalText, q(c.total));
    EXPECT_EQ(r.priceA11y, q("تعديل سعر زيت زيتون"));
  }
}

// Without a catalogue entry there is no price to fall back on, so price and line total stay hidden
// until the line gets its own: 3 units at 4 then show 12, which also counts in the subtotal.
TEST_F(CartPane, AProductMissingFromTheCatalogueShowsItsIdAndOnlyItsOwnPrice) {
  app().setQty("gone", 3);
  settle();
  const CartLineRow& r = row("gone");
  EXPECT_FALSE(r.inCatalog);
  EXPECT_EQ(r.name, q(t::kNotInCatalog));
  EXPECT_FALSE(r.showPrice);
  EXPECT_FALSE(r.showLineTotal);
  EXPECT_FALSE(r.showSourceControl);
  app().setPriceOverride(4.0, "gone");
  settle();
  EXPECT_TRUE(row("gone").showPrice);
  EXPECT_EQ(row("gone").lineTotalText, q("12"));
  EXPECT_EQ(pane.subtotalText(), q("12"));
}

TEST_F(CartPane, TheLineNoteGaugeShowsFrom400BytesAndOneEditorIsOpenAtATime) {
  pane.setQty("p", 1);
  pane.setQty("q", 1);
  EXPECT_EQ(row("p").noteA11y, q(t::kAddLineNote));
  // The limit is counted in bytes. An ASCII letter is one byte in UTF-8, so the string's length
  // here equals its byte count.
  pane.setLineNote("p", QString(399, QLatin1Char('a')));
  EXPECT_FALSE(row("p").noteGaugeVisible);
  EXPECT_EQ(row("p").noteA11y, q(t::kEditLineNote));
  pane.setLineNote("p", QString(400, QLatin1Char('a')));
  EXPECT_TRUE(row("p").noteGaugeVisible);
  // 400 of the 500 bytes allowed gives 0.8, the value at which the gauge first shows.
  EXPECT_DOUBLE_EQ(row("p").noteGaugeValue, 0.8);
  pane.setLineNote("p", QString(600, QLatin1Char('a')));  // cut to 500 bytes
  EXPECT_EQ(row("p").note.size(), 500);
  EXPECT_DOUBLE_EQ(row("p").noteGaugeValue, 1.0);

  // One product id records which note is open, so opening q's note closes p's, and toggling the
  // open one leaves the id empty.
  pane.toggleNote("p");
  EXPECT_TRUE(row("p").noteOpen);
  pane.toggleNote("q");
  EXPECT_FALSE(row("p").noteOpen);
  EXPECT_TRUE(row("q").noteOpen);
  pane.toggleNote("q");
  EXPECT_EQ(pane.expandedNote(), QString());
}

// The chip depends on a source stored for the line itself. Until then the line follows the cart's
// source, and clearing its own puts it back to that.
TEST_F(CartPane, ALineWithItsOwnSourceShowsTheChipUntilItsXIsTapped) {
  pane.setQty("p", 1);
  EXPECT_EQ(pane.sourceName(), q("سيارة التوزيع"));
  EXPECT_TRUE(row("p").showSourceControl);
  EXPECT_FALSE(row("p").ownSource);
  app().setLineSource(std::string("wh"), "p");
  settle();
  EXPECT_TRUE(row("p").ownSource);
  EXPECT_EQ(row("p").sourceChipText, q("📦 من: المستودع الرئيسي"));
  pane.clearLineSource("p");
  EXPECT_FALSE(row("p").ownSource);
}

// The van holds 10 of p, so 10 units still fit and 11 are short. With no location rows left there
// is nothing to compare with, and the same 11 units no longer count as short.
TEST_F(CartPane, TheCartSourceIsShortWhenItDoesNotHoldEveryLine) {
  pane.setQty("p", 10);
  EXPECT_FALSE(pane.sourceShort());
  pane.setQty("p", 11);
  EXPECT_TRUE(pane.sourceShort());
  // No location at all: "اختر موقعًا" and no pill.
  app().applyLocationRows({});
  settle();
  EXPECT_EQ(pane.sourceName(), q(t::kChooseLocation));
  EXPECT_FALSE(pane.sourceShort());
}

// The line gets its own source and both sheets are asked for, so the switch has to win over stored
// state and direct calls alike. The price sheet still opens, because the switch covers source
// controls only.
TEST_F(CartPane, WithoutSourceControlsNoSourceButtonControlOrSheetShows) {
  pane.setShowsSourceControls(false);
  pane.setQty("p", 1);
  app().setLineSource(std::string("wh"), "p");
  pane.openSourcePicker();
  pane.openLineSource("p");
  EXPECT_FALSE(pane.showSourceButton());
  EXPECT_FALSE(row("p").showSourceControl);
  EXPECT_FALSE(pane.cartSourceSheetOpen());
  EXPECT_FALSE(pane.lineSourceSheetOpen());
  pane.openPriceEdit("p");
  EXPECT_TRUE(pane.priceSheetOpen());
}

// Runs each text through open, type and confirm, then checks the stored amount, the order total
// and the field's rewritten text. The editor closes even when the text is refused.
TEST_F(CartPane, TheDiscountEditorReadsRoundsAndStoresTheTypedAmount) {
  pane.setQty("p", 6);  // net 60
  struct Case {
    double increment;
    const char* typed;
    double stored;
    const char* total;
    const char* textAfter;
  };
  // With an increment of 0.5, 5.3 is stored as 5.5 and 60 becomes 54.5. Arabic digits with their
  // own decimal mark read as 12.5. A discount of 1,250 is stored whole although the total stops at
  // 0. A leading space, letters, a minus sign or "inf" store 0 and empty the field.
  const Case cases[] = {
      {0, "5", 5, "55", "5"},
      {0.5, "5.3", 5.5, "54.5", "5.5"},
      {0, "١٢٫٥", 12.5, "47.5", "12.5"},
      {0, "1,250", 1250, "0", "1,250"},
      {0, " 5", 0, "60", ""},
      {0, "abc", 0, "60", ""},
      {0, "-5", 0, "60", ""},
      {0, "inf", 0, "60", ""},
  };
  // The cases share one cart, so each starts from the discount the one before left. The text with
  // a leading space follows 1,250, which shows that refused text replaces the stored amount with 0
  // instead of keeping it.
  for (const Case& c : cases) {
    rounding(c.increment);
    pane.openDiscount();
    EXPECT_TRUE(pane.showDisc());
    pane.editDiscountText(q(c.typed));
    pane.confirmDiscount();
    EXPECT_FALSE(pane.showDisc()) << c.typed;
    EXPECT_DOUBLE_EQ(app().discounts.get().at("c1"), c.stored) << c.typed;
    EXPECT_EQ(pane.totalText(), q(c.total)) << c.typed;
    EXPECT_EQ(pane.discText(), q(c.textAfter)) << c.typed;
  }
  // Opening the editor starts from the stored discount; cancel removes it.
  rounding(0);
  pane.editDiscountText("7");
  pane.confirmDiscount();
  pane.openDiscount();
  EXPECT_EQ(pane.discText(), QStringLiteral("7"));
  EXPECT_TRUE(pane.hasDiscount());
  EXPECT_EQ(pane.discountText(), QStringLiteral("7"));
  pane.cancelDiscount();
  EXPECT_DOUBLE_EQ(app().discounts.get().at("c1"), 0);
  EXPECT_FALSE(pane.hasDiscount());
  EXPECT_EQ(pane.discText(), QString());
}

// The field takes over the stored discount when the amount changes, not at every notification;
// otherwise an unrelated redraw would rewrite what the user is typing.
TEST_F(CartPane, TheDiscountFieldFollowsTheCartAndAnotherCustomerClosesTheEditors) {
  pane.setQty("p", 6);
  app().setDiscount(5);
  settle();
  EXPECT_EQ(pane.discText(), QStringLiteral("5"));
  pane.openDiscount();
  // A half-typed number: it already reads as 5, but rewriting it as "5" would take away the point
  // just typed.
  pane.editDiscountText("5.");
  app().setDiscount(5);  // the same amount again: typing is not disturbed
  settle();
  EXPECT_EQ(pane.discText(), QStringLiteral("5."));
  // A different amount does replace the typed text, even while the editor is open.
  app().setDiscount(7);
  settle();
  EXPECT_EQ(pane.discText(), QStringLiteral("7"));

  // Leaves both a note and the discount editor open, so the change of customer has something to
  // close.
  pane.toggleNote("p");
  pane.openDiscount();
  app().activeTab.set("c2");  // no discount there
  settle();
  EXPECT_FALSE(pane.showDisc());
  EXPECT_EQ(pane.expandedNote(), QString());
  EXPECT_EQ(pane.discText(), QString());
  EXPECT_EQ(pane.title(), q("بقالة الأمل"));
}

TEST_F(CartPane, FooterTextsDatesModeAndTheOrderNoteGauge) {
  pane.setQty("p", 3);
  app().setPriceOverride(8.0, "p");
  pane.setQty("q", 3);
  app().setPriceOverride(6.0, "q");
  settle();
  // The subtotal counts p at its catalogue price, 3 × 10 = 30, and q at its own price, 3 × 6 = 18,
  // which makes 48. Only p's reduction, 3 × 2 = 6, shows as an item discount, and 48 - 6 leaves
  // 42.
  EXPECT_EQ(pane.subtotalText(), QStringLiteral("48"));
  EXPECT_TRUE(pane.showItemDiscount());
  EXPECT_EQ(pane.itemDiscountText(), QStringLiteral("-6"));
  EXPECT_EQ(pane.totalText(), QStringLiteral("42"));
  EXPECT_EQ(pane.confirmIcon(), QStringLiteral("checkCircle"));
  EXPECT_EQ(pane.confirmLabel(), q("تأكيد الطلب · \u206642 \u2068₪\u2069\u2069"));
  // Its two parts, for a button that stacks them: the title over the amount.
  EXPECT_EQ(pane.confirmHeading(), q("تأكيد الطلب"));
  EXPECT_EQ(pane.confirmAmount(), q("\u206642 \u2068₪\u2069\u2069"));
  EXPECT_TRUE(pane.showDraft());

  // The date range is 30 days either side of the business day (the harness: 2025-06-15).
  EXPECT_TRUE(pane.isNewOrder());
  EXPECT_EQ(pane.orderDay(), QStringLiteral("2025-06-15"));
  EXPECT_EQ(pane.firstDay(), QStringLiteral("2025-05-16"));
  EXPECT_EQ(pane.lastDay(), QStringLiteral("2025-07-15"));
  pane.setOrderDate("2025-06-20");
  EXPECT_EQ(pane.orderDay(), QStringLiteral("2025-06-20"));
  pane.setOrderDate("2025-09-01");  // held within the range by the app state
  EXPECT_EQ(pane.orderDay(), QStringLiteral("2025-07-15"));
  EXPECT_EQ(pane.fulfillmentMode(), QStringLiteral("van"));
  pane.setFulfillmentMode("delivery");
  EXPECT_EQ(pane.fulfillmentMode(), QStringLiteral("delivery"));

  pane.setOrderNote(QString(1599, QLatin1Char('n')));
  EXPECT_FALSE(pane.orderNoteGaugeVisible());
  pane.setOrderNote(QString(1600, QLatin1Char('n')));
  EXPECT_TRUE(pane.orderNoteGaugeVisible());
  // 1600 gives 0.8, so the gauge is full at 2000; one character fewer keeps it hidden.
  EXPECT_DOUBLE_EQ(pane.orderNoteGaugeValue(), 0.8);
}

// A tap on a catalogue card's stepper reaches the cart through the workspace; the app state then
// notifies several properties (the cart, its notes, its prices). The pane redraws once for it.
TEST_F(CartPane, OneStepperTapOnACardRefreshesThePaneOnce) {
  // The workspace and the pane share one context, so a quantity set in the first reaches the
  // second only through the app state.
  OrderWorkspaceModel workspace;
  workspace.setContext(&context);
  // Lets the redraws caused by the set-up finish before the spy starts, so that they are not
  // counted against the first tap.
  settle();
  QSignalSpy refreshes(&pane, &CartPaneModel::refreshed);
  struct Tap {
    const char* what;
    const char* productId;
    int qty;
    int totalQuantity;
    int rows;
  };
  // The taps build on one another: p goes to 1 and then 2, q adds a third unit and a second row,
  // and taking p to 0 leaves q's single unit in one row.
  for (const Tap& tap : {Tap{"the first unit adds a line", "p", 1, 1, 1},
                         Tap{"plus on a line", "p", 2, 2, 1},
                         Tap{"a second product", "q", 1, 3, 2},
                         Tap{"minus to nothing removes the line", "p", 0, 1, 1}}) {
    SCOPED_TRACE(tap.what);
    refreshes.clear();
    workspace.setQty(tap.productId, tap.qty);
    settle();
    // Exactly one: zero would mean the pane missed the change, and more would mean the redraws of
    // several notifications were not folded together.
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(pane.totalQuantity(), tap.totalQuantity);
    EXPECT_EQ(pane.lines()->rowCount(), tap.rows);
  }
}

// ---- Commits

class CartCommit : public CartPane {};

TEST_F(CartCommit, ADoubleTapPlacesOneOrder) {
  pane.setQty("p", 2);
  QSignalSpy confirmed(&pane, &CartPaneModel::confirmed);
  pane.tapConfirm();
  EXPECT_TRUE(pane.committing());
  EXPECT_FALSE(pane.commitEnabled());
  // Both calls arrive while the first commit is still running, once through the button and once
  // past it, and neither may start another.
  pane.tapConfirm();
  pane.commitOrder();
  ASSERT_TRUE(h.waitUntil([&] { return !pane.committing(); }));
  EXPECT_EQ(confirmed.count(), 1);
  // The pane can finish before the order's row is readable, so the test waits for the row. The
  // extra poll after it gives a second order the chance to appear before the final count.
  ASSERT_TRUE(h.waitUntil([&] { return sqlText("SELECT count(*) FROM commerce_orders") == "1"; }));
  h.poll();
  EXPECT_EQ(sqlText("SELECT count(*) FROM commerce_orders"), "1");
  EXPECT_TRUE(pane.isEmpty());
  EXPECT_TRUE(pane.commitEnabled());
}

TEST_F(CartCommit, AShortageAsksFirstAndTheAlertsSecondButtonCommits) {
  pane.setQty("p", 12);  // the van holds 10
  EXPECT_EQ(pane.shortageMessage(), q(t::kShortageMessageNew));
  EXPECT_EQ(pane.shortageAction(), q(t::kConfirmSale));
  QSignalSpy confirmed(&pane, &CartPaneModel::confirmed);
  // With a shortage the tap only opens the alert. Dismissing it commits nothing and keeps the
  // cart, so a second tap asks again, and only accepting starts the commit.
  pane.tapConfirm();
  EXPECT_TRUE(pane.confirmOversell());
  EXPECT_FALSE(pane.committing());
  pane.dismissOversell();
  EXPECT_FALSE(pane.confirmOversell());
  pane.tapConfirm();
  pane.acceptOversell();
  EXPECT_FALSE(pane.confirmOversell());
  ASSERT_TRUE(h.waitUntil([&] { return confirmed.count() == 1 && !pane.committing(); }));

  // A confirm title of its own switches the alert to the wording for an edit, and its button takes
  // over that title.
  pane.setConfirmTitle(q("حفظ التعديل"));
  EXPECT_EQ(pane.shortageMessage(), q(t::kShortageMessageEdit));
  EXPECT_EQ(pane.shortageAction(), q("حفظ التعديل"));
}

// With no customer the same button changes its job: the tap emits a request to choose one instead
// of committing, and there is no amount or draft to offer.
TEST_F(CartCommit, WithoutACustomerTheButtonAsksForOne) {
  app().activeTab.set("");
  pane.setQty("p", 1);
  EXPECT_EQ(pane.confirmIcon(), QStringLiteral("store"));
  EXPECT_EQ(pane.confirmLabel(), q(t::kChooseCustomer));
  EXPECT_EQ(pane.confirmHeading(), q(t::kChooseCustomer));
  EXPECT_EQ(pane.confirmAmount(), QString());
  EXPECT_FALSE(pane.showDraft());
  QSignalSpy asked(&pane, &CartPaneModel::selectCustomerRequested);
  pane.tapConfirm();
  EXPECT_EQ(asked.count(), 1);
  EXPECT_FALSE(pane.committing());
}

TEST_F(CartCommit, ARefusedConfirmLeavesThePaneUsableAndReportsNothing) {
  pane.setQty("p", 1);
  app().setPriceOverride(5.0, "p");  // below the minimum of 9: the app state refuses
  QSignalSpy confirmed(&pane, &CartPaneModel::confirmed);
  pane.tapConfirm();
  // The spy is read only once no commit is running, so a late signal cannot slip past the check.
  // The cart is still filled, which lets the user correct the price and try again.
  ASSERT_TRUE(h.waitUntil([&] { return !pane.committing(); }));
  EXPECT_EQ(confirmed.count(), 0);
  EXPECT_TRUE(pane.commitEnabled());
  EXPECT_FALSE(pane.isEmpty());
}

TEST_F(CartCommit, ADraftIsSavedAndReported) {
  pane.setQty("p", 1);
  QSignalSpy confirmed(&pane, &CartPaneModel::confirmed);
  pane.commitDraft();
  // The second call comes while the first draft is being saved and must be ignored: one signal and
  // one pending order result.
  pane.commitDraft();
  ASSERT_TRUE(h.waitUntil([&] { return !pane.committing(); }));
  EXPECT_EQ(confirmed.count(), 1);
  EXPECT_EQ(sqlText("SELECT status FROM commerce_orders"), "pending");
  EXPECT_EQ(sqlText("SELECT count(*) FROM commerce_orders"), "1");
}

TEST_F(CartCommit, ButtonsWaitForTheStoreAndForAnEditedOrdersSources) {
  pane.setQty("p", 1);
  app().isStoreReady.set(false);
  settle();
  EXPECT_FALSE(pane.commitEnabled());
  // Called directly, as if the disabled button had been tapped: the pane itself has to refuse, not
  // just the view.
  pane.tapConfirm();
  EXPECT_FALSE(pane.committing());
  app().isStoreReady.set(true);
  settle();
  EXPECT_TRUE(pane.commitEnabled());

  // An edited order: no date, mode or draft, and nothing to commit until its sources load.
  auto host = std::make_shared<store::FakeEditCartHost>(h.main().executor());
  // Set before the cart is created, so the read of the sources is held back no matter which step
  // starts it.
  host->holdSourcesRead = true;
  model::Order order;
  order.id = "o-9";
  order.number = "ORD-9";
  order.status = model::OrderStatus::confirmed;
  order.items = {{"p", 2, 10.0, ""}};
  model::Shop shop;
  shop.id = "c1";
  shop.name = "سوبرماركت النور";
  auto edit = std::make_shared<store::EditCart>(host, order, shop);
  CartPaneModel edited;
  edited.setBackend(CartBackendRef::forEditCart(edit, &edited));
  edited.setConfirmTitle(q("حفظ التعديل"));
  edited.setContext(&context);
  h.poll();
  EXPECT_EQ(edited.title(), q("تعديل الطلب ORD-9"));
  EXPECT_FALSE(edited.isNewOrder());
  EXPECT_FALSE(edited.showDraft());
  EXPECT_FALSE(edited.showBanner());
  EXPECT_FALSE(edited.commitEnabled());
  host->releaseSourcesRead();
  ASSERT_TRUE(h.waitUntil([&] {
    // The button's state changes with a deferred redraw, so the condition delivers posted events
    // itself on each round of the wait.
    QCoreApplication::sendPostedEvents();
    return edited.commitEnabled();
  }));
  // 2 units at 10 make the 20 that follows the title.
  EXPECT_EQ(edited.confirmLabel(), q("حفظ التعديل · \u206620 \u2068₪\u2069\u2069"));
  EXPECT_EQ(edited.confirmHeading(), q("حفظ التعديل"));
  QSignalSpy confirmed(&edited, &CartPaneModel::confirmed);
  edited.tapConfirm();
  ASSERT_TRUE(h.waitUntil([&] { return !edited.committing(); }));
  EXPECT_EQ(confirmed.count(), 1);
  // An assertion rather than an expectation, because the next line indexes the first edit.
  ASSERT_EQ(host->edits.size(), 1u);
  EXPECT_EQ(host->edits[0].items.size(), 1u);
}

// ---- Quantities at the edge of what a stored integer and a QML real hold

class StepperQuantityLimits : public testing::OrderStateFixture {
 protected:
  StepperQuantityLimits() {
    // Given away, so that only the quantity is at stake: at a price, a line of 2^53 units is past
    // what a sum of money holds and the cart refuses it for that (AmountsCheckedOnce).
    app().applyCatalogRows({product("p", "زيت زيتون", "كرتون", 0, {}),
                            product("q", "أرز", "كيس", 0, {})});
    pane.setContext(&context);
    workspace.setContext(&context);
  }
  // The cart's quantity of `productId`, 0 when it has no line.
  std::int64_t cartQty(const std::string& productId) {
    const auto cart = app().activeCart();
    const auto line = cart.find(productId);
    return line == cart.end() ? 0 : line->second;
  }

  CartPaneModel pane;
  OrderWorkspaceModel workspace;
};

// Up to 2^53 a double holds every whole number exactly. Past it there are gaps: 2^53 + 1 has no
// double of its own and becomes 2^53.
constexpr std::int64_t kTwoTo53 = std::int64_t{1} << 53;

// Each text typed into a line's stepper (quantity 5) and committed, the requested quantity
// handed on as the stepper's QML signal does, as a real, to the cart pane and to the workspace.
TEST_F(StepperQuantityLimits, ATypedQuantityReachesTheCartOnlyWhenARealCarriesItExactly) {
  struct Case {
    const char* text;
    std::int64_t stored;  // 5: refused, the field shows 5 again
  };
  const Case cases[] = {
      {"9007199254740992", kTwoTo53},
      {"٩٠٠٧١٩٩٢٥٤٧٤٠٩٩٢", kTwoTo53},  // 2^53 in Arabic-Indic digits
      {"9,007,199,254,740,991", kTwoTo53 - 1},
      {"9007199254740993", 5},  // a real reads it as 2^53
      {"4611686018427387904", 5},  // 2^62
      {"9223372036854775807", 5},  // a real reads it as 2^63, beyond every 64-bit integer
      {"٩٢٢٣٣٧٢٠٣٦٨٥٤٧٧٥٨٠٧", 5},
      {"123456789012345678901234567890", 5},
  };
  for (const Case& c : cases) {
    for (const bool viaWorkspace : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (viaWorkspace ? " (workspace)" : " (cart pane)"));
      // Puts the line back to 5 each time, since an accepted case leaves a huge quantity behind.
      pane.setQty("p", 5);
      ASSERT_EQ(cartQty("p"), 5);
      // A new stepper for each pass, so its connection ends with it and cannot send a later pass's
      // quantity twice.
      StepperModel stepper;
      stepper.setQty(5);
      QObject::connect(&stepper, &StepperModel::changeRequested, [&](qint64 qty) {
        // This conversion would turn 9007199254740993 into 2^53, which the owners accept. Such a
        // text must therefore be refused by the stepper before it emits the signal; the owners
        // could no longer tell.
        const double real = static_cast<double>(qty);
        if (viaWorkspace) {
          workspace.setQty("p", real);
        } else {
          pane.setQty("p", real);
        }
      });
      stepper.edit(QString::fromUtf8(c.text));
      stepper.commit();
      EXPECT_EQ(cartQty("p"), c.stored);
      if (c.stored == 5) {
        EXPECT_EQ(stepper.text(), q("5"));
      }
    }
  }
}

// Reals no stepper sends, handed to the owners straight from QML: refused before any conversion,
// the line keeps its quantity; a whole real within reach is stored, and 0 still removes the line.
TEST_F(StepperQuantityLimits, TheOwnersRefuseARealNoQuantityCanHold) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double qty;
    std::int64_t stored;  // 5: refused
  };
  // 2^53 + 2 is an exact double and is refused for its size alone. 2^63 does not fit a 64-bit
  // integer, so converting it would be undefined, while -2^63 would fit and is still refused. NaN
  // fails every ordinary comparison, so a range check must be written to reject it.
  const Case cases[] = {
      {9007199254740992.0, kTwoTo53},
      {9007199254740994.0, 5},        // 2^53 + 2
      {9223372036854775808.0, 5},     // 2^63
      {-9223372036854775808.0, 5},    // -2^63
      {1e30, 5},
      {2.5, 5},
      {kInf, 5},
      {-kInf, 5},
      {std::numeric_limits<double>::quiet_NaN(), 5},
      {0.0, 0},
  };
  for (const Case& c : cases) {
    for (const bool viaWorkspace : {false, true}) {
      SCOPED_TRACE(std::to_string(c.qty) + (viaWorkspace ? " (workspace)" : " (cart pane)"));
      pane.setQty("p", 5);
      if (viaWorkspace) {
        workspace.setQty("p", c.qty);
      } else {
        pane.setQty("p", c.qty);
      }
      EXPECT_EQ(cartQty("p"), c.stored);
    }
  }
}

// Lines stored with quantities near 2^62 (an order edited from elsewhere) do not wrap the
// cart's total quantity.
TEST_F(StepperQuantityLimits, TheCartsTotalQuantityHoldsAtTheEndOfTheRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t twoTo62 = std::int64_t{1} << 62;
  // The sum is 2^63, one more than the largest value, so it stays at the end of the range instead
  // of turning negative.
  EXPECT_EQ(totalQuantity({{"p", twoTo62}, {"q", twoTo62}}), kMax);
  EXPECT_EQ(totalQuantity({{"p", kMax}, {"q", 1}, {"r", 1}}), kMax);
  // The first two lines reach the maximum exactly, so it is the third that overflows.
  EXPECT_EQ(totalQuantity({{"p", twoTo62}, {"q", twoTo62 - 1}, {"r", twoTo62 - 1}}), kMax);
  EXPECT_EQ(totalQuantity({{"p", twoTo62}, {"q", twoTo62 - 1}}), kMax);  // exactly the end

  // Goes straight to the app state, because the pane's setter takes a real and refuses quantities
  // of this size.
  app().setQty("p", twoTo62);
  app().setQty("q", twoTo62);
  h.poll();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(pane.quantityPillText(), q("9223372036854775807 قطعة"));
}

}  // namespace
}  // namespace dz::ui
