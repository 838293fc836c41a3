/*
 * Builds a tick list from the app state's loadable orders and keeps the ticks in a local set until
 * apply() hands them over. attach() copies the starting ticks, then watches the data the rows are
 * built from. A watched change or a tap runs refresh(), which rebuilds every row and leaves it to
 * the row model to find what really changed.
 */
#include "ui/van/order_picker_model.h"

#include <limits>
#include <optional>

#include "model/day_text.h"
#include "model/number_format.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

OrderPickerModel::OrderPickerModel(QObject* parent)
    : ViewModel(parent),
      orders_(new RowListModel({"orderId", "customer", "number", "units", "date", "total",
                                "totalText", "selected"},
                               "orderId", this)) {}

QStringList OrderPickerModel::selectedIds() const {
  QStringList ids;
  for (const auto& id : selected_) ids.append(qs(id));
  return ids;
}

QVariantMap OrderPickerModel::texts() const {
  return {{"title", qs(van_texts::kPickerTitle)},
          {"cancel", qs(van_texts::kCancel)},
          {"add", qs(van_texts::kAdd)},
          {"items", qs(van_texts::kItems)},
          {"emptyTitle", qs(van_texts::kNoOrdersTitle)},
          {"emptyText", qs(van_texts::kNoOrdersText)}};
}

void OrderPickerModel::attach(AppContext& context) {
  app_ = &context.app();
  // The ticks start from the selection the list holds when the sheet is built.
  selected_ = app_->loadSelectedOrderIds.get();
  // The app state's own selection is not watched, so a later change to it leaves the local ticks
  // as they are.
  bridge_.watch([this] { refresh(); }, app_->sessionOrders, app_->syncedCustomers,
                app_->syncedProducts, app_->tenant);
  refresh();
}

void OrderPickerModel::refresh() {
  const int decimals = app_->tenant->currencyDecimals;
  std::vector<QVariantMap> rows;
  for (const auto& order : sortedForLoading(app_->loadableDeliveryOrders())) {
    const std::string customer = customerNameOf(order);
    // The order's one amount fact: none when its amounts cannot be read.
    const std::optional<double> total = state::ledgerAmount(order);
    // An unreadable amount reaches the view in two forms: NaN in total, so it cannot pass for a
    // real zero, and a fixed text in totalText.
    rows.push_back(
        {{"orderId", qs(order.id)},
         {"customer", qs(nameOr(customer, van_texts::kCustomerFallback))},
         {"number", qs(order.number)},
         {"units", order.unreadable
                       ? qs(van_texts::kNoFigure)
                       : qs(model::formatNumber(static_cast<double>(orderUnits(order)), decimals))},
         {"date", order.date.empty()
                      ? QString()
                      : qs(van_texts::kDatePrefix) + qs(model::normalizeDayString(order.date))},
         {"total", total.value_or(std::numeric_limits<double>::quiet_NaN())},
         {"totalText", total ? qs(model::formatMoney(*total, decimals, app_->tenant->currency))
                             : qs(van_texts::kAmountUnreadable)},
         {"selected", selected_.count(order.id) > 0}});
  }
  orders_->update(std::move(rows));
  emit changed();
}

void OrderPickerModel::toggle(const QString& orderId) {
  const std::string id = orderId.toStdString();
  // erase() returns how many ids it removed: 1 means the order was ticked and now is not, 0 means
  // it was not ticked, so it goes in.
  if (!selected_.erase(id)) selected_.insert(id);
  if (app_ != nullptr) refresh();
}

void OrderPickerModel::apply() {
  if (app_ != nullptr) app_->addSelectedOrdersToLoadDraft(selected_);
}

}  // namespace dz::ui
