// "متوسط الطلب" on the customer's overview is the exact decimal quotient of the purchases by the
// number of counted orders, rounded once as every amount is written (half to even at the
// tenant's decimals). A table of totals and counts whose exact quotient lies on a half of the
// last shown decimal, in a two- and a three-decimal tenant, drawn through the real overview:
// the examples a rep met, and for each count the first totals from 1,000 on where the binary
// quotient writes a unit off. What the tile reads is worked out here with integers.
#include <QQuickItem>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/number_format.h"
#include "model/tenant_settings.h"
#include "model/testing/exact_decimal.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using model::OrderStatus;
using model::test::fromMicros;
using model::test::kMicro;
using model::test::microsOf;
using model::test::microsText;
using testing::makeOrder;
using testing::makeShop;

std::int64_t tenPower(int exponent) {
  std::int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// The exact quotient `micros` ÷ `count` written at `decimals` places: rounded half to even,
// grouped by thousands, without trailing zeros.
std::string exactQuotientText(std::int64_t micros, std::int64_t count, int decimals) {
  const std::int64_t divisor = tenPower(6 - decimals) * count;
  std::int64_t units = micros / divisor;
  const std::int64_t rest = micros % divisor;
  if (2 * rest > divisor || (2 * rest == divisor && units % 2 == 1)) ++units;
  std::string whole = std::to_string(units / tenPower(decimals));
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  std::string fraction = decimals > 0 ? std::to_string(units % tenPower(decimals)) : "";
  fraction.insert(0, decimals - static_cast<int>(fraction.size()), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return whole + (fraction.empty() ? "" : "." + fraction);
}

struct Tenant {
  int decimals;
  const char* currency;
};

struct AverageCase {
  std::int64_t total;  // millionths
  std::int64_t count;
};

// The examples, then for each even count the first two totals from 1,000 (in units of the last
// decimal) whose exact quotient lies on a half, and the first three whose binary quotient writes
// otherwise (none for a count that is a power of two: halving a double is exact).
std::vector<AverageCase> casesAt(int decimals) {
  std::vector<AverageCase> cases;
  if (decimals == 2) {
    cases.push_back({microsOf("1000.05"), 6});  // 166.675: 166.68
    cases.push_back({microsOf("2.91"), 6});     // 0.485: 0.48
  }
  const std::int64_t unit = tenPower(6 - decimals);
  for (const std::int64_t count : {2, 4, 6, 8, 10, 12}) {
    int halves = 0;
    int misses = 0;
    for (std::int64_t total = 1000 * kMicro; total < 2000 * kMicro; total += unit) {
      if ((total / unit) % count != count / 2) continue;  // the quotient ends on a half unit
      const double binary = fromMicros(total) / static_cast<double>(count);
      const bool missed =
          model::formatNumber(binary, decimals) != exactQuotientText(total, count, decimals);
      if (halves < 2 || (missed && misses < 3)) cases.push_back({total, count});
      ++halves;
      if (missed) ++misses;
      if (halves >= 2 && misses >= 3) break;
    }
  }
  return cases;
}

class AverageOrderExact : public ::testing::Test, public testing::CustomersFixture {
 protected:
  AverageOrderExact() {
    setShops({makeShop("shop", "بقالة النور")});
    state().selectCustomer("shop");
  }

  void useTenant(const Tenant& tenant) {
    model::TenantSettings settings;
    settings.timezone = "UTC";
    settings.currency = tenant.currency;
    settings.currencyDecimals = tenant.decimals;
    state().tenant.set(settings);
  }

  // `count` delivered orders that add up to `total`: all but the last at the quotient cut to
  // the last decimal, the last with the rest.
  void placeOrders(const AverageCase& c, int decimals) {
    const std::int64_t unit = tenPower(6 - decimals);
    const std::int64_t each = c.total / c.count / unit * unit;
    std::vector<model::Order> orders;
    for (std::int64_t i = 0; i < c.count; ++i) {
      const std::int64_t amount = i + 1 < c.count ? each : c.total - each * (c.count - 1);
      orders.push_back(makeOrder("o" + std::to_string(i), daysAgo(1 + static_cast<int>(i)),
                                 i % 2 == 0 ? OrderStatus::delivered : OrderStatus::confirmed,
                                 fromMicros(amount)));
    }
    // A draft and a cancelled order count for nothing.
    orders.push_back(makeOrder("draft", daysAgo(1), OrderStatus::pending, 7.77));
    orders.push_back(makeOrder("gone", daysAgo(1), OrderStatus::cancelled, 9.99));
    setOrders("shop", std::move(orders));
  }
};

// The text of the figure tile `index` as drawn ("\u200E" leads it, for its direction).
QString figureText(testing::ScreenWindow& window, int index) {
  QQuickItem* tile = window.find(QStringLiteral("overviewFigure%1").arg(index), false);
  if (tile == nullptr) return QStringLiteral("<no tile>");
  auto* value = tile->findChild<QQuickItem*>(QStringLiteral("figureValue"));
  if (value == nullptr) return QStringLiteral("<no value>");
  QString text = value->property("text").toString();
  if (text.startsWith(QChar(0x200E))) text.remove(0, 1);
  return text;
}

TEST_F(AverageOrderExact, TheOverviewReadsTheExactQuotientRoundedOnce) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerOverview.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(&context)},
                               {"shopId", QStringLiteral("shop")}};
  options.size = {1180, 820};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [this] { harness.poll(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();

  for (const Tenant tenant : {Tenant{2, "₪"}, Tenant{3, testing::kArabicCurrency}}) {
    useTenant(tenant);
    const auto cases = casesAt(tenant.decimals);
    int misses = 0;
    for (const AverageCase& c : cases) {
      const double binary = fromMicros(c.total) / static_cast<double>(c.count);
      if (model::formatNumber(binary, tenant.decimals) !=
          exactQuotientText(c.total, c.count, tenant.decimals)) {
        ++misses;
      }
    }
    ASSERT_GE(misses, 9) << "too few totals where the binary quotient writes a unit off";
    for (const AverageCase& c : cases) {
      placeOrders(c, tenant.decimals);
      const QString average =
          QString::fromStdString(exactQuotientText(c.total, c.count, tenant.decimals));
      const QString total = QString::fromStdString(exactQuotientText(c.total, 1, tenant.decimals));
      const QString count = QString::number(c.count);
      // The three figures are drawn from one refresh: the count and the total tell it came.
      window.waitFor(
          [&] { return figureText(window, 0) == count && figureText(window, 1) == total; },
          "the overview's count and total");
      EXPECT_EQ(figureText(window, 2), average)
          << microsText(c.total) << " / " << c.count << " at " << tenant.decimals
          << " decimals (the binary quotient writes "
          << model::formatNumber(fromMicros(c.total) / static_cast<double>(c.count),
                                 tenant.decimals)
          << ")";
      EXPECT_EQ(figureText(window, 1), total) << microsText(c.total);
      EXPECT_EQ(figureText(window, 0), count);
    }
  }
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
