/*
 * Copies the first 40 catalogue products at most into rows once, in the constructor, and serves
 * them to a Qt view by role. Prices are formatted to text at that point, and no change signal is
 * emitted, so later catalogue changes do not reach the rows.
 */
#include "ui/order/catalog_placeholder_model.h"

#include "model/number_format.h"
#include "model/registries.h"

namespace dz::ui {
namespace {
constexpr std::size_t kShown = 40;
}

CatalogPlaceholderModel::CatalogPlaceholderModel(QObject* parent) : QAbstractListModel(parent) {
  for (const model::Product& product : model::catalogProducts()) {
    if (rows_.size() == kShown) break;
    rows_.push_back({QString::fromStdString(product.productId),
                     QString::fromStdString(product.name),
                     QString::fromStdString(model::formatNumber(product.price, 2))});
  }
}

int CatalogPlaceholderModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CatalogPlaceholderModel::data(const QModelIndex& index, int role) const {
  // A valid index can still lie past the last row, so the bound is checked before rows_ is read.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ProductIdRole: return row.productId;
    case NameRole: return row.name;
    case PriceTextRole: return row.priceText;
    default: return {};
  }
}

QHash<int, QByteArray> CatalogPlaceholderModel::roleNames() const {
  return {{ProductIdRole, "productId"}, {NameRole, "name"}, {PriceTextRole, "priceText"}};
}

}  // namespace dz::ui
