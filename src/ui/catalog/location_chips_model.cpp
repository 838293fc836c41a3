/*
 * Keeps a list of chips for Qt views and turns each new list into row signals instead of a reset.
 * setChips drops surplus rows, then rewrites the shared rows that differ, then appends, so every
 * signal names rows that exist at that moment.
 */
#include "ui/catalog/location_chips_model.h"

#include <algorithm>

namespace dz::ui {

LocationChipsModel::LocationChipsModel(QObject* parent) : QAbstractListModel(parent) {}

bool LocationChipsModel::setChips(std::vector<Chip> chips) {
  if (chips == chips_) return false;
  const std::size_t common = std::min(chips.size(), chips_.size());
  const std::size_t oldSize = chips_.size();
  // Going from 4 chips to 2 removes rows 2 to 3. Qt needs the vector to change between the begin
  // and end calls, or views lose track of the rows.
  if (chips.size() < oldSize) {
    beginRemoveRows({}, static_cast<int>(chips.size()), static_cast<int>(oldSize) - 1);
    chips_.resize(chips.size());
    endRemoveRows();
  }
  for (std::size_t i = 0; i < common; ++i) {
    if (chips[i] == chips_[i]) continue;
    chips_[i] = chips[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
  if (chips.size() > oldSize) {
    beginInsertRows({}, static_cast<int>(oldSize), static_cast<int>(chips.size()) - 1);
    chips_.insert(chips_.end(), chips.begin() + static_cast<long>(oldSize), chips.end());
    endInsertRows();
  }
  return true;
}

int LocationChipsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(chips_.size());
}

QVariant LocationChipsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(chips_.size())) return {};
  const Chip& chip = chips_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case LabelRole:
      return chip.label;
    case StyleRole:
      return chip.style;
    default:
      return {};
  }
}

QHash<int, QByteArray> LocationChipsModel::roleNames() const {
  return {{LabelRole, "label"}, {StyleRole, "chipStyle"}};
}

}  // namespace dz::ui
