/*
 * Feeds the grid and the chip row to Qt views while reporting as little change as it can. setRows
 * compares the new rows with the current ones, swaps rows and products together and announces the
 * differing range and the change in length; data() then reads the products through the row's
 * range. Quantities and stock are not stored but asked from the two callbacks at each read, so
 * figuresChanged() has to be called when they move. The chips update in place while keys and
 * titles match, and are reset otherwise.
 */
#include "ui/catalog/catalog_rows_model.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

#include "model/number_format.h"

namespace dz::ui {

CatalogRowsModel::CatalogRowsModel(Figure quantity, Figure stock, QObject* parent)
    : QAbstractListModel(parent), quantity_(std::move(quantity)), stock_(std::move(stock)) {}

// The span looks into products_, so it is valid until the next setRows. The row's `first` and
// `count` must lie within that list; a count of 0 gives an empty span.
std::span<const model::Product* const> CatalogRowsModel::productsOf(const CatalogRow& row) const {
  return std::span<const model::Product* const>(products_).subspan(row.first, row.count);
}

// `first` is left out of the comparison: a run that moved within the product list but holds the
// same products looks the same. Products compare by pointer, so one that was loaded again at
// another address counts as different.
bool CatalogRowsModel::showsSame(std::size_t i, const CatalogRow& after,
                                 const std::vector<const model::Product*>& products) const {
  const CatalogRow& before = rows_[i];
  if (before.header != after.header || before.title != after.title ||
      before.count != after.count) {
    return false;
  }
  const auto shown = productsOf(before);
  // The counts are known to be equal here, so the comparison stays within the range of `after`.
  return std::equal(shown.begin(), shown.end(), products.begin() + after.first);
}

// Compares with the current rows, so it has to be called before setRows takes the new ones. Going
// from five rows to three reports 3 and 4 besides any that differ; rows added at the end are not
// reported.
std::vector<int> CatalogRowsModel::rowsChangedBy(
    const std::vector<CatalogRow>& rows, const std::vector<const model::Product*>& products) const {
  std::vector<int> changed;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (i >= rows.size() || !showsSame(i, rows[i], products)) changed.push_back(static_cast<int>(i));
  }
  return changed;
}

void CatalogRowsModel::setRows(std::vector<CatalogRow> rows,
                               std::vector<const model::Product*> products) {
  // Whether old row `i` shows what new row `i` does.
  const auto same = [&](std::size_t i) { return showsSame(i, rows[i], products); };
  // The comparison reads rows_ and products_ as they were, so it must finish before either is
  // replaced.
  const std::size_t common = std::min(rows.size(), rows_.size());
  // Starting at `common` means that nothing differs until a row lowers it.
  std::size_t firstChanged = common;
  std::size_t lastChanged = 0;
  for (std::size_t i = 0; i < common; ++i) {
    if (same(i)) continue;
    firstChanged = std::min(firstChanged, i);
    // A single range is reported: if rows 1 and 4 differ, 1 to 4 are announced, including the
    // equal rows between.
    lastChanged = i;
  }
  // Rows in place take the new content first, then the length follows.
  const std::size_t oldSize = rows_.size();
  const std::size_t newSize = rows.size();
  if (newSize < oldSize) {
    // The tail goes while products_ is still the old list, so the remaining rows keep pointing at
    // the products they were built over.
    beginRemoveRows({}, static_cast<int>(newSize), static_cast<int>(oldSize) - 1);
    rows_.resize(newSize);
    endRemoveRows();
  }
  if (newSize > oldSize) {
    // The rows past the old end wait until they are announced.
    std::vector<CatalogRow> added(
        std::make_move_iterator(rows.begin() + static_cast<long>(oldSize)),
        std::make_move_iterator(rows.end()));
    // Cut to the old length, so that rowCount() does not grow before beginInsertRows announces it.
    rows.resize(oldSize);
    rows_ = std::move(rows);
    // The ranges in the new rows index the new product list, so both are replaced before any
    // signal lets a view read.
    products_ = std::move(products);
    if (firstChanged < common) {
      emit dataChanged(index(static_cast<int>(firstChanged)), index(static_cast<int>(lastChanged)));
    }
    // Qt takes the last row inclusively: growing from three rows to five announces 3 to 4.
    beginInsertRows({}, static_cast<int>(oldSize), static_cast<int>(newSize) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    endInsertRows();
    return;
  }
  rows_ = std::move(rows);
  products_ = std::move(products);
  if (firstChanged < common) {
    emit dataChanged(index(static_cast<int>(firstChanged)), index(static_cast<int>(lastChanged)));
  }
}

void CatalogRowsModel::figuresChanged() {
  // An empty model has no valid index to report.
  if (rows_.empty()) return;
  // Naming the two roles lets views keep the titles and product ids they already read.
  emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1),
                   {QuantitiesRole, StocksRole});
}

int CatalogRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CatalogRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const CatalogRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KindRole:
      return row.header ? QStringLiteral("header") : QStringLiteral("cards");
    case TitleRole:
      return QString::fromStdString(row.title);
    case ProductIdsRole: {
      QStringList ids;
      for (const auto* p : productsOf(row)) ids.append(QString::fromStdString(p->productId));
      return ids;
    }
    case QuantitiesRole: {
      QVariantList figures;
      for (const auto* p : productsOf(row)) {
        figures.append(QVariant::fromValue(quantity_(p->productId)));
      }
      return figures;
    }
    case StocksRole: {
      QVariantList figures;
      for (const auto* p : productsOf(row)) {
        figures.append(QVariant::fromValue(stock_(p->productId)));
      }
      return figures;
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> CatalogRowsModel::roleNames() const {
  return {{KindRole, "kind"},
          {TitleRole, "title"},
          {ProductIdsRole, "productIds"},
          {QuantitiesRole, "quantities"},
          {StocksRole, "stocks"}};
}

CatalogChipsModel::CatalogChipsModel(QObject* parent) : QAbstractListModel(parent) {}

void CatalogChipsModel::setChips(std::vector<CatalogChip> chips) {
  // The four-iterator form also compares lengths, so an added or removed chip leads to a reset, as
  // does a changed title.
  const bool sameKeys = std::equal(chips.begin(), chips.end(), chips_.begin(), chips_.end(),
                                   [](const CatalogChip& a, const CatalogChip& b) {
                                     return a.key == b.key && a.title == b.title;
                                   });
  if (!sameKeys) {
    beginResetModel();
    chips_ = std::move(chips);
    endResetModel();
    refreshSelectedIndex();
    return;
  }
  for (std::size_t i = 0; i < chips.size(); ++i) {
    // Keys and titles are equal at this point, so only a different count or selection gets here as
    // a change.
    if (chips[i] == chips_[i]) continue;
    chips_[i] = chips[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
  refreshSelectedIndex();
}

void CatalogChipsModel::refreshSelectedIndex() {
  // The first selected chip wins if several are marked. The signal is sent only when the position
  // differs, so a reset that leaves the selection at the same row sends none.
  const auto selected = std::find_if(chips_.begin(), chips_.end(),
                                     [](const CatalogChip& chip) { return chip.selected; });
  const int next = selected == chips_.end() ? -1 : static_cast<int>(selected - chips_.begin());
  if (next == selectedIndex_) return;
  selectedIndex_ = next;
  emit selectedIndexChanged();
}

int CatalogChipsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(chips_.size());
}

QVariant CatalogChipsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(chips_.size())) return {};
  const CatalogChip& chip = chips_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return QString::fromStdString(chip.key);
    case TitleRole:
      return QString::fromStdString(chip.title);
    case CountTextRole:
      return QString::fromStdString(model::formatNumber(static_cast<double>(chip.count), 0));
    case SelectedRole:
      return chip.selected;
    default:
      return {};
  }
}

QHash<int, QByteArray> CatalogChipsModel::roleNames() const {
  return {{KeyRole, "key"}, {TitleRole, "title"}, {CountTextRole, "countText"},
          {SelectedRole, "selected"}};
}

}  // namespace dz::ui
