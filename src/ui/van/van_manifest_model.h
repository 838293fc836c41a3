#pragma once
// VanManifestModel: the van manifest's logic ("VanManifestModel" in Dz.Van). It shows the
// orders loaded onto one location (the transfer's destination when chosen, else the sales
// location; the rep may pick another, which is never written back), their count, and takes one
// or all of them off through the app state. The list is read afresh from the app state on every
// change, so header, toolbar and rows always agree. GUI thread only.
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "ui/bridge/app_context.h"
#include "ui/van/row_list_model.h"

namespace dz::ui {

class VanManifestModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString vanId READ vanId WRITE setVanId NOTIFY changed)
  // The picker's label: the location's name, else "اختر السيارة".
  Q_PROPERTY(QString vanText READ vanText NOTIFY changed)
  // Every active location, any type: [{id, label}].
  Q_PROPERTY(QVariantList vanOptions READ vanOptions NOTIFY changed)
  // Rows: orderId, customer ("زبون" when unknown), number, units (text), total.
  Q_PROPERTY(QAbstractListModel* orders READ orders CONSTANT)
  Q_PROPERTY(bool hasOrders READ hasOrders NOTIFY changed)
  // The header's pill: the number of loaded orders followed by " طلب".
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit VanManifestModel(QObject* parent = nullptr);

  QString vanId() const { return QString::fromStdString(vanId_); }
  void setVanId(const QString& id);
  QString vanText() const { return vanText_; }
  QVariantList vanOptions() const { return vanOptions_; }
  QAbstractListModel* orders() const { return orders_; }
  van::RowListModel& orderRows() const { return *orders_; }
  bool hasOrders() const { return orders_->count() > 0; }
  QString countText() const;
  QVariantMap texts() const;

  // A row's "إزالة": that order off the van.
  Q_INVOKABLE void remove(const QString& orderId);
  // "إزالة الكل": every listed order, in list order, in one write.
  Q_INVOKABLE void removeAll();

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  std::string vanId_;
  QString vanText_;
  QVariantList vanOptions_;
  van::RowListModel* orders_;
};

}  // namespace dz::ui
