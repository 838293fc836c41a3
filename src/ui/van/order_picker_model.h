#pragma once
// OrderPickerModel: the load-from-orders picker's logic ("OrderPickerModel" in Dz.Van). It
// lists the delivery orders that may still be loaded, by delivery date (undated last, equal
// dates in the app state's order), keeps the rep's ticks locally, starting from the selection
// the transfer list already holds, and on "إضافة" hands the whole set to the app state, which
// puts the ticked orders' quantities into the list. Writes nothing else. GUI thread only.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <set>
#include <string>

#include "ui/bridge/app_context.h"
#include "ui/van/row_list_model.h"

namespace dz::ui {

class OrderPickerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // Rows: orderId, customer ("زبون" when unknown), number, units (text), date ("· day" or ""),
  // total, selected.
  Q_PROPERTY(QAbstractListModel* orders READ orders CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // The ticked ids, ascending (ticked orders that are no longer listed included).
  Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit OrderPickerModel(QObject* parent = nullptr);

  QAbstractListModel* orders() const { return orders_; }
  van::RowListModel& orderRows() const { return *orders_; }
  bool empty() const { return orders_->count() == 0; }
  QStringList selectedIds() const;
  QVariantMap texts() const;

  // A row tap: ticks or unticks the order.
  Q_INVOKABLE void toggle(const QString& orderId);
  // "إضافة": the ticks become the transfer list's selection (the sheet then closes).
  Q_INVOKABLE void apply();

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  van::RowListModel* orders_;
  std::set<std::string> selected_;
};

}  // namespace dz::ui
