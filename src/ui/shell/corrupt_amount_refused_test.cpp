// A corrupt amount written straight into the database (an order or a payment of 9e999, stored as
// an infinity, or of 1e300): every screen that shows the customer's balance says it cannot be
// read, none shows it as a figure or as no debt, and nothing offers to take a payment of it. The
// hub, the client picker, the cart's banner, the header's chip and the customer strip, the
// overview's sums and the payment modal, over the real app state; the hub also drawn.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "state/testing/raw_rows.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customer_overview_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/order/order_texts.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_texts.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/harness_events.h"

namespace dz::ui {
namespace {

using state::testing::AppHarness;
using state::testing::RawOrder;
using state::testing::RawPayment;

QString q(const char* text) { return QString::fromUtf8(text); }

struct Case {
  const char* name;
  std::vector<RawOrder> orders;
  std::vector<RawPayment> payments;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"an order of 9e999", {{.id = "o", .unitPrice = "9e999"}}, {}},
      {"an order of 1e300", {{.id = "o", .unitPrice = "1e300"}}, {}},
      {"a payment of 9e999", {{.id = "o"}}, {{.id = "p", .amount = "9e999"}}},
      {"a payment of 1e300", {{.id = "o"}}, {{.id = "p", .amount = "1e300"}}},
      {"an order and a payment of 9e999",
       {{.id = "o", .unitPrice = "9e999"}}, {{.id = "p", .amount = "9e999"}}},
  };
  return all;
}

// The harness with customer "bad" holding the case's rows and "good" owing 5, "bad" active.
void load(AppHarness& harness, const Case& c) {
  auto& app = harness.state();
  app.isStoreReady.set(true);
  const std::string day = model::dayString(app.now());
  state::testing::writeRawRows(harness, "bad", "بقالة الأمل", day, c.orders, c.payments);
  state::testing::writeRawRows(harness, "good", "سوبرماركت النور", day, {{.id = "g"}},
                               {{.id = "gp"}});
  ASSERT_TRUE(state::testing::loadRawRows(harness, "bad", c.orders.size(), c.payments.size()));
  ASSERT_TRUE(state::testing::loadRawRows(harness, "good", 1, 1));
  app.selectCustomer("bad");
}

using ui::testing::settle;

TEST(CorruptAmountRefused, TheHubPickerBannerChipsAndStripShowTheRefusal) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    load(harness, c);
    AppContext context(harness.statePtr(), nullptr);
    CustomerHubModel hub;
    hub.setContext(&context);
    ClientPickerModel picker;
    picker.setContext(&context);
    CartPaneModel pane;
    pane.setContext(&context);
    ShellHeaderModel header;
    header.setContext(&context);
    CustomerOverviewModel overview;
    overview.setShopId(QStringLiteral("bad"));
    overview.setContext(&context);
    settle(harness);

    // The hub: the message for the amount, no debt figure, no payment chip.
    EXPECT_TRUE(hub.balanceRefused());
    EXPECT_EQ(hub.debtStatus(), q(customers_texts::kBalanceRefused));
    EXPECT_EQ(hub.debtLabel(), q(customers_texts::kBalanceRefused));
    EXPECT_FALSE(hub.inDebt());  // also the "دفعة" chip (showsPay)
    EXPECT_TRUE(std::isnan(hub.balance()));

    // The picker: the customer's pill says so in red; the other customer keeps its figure.
    const auto* rows = static_cast<ClientPickerRows*>(picker.rows());
    bool sawBad = false;
    for (const ClientPickerRows::Row& row : rows->rows()) {
      if (row.shopId == QStringLiteral("bad")) {
        sawBad = true;
        EXPECT_TRUE(row.refused);
        EXPECT_FALSE(row.inDebt);
        EXPECT_EQ(row.balanceText, q(customers_texts::kBalanceRefused));
      } else {
        EXPECT_FALSE(row.refused);
        EXPECT_TRUE(row.inDebt);
        EXPECT_TRUE(row.balanceText.contains(QLatin1Char('5'))) << row.balanceText.toStdString();
      }
    }
    EXPECT_TRUE(sawBad);

    // The cart's banner shows, with the message and no amount.
    EXPECT_TRUE(pane.showBanner());
    EXPECT_TRUE(pane.bannerRefused());
    EXPECT_TRUE(pane.bannerAmountText().isEmpty());

    // The header's chip and the customer strip: red dot, the message, no payment button.
    EXPECT_TRUE(header.balanceRefused());
    EXPECT_FALSE(header.hasDebt());
    EXPECT_EQ(header.chipLabel(), QStringLiteral("بقالة الأمل") + q(shell_texts::kNameSeparator) +
                                      q(shell_texts::kBalanceRefused));
    EXPECT_EQ(header.balanceRefusedText(), q(shell_texts::kBalanceRefused));
    EXPECT_FALSE(header.stripDebt());

    // The overview: no ageing card and no sum of money.
    EXPECT_FALSE(overview.hasDebt());
    const QVariantList figures = overview.figures();
    ASSERT_EQ(figures.size(), 3);
    for (const int sum : {1, 2}) {
      EXPECT_EQ(figures[sum].toMap()[QStringLiteral("value")].toString(),
                q(customers_texts::kNoNumber));
    }

    // A payment modal given the refused balance offers no share of it.
    PaymentModalModel modal;
    modal.setContext(&context);
    modal.setShopName(QStringLiteral("بقالة الأمل"));
    modal.setBalance(hub.balance());
    EXPECT_EQ(modal.subtitle(), QStringLiteral("بقالة الأمل") + q(customers_texts::kChipSeparator) +
                                    q(customers_texts::kBalanceRefused));
    const QVariantList chips = modal.chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].toMap()[QStringLiteral("label")].toString(),
              q(customers_texts::kChipThousand));
    EXPECT_EQ(chips[1].toMap()[QStringLiteral("label")].toString(),
              q(customers_texts::kChipFiveHundred));

    // Switching to the clean customer shows its figure again.
    harness.state().selectCustomer("good");
    settle(harness);
    EXPECT_FALSE(hub.balanceRefused());
    EXPECT_TRUE(hub.inDebt());
    EXPECT_FALSE(pane.bannerRefused());
    EXPECT_FALSE(header.balanceRefused());
    EXPECT_TRUE(header.stripDebt());
  }
}

TEST(CorruptAmountRefused, TheDrawnHubShowsTheMessageInPlaceOfTheAmount) {
  AppHarness harness;
  load(harness, cases().back());
  AppContext context(harness.statePtr(), nullptr);
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerHub.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(&context)},
                               {"shopId", QStringLiteral("bad")}};
  options.size = {390, 844};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [&] { harness.poll(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  EXPECT_EQ(window.textOf("hubDebtStatus"), q(customers_texts::kBalanceRefused));
  EXPECT_TRUE(window.find("hubDebtStatus")->isVisible());
  EXPECT_FALSE(window.find("hubDebtAmount")->isVisible());
  EXPECT_FALSE(window.find("hubPay")->isVisible());
}

}  // namespace
}  // namespace dz::ui
