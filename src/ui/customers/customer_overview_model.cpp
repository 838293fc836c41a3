/*
 * Gathers a customer's shop record, orders and ledger into the rows, tiles and bars of the hub's
 * overview tab. Watched app state reaches refresh through the coalescer, while a new shop id
 * refreshes at once. refresh builds the whole picture in locals, with orderFigures for the tiles
 * and ageingBars for the buckets, and swaps it in under one signal when something differs. The
 * contact rows follow the model's shop id, but orders and debt follow the app's active customer,
 * so both ids must name the same customer for the tab to describe one.
 */
#include "ui/customers/customer_overview_model.h"

#include <QMetaObject>

#include <algorithm>

#include "model/money_sum.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"
#include "ui/kit/view_kit.h"

namespace dz::ui {

namespace texts = customers_texts;

OrderFigures orderFigures(const std::vector<model::Order>& orders, int decimals) {
  OrderFigures figures;
  model::MoneySum total;
  bool known = true;
  for (const auto& order : orders) {
    if (order.status != model::OrderStatus::delivered &&
        order.status != model::OrderStatus::confirmed) {
      continue;
    }
    ++figures.count;
    const std::optional<double> orderTotal = order.total();
    // One unreadable total spoils both sums, yet the loop runs on so that the count stays
    // complete: three delivered orders, one of them unreadable, give a count of 3 and no total or
    // average.
    known = known && orderTotal.has_value();
    if (orderTotal) total.add(*orderTotal);
  }
  if (!known) {
    // Both fields start at 0.0, so without the reset an unreadable total would look like a
    // customer who bought nothing.
    figures.total.reset();
    figures.average.reset();
    return figures;
  }
  figures.total = total.value();
  // Formed from the total's millionths: the binary quotient lies a unit in its last place off
  // the decimal and writes a unit off where the decimal falls on a half.
  figures.average = model::moneyQuotient(*figures.total, figures.count, decimals);
  return figures;
}

std::vector<AgeingBar> ageingBars(const model::Ageing& ageing) {
  std::vector<AgeingBar> bars{{qs(texts::kAgeingCurrent), ageing.b0, false, 0},
                              {qs(texts::kAgeing31), ageing.b30, false, 0},
                              {qs(texts::kAgeing61), ageing.b60, true, 0},
                              {qs(texts::kAgeing90), ageing.b90, true, 0}};
  // The floor of 1.0 avoids 0/0 when every bucket is empty and keeps tiny debts short: a lone 0.5
  // fills half the width, while buckets of 100, 50, 0 and 200 are divided by 200.
  const double scale = std::max({ageing.b0, ageing.b30, ageing.b60, ageing.b90, 1.0});
  // A negative bucket draws no bar rather than one of negative width.
  for (auto& bar : bars) bar.fraction = std::clamp(bar.amount / scale, 0.0, 1.0);
  return bars;
}

CustomerOverviewModel::CustomerOverviewModel(QObject* parent) : ViewModel(parent) {}

void CustomerOverviewModel::attach(AppContext& context) {
  auto& app = context.app();
  // State that refresh reads has to be listed here, or a change to it alone is not drawn.
  bridge_.watch([this] { refreshes_.request(); }, app.sessionOrders, app.sessionPayments,
                app.activeTab, app.tenant, app.tierNameByKey, app.routeNameById,
                app.syncedCustomers);
  refresh();
}

void CustomerOverviewModel::setShopId(const QString& id) {
  if (id == shopId_) return;
  shopId_ = id;
  refresh();
}

void CustomerOverviewModel::refresh() {
  // The shop id may be set before the context; it is then only stored, and attach draws it.
  if (!attached()) return;
  auto& app = appContext()->app();
  const auto& tenant = app.tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  const QString unit = currencyAfterNumber(qs(tenant.currency));
  // The unit on a line of its own, under a figure too long to stand beside it.
  const QString stackedUnit = qs(tenant.currency);

  // An id that is not in the catalogue leaves this shop blank, so its contact, phone and since
  // give no rows.
  model::Shop shop;
  const auto& index = model::catalogShopIndex();
  if (const auto found = index.find(shopId_.toStdString()); found != index.end()) {
    shop = found->second;
  }
  struct Contact {
    const char* icon;
    const char* label;
    std::string value;
  };
  const Contact contacts[] = {{"user", texts::kContactPerson, shop.contact},
                              {"phone", texts::kPhone, shop.phone},
                              {"route", texts::kRoute, app.routeName(shop.route)},
                              {"tag", texts::kTier, app.tierName(shop.tier)},
                              {"calendar", texts::kSince, shop.since}};
  QVariantList contactRows;
  for (const auto& contact : contacts) {
    if (contact.value.empty()) continue;
    // Only the phone is marked left to right: the digit groups of a number such as +970 59-123
    // 4567 can otherwise change places inside right-to-left text.
    contactRows.append(QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(contact.icon)},
                                   {QStringLiteral("label"), qs(contact.label)},
                                   {QStringLiteral("value"), qs(contact.value)},
                                   {QStringLiteral("leftToRight"),
                                    std::string_view(contact.icon) == "phone"}});
  }

  const auto orders = app.activeShopOrders();
  const OrderFigures counted = orderFigures(orders, decimals);
  // A refused ledger (a corrupt amount among the orders or payments) refuses the two sums of
  // money too: they read "—", and no ageing card shows.
  const auto ledger = app.customerLedger(app.activeTab.get());
  // A sum needs both the ledger and its own value. When either is absent both units are blank too,
  // so the placeholder stands without a currency. The order count below does not pass through here
  // and stays readable.
  const auto moneyFigure = [&](const char* label, std::optional<double> value) {
    const bool shown = ledger && value;
    return QVariantMap{
        {QStringLiteral("label"), qs(label)},
        {QStringLiteral("value"),
         shown ? qs(model::formatNumber(*value, decimals)) : qs(texts::kNoNumber)},
        {QStringLiteral("unit"), shown ? unit : QString()},
        {QStringLiteral("stackedUnit"), shown ? stackedUnit : QString()}};
  };
  QVariantList figures{
      QVariantMap{{QStringLiteral("label"), qs(texts::kOrdersCount)},
                  {QStringLiteral("value"), qs(model::formatNumber(counted.count, decimals))},
                  {QStringLiteral("unit"), QString()},
                  {QStringLiteral("stackedUnit"), QString()}},
      moneyFigure(texts::kTotalPurchases, counted.total),
      moneyFigure(texts::kAverageOrder, counted.average)};

  // The balance decides, not the buckets, and it is compared at the currency's decimals: with two
  // decimals 0.01 still owed is a debt, while an exact payment or a credit is not.
  const bool hasDebt = app.activeShop().has_value() && ledger &&
                       model::isAboveZeroAt(ledger->balance,
                                            static_cast<int>(app.tenant->currencyDecimals));
  // Matched by index with the bars of ageingBars, so both must keep the same order and length; a
  // fifth bucket without a colour would read past the end.
  static const char* const kBarColors[] = {"ok", "warn", "orange", "danger"};
  QVariantList ageing;
  const auto bars = ageingBars(ledger ? ledger->ageing : model::Ageing{});
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const auto& bar = bars[i];
    ageing.append(QVariantMap{{QStringLiteral("label"), bar.label},
                              {QStringLiteral("amount"), qs(model::formatNumber(bar.amount, decimals))},
                              {QStringLiteral("unit"), unit},
                              {QStringLiteral("stackedUnit"), stackedUnit},
                              {QStringLiteral("danger"), bar.emphasised && bar.amount > 0},
                              {QStringLiteral("barColor"), QString::fromLatin1(kBarColors[i])},
                              {QStringLiteral("fraction"), bar.fraction}});
  }

  // The signal serves all the properties, so this return spares the view from reading every list
  // again after a notification that altered nothing shown.
  if (contactRows == contactRows_ && figures == figures_ && hasDebt == hasDebt_ &&
      ageing == ageing_) {
    return;
  }
  // Every field is replaced before the signal, so a handler never reads new figures beside an old
  // debt flag.
  contactRows_ = std::move(contactRows);
  figures_ = std::move(figures);
  hasDebt_ = hasDebt;
  ageing_ = std::move(ageing);
  emit changed();
}

}  // namespace dz::ui
