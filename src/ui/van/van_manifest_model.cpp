/*
 * Shows the orders loaded at one location and hands removals to the app state. attach() chooses
 * the starting location and sets up the watches; after that, a watched change or a newly picked
 * location runs refresh(), which rebuilds label, menu and rows and then emits changed(). Removals
 * touch no rows here: they ask the app state to unload the orders, and the list shrinks once a
 * watched value changes and refresh() runs again.
 */
#include "ui/van/van_manifest_model.h"

#include <limits>
#include <optional>

#include "model/number_format.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

VanManifestModel::VanManifestModel(QObject* parent)
    : ViewModel(parent),
      orders_(new RowListModel({"orderId", "customer", "number", "units", "total", "totalText"}, "orderId",
                               this)) {}

QString VanManifestModel::countText() const {
  return QString::number(orders_->count()) + qs(van_texts::kOrdersSuffix);
}

QVariantMap VanManifestModel::texts() const {
  return {{"title", qs(van_texts::kManifestTitle)},
          {"close", qs(van_texts::kClose)},
          {"removeAll", qs(van_texts::kRemoveAll)},
          {"remove", qs(van_texts::kRemove)},
          {"items", qs(van_texts::kItems)},
          {"emptyTitle", qs(van_texts::kNoLoadedTitle)},
          {"emptyText", qs(van_texts::kNoLoadedText)}};
}

void VanManifestModel::attach(AppContext& context) {
  app_ = &context.app();
  // The van shown first, taken when the sheet is built.
  vanId_ = app_->loadTargetLocationId->empty() ? app_->storeLocationId()
                                              : app_->loadTargetLocationId.get();
  // loadTargetLocationId is not among the watched values, so a later change of the transfer's
  // destination leaves the shown van alone.
  bridge_.watch([this] { refresh(); }, app_->sessionOrders, app_->syncedLocations,
                app_->syncedCustomers, app_->syncedProducts, app_->tenant);
  refresh();
}

void VanManifestModel::setVanId(const QString& id) {
  vanId_ = id.toStdString();
  // refresh() reads app_ unchecked, so before attach() the id is only stored.
  if (app_ != nullptr) refresh();
}

void VanManifestModel::refresh() {
  const int decimals = app_->tenant->currencyDecimals;
  vanText_ = qs(nameOr(app_->locationName(vanId_), van_texts::kChooseVan));
  // The empty exclusion keeps the location now shown in the menu too.
  vanOptions_ = optionList(locationOptions(app_->syncedLocations.get(), std::string()));
  std::vector<QVariantMap> rows;
  for (const auto& order : app_->ordersLoaded(vanId_)) {
    // The order's one amount fact: none when its amounts cannot be read.
    const std::optional<double> total = state::ledgerAmount(order);
    rows.push_back(
        {{"orderId", qs(order.id)},
         {"customer", qs(nameOr(customerNameOf(order), van_texts::kCustomerFallback))},
         {"number", qs(order.number)},
         {"units", order.unreadable
                       ? qs(van_texts::kNoFigure)
                       : qs(model::formatNumber(static_cast<double>(orderUnits(order)), decimals))},
         {"total", total.value_or(std::numeric_limits<double>::quiet_NaN())},
         {"totalText", total ? qs(model::formatMoney(*total, decimals, app_->tenant->currency))
                             : qs(van_texts::kAmountUnreadable)}});
  }
  // Rows go in before changed() is emitted, because hasOrders and countText read the row count
  // when that signal arrives.
  orders_->update(std::move(rows));
  emit changed();
}

void VanManifestModel::remove(const QString& orderId) {
  if (app_ != nullptr) app_->removeOrdersFromVan({orderId.toStdString()});
}

void VanManifestModel::removeAll() {
  if (app_ == nullptr) return;
  // The ids are read afresh from the app state for the current van; an empty result makes no call.
  const auto ids = orderIds(app_->ordersLoaded(vanId_));
  if (!ids.empty()) app_->removeOrdersFromVan(ids);
}

}  // namespace dz::ui
