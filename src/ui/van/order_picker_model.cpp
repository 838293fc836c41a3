#include "ui/van/order_picker_model.h"

#include "model/day_text.h"
#include "model/number_format.h"
#include "state/app_state.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

OrderPickerModel::OrderPickerModel(QObject* parent)
    : ViewModel(parent),
      orders_(new RowListModel({"orderId", "customer", "number", "units", "date", "total",
                                "selected"},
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
  bridge_.watch([this] { refresh(); }, app_->sessionOrders, app_->syncedCustomers,
                app_->syncedProducts, app_->tenant);
  refresh();
}

void OrderPickerModel::refresh() {
  const int decimals = app_->tenant->currencyDecimals;
  std::vector<QVariantMap> rows;
  for (const auto& order : sortedForLoading(app_->loadableDeliveryOrders())) {
    const std::string customer = customerNameOf(order);
    rows.push_back(
        {{"orderId", qs(order.id)},
         {"customer", qs(nameOr(customer, van_texts::kCustomerFallback))},
         {"number", qs(order.number)},
         {"units", qs(model::formatNumber(static_cast<double>(orderUnits(order)), decimals))},
         {"date", order.date.empty()
                      ? QString()
                      : qs(van_texts::kDatePrefix) + qs(model::normalizeDayString(order.date))},
         {"total", order.total()},
         {"selected", selected_.count(order.id) > 0}});
  }
  orders_->update(std::move(rows));
  emit changed();
}

void OrderPickerModel::toggle(const QString& orderId) {
  const std::string id = orderId.toStdString();
  if (!selected_.erase(id)) selected_.insert(id);
  if (app_ != nullptr) refresh();
}

void OrderPickerModel::apply() {
  if (app_ != nullptr) app_->addSelectedOrdersToLoadDraft(selected_);
}

}  // namespace dz::ui
