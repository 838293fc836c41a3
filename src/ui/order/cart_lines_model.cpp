/*
 * Answers views from rows_ and brings rows_ to a newly computed list in three passes: drop the
 * products that left, check that those staying keep their order, then walk the new list inserting
 * and rewriting. Views learn of a change only through the signals setRows sends, so rows_ is
 * changed nowhere else. Each pass relies on what the one before it left behind, so their order
 * matters.
 */
#include "ui/order/cart_lines_model.h"

#include <set>

namespace dz::ui {

int CartLinesModel::rowCount(const QModelIndex& parent) const {
  // A row of the list has no children of its own, so a valid parent has 0 rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const CartLineRow& r = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ProductIdRole: return r.productId;
    case InCatalogRole: return r.inCatalog;
    case NameRole: return r.name;
    case PackRole: return r.pack;
    case ImagePathRole: return r.imagePath;
    case CategoryRole: return r.category;
    case AbbrRole: return r.abbr;
    case QtyRole: return r.qty;
    case ShowPriceRole: return r.showPrice;
    case LoweredRole: return r.lowered;
    case CatalogPriceTextRole: return r.catalogPriceText;
    case PriceTextRole: return r.priceText;
    case ShowLineTotalRole: return r.showLineTotal;
    case LineTotalTextRole: return r.lineTotalText;
    case PriceA11yRole: return r.priceA11y;
    case NoteRole: return r.note;
    case HasNoteRole: return r.hasNote;
    case NoteA11yRole: return r.noteA11y;
    case NoteOpenRole: return r.noteOpen;
    case NoteGaugeVisibleRole: return r.noteGaugeVisible;
    case NoteGaugeValueRole: return r.noteGaugeValue;
    case ShowSourceControlRole: return r.showSourceControl;
    case OwnSourceRole: return r.ownSource;
    case SourceChipTextRole: return r.sourceChipText;
    default: return {};
  }
}

QHash<int, QByteArray> CartLinesModel::roleNames() const {
  return {{ProductIdRole, "productId"},
          {InCatalogRole, "inCatalog"},
          {NameRole, "name"},
          {PackRole, "pack"},
          {ImagePathRole, "imagePath"},
          {CategoryRole, "category"},
          {AbbrRole, "abbr"},
          {QtyRole, "qty"},
          {ShowPriceRole, "showPrice"},
          {LoweredRole, "lowered"},
          {CatalogPriceTextRole, "catalogPriceText"},
          {PriceTextRole, "priceText"},
          {ShowLineTotalRole, "showLineTotal"},
          {LineTotalTextRole, "lineTotalText"},
          {PriceA11yRole, "priceA11y"},
          {NoteRole, "note"},
          {HasNoteRole, "hasNote"},
          {NoteA11yRole, "noteA11y"},
          {NoteOpenRole, "noteOpen"},
          {NoteGaugeVisibleRole, "noteGaugeVisible"},
          {NoteGaugeValueRole, "noteGaugeValue"},
          {ShowSourceControlRole, "showSourceControl"},
          {OwnSourceRole, "ownSource"},
          {SourceChipTextRole, "sourceChipText"}};
}

void CartLinesModel::setRows(std::vector<CartLineRow> rows) {
  std::set<QString> incoming;
  for (const CartLineRow& row : rows) incoming.insert(row.productId);

  // Rows whose product left the cart, from the back so the indexes stay valid.
  for (int i = rowCount() - 1; i >= 0; --i) {
    if (incoming.count(rows_[static_cast<std::size_t>(i)].productId) == 0) {
      beginRemoveRows({}, i, i);
      rows_.erase(rows_.begin() + i);
      endRemoveRows();
    }
  }
  // The products that stay must keep their order; otherwise start over.
  std::set<QString> present;
  for (const CartLineRow& row : rows_) present.insert(row.productId);
  std::size_t kept = 0;
  for (const CartLineRow& row : rows) {
    if (present.count(row.productId) == 0) continue;
    // Product ids must be unique in `rows`: each staying product then takes one slot and kept
    // stays below rows_.size(). Old A, B against new B, C, A stops at B, since rows_[0] is A, and
    // the model is reset.
    if (rows_[kept].productId != row.productId) {
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      return;
    }
    ++kept;
  }
  // Insert the new products where they belong, then rewrite the rows that changed.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int at = static_cast<int>(i);
    // Everything before i already matches the new list, so a different id at i is a new product.
    // Old A, B, D to new A, C, D: B was removed above, C goes in at 1, and D, now at 2, is
    // compared in place.
    if (i >= rows_.size() || rows_[i].productId != rows[i].productId) {
      beginInsertRows({}, at, at);
      rows_.insert(rows_.begin() + at, rows[i]);
      endInsertRows();
    } else if (!(rows_[i] == rows[i])) {
      // The row can be moved out of `rows` because the loop doesn't return to an earlier index.
      rows_[i] = std::move(rows[i]);
      // Without a role list, dataChanged tells views to read every role of the row again.
      emit dataChanged(index(at), index(at));
    }
  }
}

}  // namespace dz::ui
