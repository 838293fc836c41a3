/*
 * Serves a vector of maps to Qt views as a flat list, numbering the roles by their place in the
 * schema, and turns each new set of rows into either a reset or per-row change signals.
 */
#include "ui/van/row_list_model.h"

#include <utility>

namespace dz::ui::van {

RowListModel::RowListModel(QStringList roles, QString keyRole, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), keyRole_(std::move(keyRole)) {}

int RowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
  // Undoes the numbering of roleNames(): the first schema key has role Qt::UserRole, so its column
  // is 0. Qt's built-in roles lie below that and get an invalid value.
  const int column = role - Qt::UserRole;
  if (!index.isValid() || index.row() >= count() || column < 0 || column >= roles_.size()) {
    return {};
  }
  return rows_[static_cast<std::size_t>(index.row())].value(roles_[column]);
}

QHash<int, QByteArray> RowListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + i, roles_[i].toUtf8());
  return names;
}

QVariant RowListModel::value(int row, const QString& role) const {
  if (row < 0 || row >= count()) return {};
  return rows_[static_cast<std::size_t>(row)].value(role);
}

void RowListModel::update(std::vector<QVariantMap> rows) {
  bool sameKeys = rows.size() == rows_.size();
  for (std::size_t i = 0; sameKeys && i < rows.size(); ++i) {
    sameKeys = rows[i].value(keyRole_) == rows_[i].value(keyRole_);
  }
  // A new order counts as different keys too: a, b arriving as b, a resets the model, but without
  // countChanged, as the size is the same.
  if (!sameKeys) {
    const bool countMoved = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countMoved) emit countChanged();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

}  // namespace dz::ui::van
