#pragma once
// Stands in for the catalogue grid's model until the catalogue screens are built: the first
// products of the catalogue with their prices. GUI thread only.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class CatalogPlaceholderModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  enum Role { ProductIdRole = Qt::UserRole + 1, NameRole, PriceTextRole };
  explicit CatalogPlaceholderModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  struct Row {
    QString productId;
    QString name;
    QString priceText;
  };
  std::vector<Row> rows_;
};

}  // namespace dz::ui
