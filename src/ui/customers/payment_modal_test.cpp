// The payment modal: how a typed amount reads, the quick amounts in every rounding mode, when
// the confirm button is enabled, and what a save records or rewrites in a real app state.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/customers/amount_text.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/customers/testing/customers_fixture.h"

namespace dz::ui {
namespace {

using testing::CustomersFixture;
using testing::makePayment;
using testing::makeShop;

// Each row gives a locale, a typed text and the amount it must read as, where nullopt means the
// text is refused. The second half turns the direction round: what amountFieldText writes must
// read back through readAmount as the same number.
TEST(PaymentModal, OnlyFiniteDecimalTextReadsAsAnAmount) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  struct Case {
    const QLocale* locale;
    const char* text;
    std::optional<double> amount;
  };
  const Case cases[] = {
      {&english, "12", 12},
      {&english, "12.5", 12.5},
      {&english, " 1,250.75 ", 1250.75},
      {&english, ".5", 0.5},
      {&english, "5.", 5},
      {&english, "-3", -3},
      {&english, "١٢٣٫٥", 123.5},      // Arabic-Indic digits and decimal separator
      {&english, "۱۲", 12},            // extended Arabic-Indic digits
      {&german, "12,5", 12.5},
      // "." is the decimal point in every locale, even where it groups.
      {&german, "12.5", 12.5},
      {&german, "1.250,5", std::nullopt},
      {&arabic, "١٬٢٥٠٫٥", 1250.5},
      {&english, "١٬٢٥٠", 1250},
      // A grouping separator only between groups of three digits of the whole part.
      {&english, "1,250", 1250},
      {&english, "1,234,567.5", 1234567.5},
      {&english, "12,5", std::nullopt},
      {&english, "1,2,3", std::nullopt},
      {&english, "1234,567", std::nullopt},
      {&english, "1,2345", std::nullopt},
      {&arabic, "١٢٬٥", std::nullopt},
      {&english, "", std::nullopt},
      {&english, "   ", std::nullopt},
      {&english, "inf", std::nullopt},
      {&english, "-inf", std::nullopt},
      {&english, "infinity", std::nullopt},
      {&english, "nan", std::nullopt},
      {&english, "NaN", std::nullopt},
      {&english, "0x10", std::nullopt},
      {&english, "1e3", std::nullopt},
      {&english, "1E3", std::nullopt},
      {&english, "+5", std::nullopt},
      {&english, "1.2.3", std::nullopt},
      {&english, ",5", std::nullopt},
      {&english, "5,", std::nullopt},
      {&english, "12abc", std::nullopt},
      {&english, "-", std::nullopt},
      {&english, ".", std::nullopt},
  };
  for (const Case& c : cases) {
    // The optionals are compared whole and exactly, so a refused text differs from one that reads
    // as 0. The typed text is printed on failure because the loop gives no other hint of which row
    // broke.
    EXPECT_EQ(readAmount(QString::fromUtf8(c.text), *c.locale), c.amount) << c.text;
  }
  // A number too large for a double is not infinity.
  EXPECT_EQ(readAmount(QString(400, QLatin1Char('9')), english), std::nullopt);
  // What the field shows reads back as the same amount.
  for (const double amount : {1250.0, 0.1, 1234567.125, 15.0}) {
    for (const QLocale* locale : {&english, &german, &arabic}) {
      // Three decimals are needed for this round trip: at two, 1234567.125 would lose its last
      // digit and could not read back equal.
      EXPECT_EQ(readAmount(amountFieldText(amount, *locale, 3), *locale), amount) << amount;
    }
  }
  // The field text carries no grouping separator, unlike the chips, which show the same value as
  // 1,250.
  EXPECT_EQ(amountFieldText(1250, english, 2).toStdString(), "1250");
  // At the currency's decimals, without the double's tail or trailing zeros.
  EXPECT_EQ(amountFieldText(1.1 * 3, english, 2).toStdString(), "3.3");
  // The double nearest to 2.675 lies slightly below it, so rounding the stored binary value
  // strictly would give 2.67. The expected 2.68 requires rounding the decimal number as a person
  // reads it.
  EXPECT_EQ(amountFieldText(2.675, english, 2).toStdString(), "2.68");
  EXPECT_EQ(amountFieldText(12.5, german, 2).toStdString(), "12,5");
}

TEST(PaymentModal, QuickAmountsAreCashRoundedInEveryMode) {
  struct Case {
    double balance;
    double increment;
    const char* mode;
    std::vector<std::string> texts;
    std::vector<double> values;
  };
  // With a step of 5, 1237.5 is 247.5 steps: "nearest" takes the tie up to 248 (1240) and "down"
  // takes 247 (1235). Its half, 618.75, is 123.75 steps, giving 620 or 615. With 0.25 and "down",
  // 10.3 is 41.2 steps, so 41 remain and the chip is 10.25. A step of 0 leaves 1250 and 625 as
  // they are.
  const Case cases[] = {
      {1250, 0, "nearest", {"كامل المبلغ1,250", "النصف625", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1250, 625, 1000, 500}},
      {-50, 0, "nearest", {"كامل المبلغ0", "النصف0", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {0, 0, 1000, 500}},
      {1237.5, 5, "nearest", {"كامل المبلغ1,240", "النصف620", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1240, 620, 1000, 500}},
      {1237.5, 5, " UP\n", {"كامل المبلغ1,240", "النصف620", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1240, 620, 1000, 500}},
      {1237.5, 5, "down", {"كامل المبلغ1,235", "النصف615", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1235, 615, 1000, 500}},
      {1237.5, 5, "sideways", {"كامل المبلغ1,240", "النصف620", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1240, 620, 1000, 500}},
      {999.99, 0.5, "up", {"كامل المبلغ1,000", "النصف500", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {1000, 500, 1000, 500}},
      {10.3, 0.25, "down", {"كامل المبلغ10.25", "النصف5", "١٠٠٠ · 1,000", "٥٠٠ · 500"},
       {10.25, 5, 1000, 500}},
  };
  for (const Case& c : cases) {
    model::TenantSettings tenant;
    tenant.roundingIncrement = c.increment;
    tenant.roundingMode = c.mode;
    tenant.currencyDecimals = 2;
    const auto chips = quickAmounts(c.balance, tenant);
    // This must be an ASSERT: the loop below indexes four chips, and going on with fewer would
    // read past the end of the vector.
    ASSERT_EQ(chips.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(chips[i].text.toStdString(), c.texts[i]) << c.balance << " " << c.mode;
      EXPECT_DOUBLE_EQ(chips[i].value, c.values[i]) << c.balance << " " << c.mode;
    }
  }
}

// The model is a member while the context and harness come from the base class, so the model is
// destroyed first and never outlives the context it was given.
class PaymentModalState : public ::testing::Test, public CustomersFixture {
 protected:
  PaymentModalState() {
    // This has to run before a model is constructed, because the model's locale member takes the
    // default locale at that moment. The expected texts rely on its grouping comma and decimal
    // point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setShops({makeShop("shop", "بقالة النور")});
    state().selectCustomer("shop");
    harness.exec("DELETE FROM ks_crud");
    model = std::make_unique<PaymentModalModel>();
    model->setShopName(QString::fromUtf8("بقالة النور"));
    model->setBalance(1250);
    model->setContext(&context);
  }
  // The default locale is process-wide, so it is set to the C locale here to keep the English one
  // from reaching later tests in the same run.
  ~PaymentModalState() override { QLocale::setDefault(QLocale::c()); }

  std::vector<std::string> paymentRows() {
    // In SQL, joining text with NULL yields NULL, so a missing order id is replaced by the word
    // NULL to keep the row readable. The amount is a real number and prints as 15.0. Rows come in
    // id order, not in the order they were saved.
    return harness.texts(
        "SELECT customer_id || '|' || amount || '|' || method || '|' || note || '|' || "
        "ifnull(order_id, 'NULL') FROM commerce_payments ORDER BY id");
  }
  // Starts from the current tenant and changes only the two rounding fields, so currency and
  // decimals stay as the fixture set them. A model that already exists follows the change, as the
  // confirm title in the saving test shows.
  void setRounding(double increment, const std::string& mode) {
    model::TenantSettings tenant = state().tenant.get();
    tenant.roundingIncrement = increment;
    tenant.roundingMode = mode;
    state().tenant.set(tenant);
  }
  // Asks the model for its chips anew on each call, so the map shows the selection as it is now.
  // The index must be 0 to 3.
  QVariantMap chip(int index) { return model->chips().at(index).toMap(); }

  std::unique_ptr<PaymentModalModel> model;
};

TEST_F(PaymentModalState, ANewPaymentStartsEmptyAndTheButtonFollowsTheAmountAndTheStore) {
  EXPECT_EQ(model->title().toStdString(), "تسجيل دفعة");
  // The number sits in a left-to-right isolate (U+2066) and the currency sign in a first-strong
  // isolate (U+2068), each closed by U+2069, which keeps the Arabic around them from reordering
  // them. The comparison includes these invisible characters.
  EXPECT_EQ(model->subtitle().toStdString(), "بقالة النور · مستحق \u20661,250 \u2068₪\u2069\u2069");
  EXPECT_EQ(model->amountText().toStdString(), "");
  EXPECT_EQ(model->confirmTitle().toStdString(), "تأكيد الدفعة · \u20660 \u2068₪\u2069\u2069");
  EXPECT_FALSE(model->confirmEnabled());
  EXPECT_EQ(model->method().toStdString(), "نقدًا");

  struct Case {
    const char* typed;
    bool enabled;
  };
  // The disabled rows fail for two reasons: "0" and "-5" are numbers but not positive, while
  // "1e3", "nan", "inf" and the empty text do not read as an amount at all.
  for (const Case& c : {Case{"12", true}, Case{"0", false}, Case{"-5", false},
                        Case{"1e3", false}, Case{"nan", false}, Case{"inf", false},
                        Case{"٢٠", true}, Case{"", false}}) {
    model->editAmount(QString::fromUtf8(c.typed));
    EXPECT_EQ(model->confirmEnabled(), c.enabled) << c.typed;
    EXPECT_EQ(model->amountText().toStdString(), c.typed);  // the field keeps what was typed
  }
  model->editAmount(QStringLiteral("12"));
  // A valid 12 is still in the field, so the store's readiness is the only thing that can turn the
  // button off here.
  state().isStoreReady.set(false);
  EXPECT_FALSE(model->confirmEnabled());
}

TEST_F(PaymentModalState, ChipsSetTheAmountAndMarkEveryChipOfThatValue) {
  model->setBalance(2000);
  // Selection goes by value, not by which chip was tapped: half of 2000 equals the fixed 1000, so
  // both chips are marked.
  model->pickChip(1);  // half: 1000, equal to the "١٠٠٠" chip
  EXPECT_EQ(model->amountText().toStdString(), "1000");
  EXPECT_TRUE(chip(1)["selected"].toBool());
  EXPECT_TRUE(chip(2)["selected"].toBool());
  EXPECT_FALSE(chip(0)["selected"].toBool());
  EXPECT_TRUE(model->confirmEnabled());

  // With a credit the first two chips carry 0: the amount becomes 0, no chip is marked and the
  // button stays disabled.
  model->setBalance(-50);
  model->pickChip(0);
  // amountValue() returns 0 for an empty field too, so hasAmount() is what shows that the chip
  // really set an amount of 0.
  EXPECT_TRUE(model->hasAmount());
  EXPECT_EQ(model->amountValue(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(chip(i)["selected"].toBool()) << i;
  EXPECT_FALSE(model->confirmEnabled());
}

TEST_F(PaymentModalState, SavingRecordsTheRoundedAmountUnderTheActiveTabAndClosesEvenWhenNotReady) {
  setRounding(5, "  Up ");
  model->editAmount(QStringLiteral("12"));
  // 12 is 2.4 steps of 5, and "up" takes it to 3 steps, 15. The mode is written with spaces and a
  // capital to show that it is trimmed and lower-cased first.
  EXPECT_EQ(model->confirmTitle().toStdString(), "تأكيد الدفعة · \u206615 \u2068₪\u2069\u2069");
  model->selectMethod(QString::fromUtf8("تحويل"));
  model->setNote(QStringLiteral(" receipt 7 "));
  model->setOrderId(QStringLiteral("order-1"));
  model->save();
  // save() returns before the payment is written, so the row has to be waited for. The note is
  // then expected with its outer spaces intact.
  EXPECT_TRUE(harness.waitUntil([&] { return !paymentRows().empty(); }));
  EXPECT_EQ(paymentRows(), std::vector<std::string>{"shop|15.0|تحويل| receipt 7 |order-1"});
  // The row can be visible before the model has been told that its save ended, so the flag is
  // waited for separately before the rounding changes.
  EXPECT_TRUE(harness.waitUntil([&] { return !model->saving(); }));

  // Any other mode text rounds to the nearest step.
  setRounding(5, "bankers");
  // This model only shows its title and never saves, which is why the count after the third model
  // is two rows, not three. At the nearest step, 2.4 steps become 2, so 12 turns into 10.
  PaymentModalModel second;
  second.setContext(&context);
  second.editAmount(QStringLiteral("12"));
  EXPECT_EQ(second.confirmTitle().toStdString(), "تأكيد الدفعة · \u206610 \u2068₪\u2069\u2069");

  // A positive amount that rounds to 0 is still saved, as 0.
  setRounding(1, "nearest");
  PaymentModalModel third;
  third.setContext(&context);
  third.editAmount(QStringLiteral("0.4"));
  // The button judges the typed 0.4, which is positive, and not the rounded 0 that the title shows
  // and the payment is saved with.
  EXPECT_TRUE(third.confirmEnabled());
  EXPECT_EQ(third.confirmTitle().toStdString(), "تأكيد الدفعة · \u20660 \u2068₪\u2069\u2069");
  third.save();
  EXPECT_TRUE(harness.waitUntil([&] { return paymentRows().size() == 2; }));

  // Not ready when tapped: nothing is recorded.
  PaymentModalModel fourth;
  fourth.setContext(&context);
  fourth.editAmount(QStringLiteral("40"));
  state().isStoreReady.set(false);
  // Called directly, without regard to the button, to show that save() itself checks that the
  // store is ready.
  fourth.save();
  settle();
  // The absence of a row cannot be waited for, so the test lets pending work run and moves time on
  // by a second before counting.
  harness.advance(std::chrono::seconds(1));
  EXPECT_EQ(paymentRows().size(), 2u);
}

TEST_F(PaymentModalState, ASecondSaveWhileOneRunsDoesNothing) {
  model->editAmount(QStringLiteral("30"));
  model->save();
  // The flag is already set when save() returns, and that is what makes the two calls below do
  // nothing.
  EXPECT_TRUE(model->saving());
  EXPECT_FALSE(model->confirmEnabled());
  model->save();
  model->save();
  EXPECT_TRUE(harness.waitUntil([&] { return !model->saving(); }));
  // Lets any further save that slipped through finish, so that a duplicate row would show in the
  // count.
  settle();
  EXPECT_EQ(paymentRows().size(), 1u);
}

TEST_F(PaymentModalState, EditingSeedsOnceAndRewritesThePaymentKeepingItsDateAndOrder) {
  // Records the payment through the app state so that a real row exists for the edit to rewrite.
  // Its date is then read back from the database, which lets the last check prove that the edit
  // kept it.
  harness.run(state().recordPayment("pay-1", "shop", 40, "شيك", "old", "order-9", std::nullopt));
  // The mirror as the payments watch would deliver the row.
  model::Payment stored = makePayment(
      "pay-1", harness.texts("SELECT payment_date FROM commerce_payments WHERE id = 'pay-1'").at(0),
      40, "شيك");
  stored.note = "old";
  stored.orderId = "order-9";
  setPayments("shop", {stored});

  PaymentModalModel edit;
  edit.setEditingPaymentId(QStringLiteral("pay-1"));
  edit.setShopName(QString::fromUtf8("بقالة النور"));
  edit.setOrderId(QStringLiteral("ignored"));
  // The payment id and the mirrored payment must both be in place by now: the fields are expected
  // to be filled as soon as the context is set, with no waiting.
  edit.setContext(&context);
  EXPECT_EQ(edit.title().toStdString(), "تعديل دفعة");
  EXPECT_EQ(edit.subtitle().toStdString(), "بقالة النور");
  EXPECT_EQ(edit.amountText().toStdString(), "40");
  EXPECT_EQ(edit.method().toStdString(), "شيك");
  EXPECT_EQ(edit.note().toStdString(), "old");
  EXPECT_FALSE(edit.showsChequeSection());  // no photo needed for an edit
  EXPECT_TRUE(edit.confirmEnabled());
  EXPECT_EQ(edit.confirmTitle().toStdString(), "حفظ التعديل · \u206640 \u2068₪\u2069\u2069");

  edit.editAmount(QStringLiteral("55.5"));
  // A later change of the mirror does not overwrite what the rep typed.
  setPayments("shop", {makePayment("pay-1", stored.date, 41)});
  EXPECT_EQ(edit.amountText().toStdString(), "55.5");

  edit.save();
  EXPECT_TRUE(harness.waitUntil([&] {
    return harness.texts("SELECT amount FROM commerce_payments WHERE id = 'pay-1'") ==
           std::vector<std::string>{"55.5"};
  }));
  // Only the amount was edited, so the date, the method and order-9 must survive. The order id
  // "ignored" given to the model applies to new payments and must not reach the row.
  EXPECT_EQ(harness.texts("SELECT payment_date || '|' || order_id || '|' || method FROM "
                          "commerce_payments WHERE id = 'pay-1'"),
            std::vector<std::string>{stored.date + "|order-9|شيك"});
}

}  // namespace
}  // namespace dz::ui
