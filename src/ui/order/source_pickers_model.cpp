/*
 * Builds the rows of two stock-source sheets from app state and the inputs set by QML. An input
 * setter or a watched state field leads to refresh, which rebuilds the full list and passes it to
 * SourceRowsModel::setRows; that compares it with the shown rows to decide what the view is told.
 * Before a context is attached refresh does nothing, so inputs may be set in any order and attach
 * builds the first rows from them. A choice goes into app state, not into the rows.
 */
#include "ui/order/source_pickers_model.h"

#include <map>
#include <string>

#include "model/number_format.h"
#include "state/app_state.h"
#include "store/fifo.h"
#include "ui/kit/qt_text.h"
#include "ui/order/order_texts.h"

namespace dz::ui {
namespace {

namespace t = order_texts;


// The quantity column of the line sheet shows this many fraction digits at most.
constexpr int kQtyDecimals = 2;

}  // namespace

// ---- SourceRowsModel

int SourceRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SourceRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const SourceRow& r = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case LocationIdRole: return r.locationId;
    case NameRole: return r.name;
    case KindTextRole: return r.kindText;
    case NotEnoughRole: return r.notEnough;
    case CheckedRole: return r.checked;
    case QtyTextRole: return r.qtyText;
    case IsShortRole: return r.isShort;
    default: return {};
  }
}

QHash<int, QByteArray> SourceRowsModel::roleNames() const {
  // CheckedRole is published as "current", so a delegate binds to that name and not to the
  // field's.
  return {{LocationIdRole, "locationId"}, {NameRole, "name"},       {KindTextRole, "kindText"},
          {NotEnoughRole, "notEnough"},   {CheckedRole, "current"}, {QtyTextRole, "qtyText"},
          {IsShortRole, "isShort"}};
}

void SourceRowsModel::setRows(std::vector<SourceRow> rows) {
  // Ids are compared by position: van, wh against van, wh updates in place, while wh, van or a
  // third location resets the model. The size test comes first so that rows_[i] stays in range.
  bool sameLocations = rows.size() == rows_.size();
  for (std::size_t i = 0; sameLocations && i < rows.size(); ++i) {
    sameLocations = rows[i].locationId == rows_[i].locationId;
  }
  if (!sameLocations) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An equal row sends no signal; for a changed one dataChanged names no roles, which tells
    // views to reread all of them.
    if (rows_[i] == rows[i]) continue;
    rows_[i] = std::move(rows[i]);
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

// ---- CartSourcePickerModel

CartSourcePickerModel::CartSourcePickerModel(QObject* parent) : ViewModel(parent) {}

void CartSourcePickerModel::setShopId(const QString& shopId) {
  if (shopId_ == shopId) return;
  shopId_ = shopId;
  emit inputsChanged();
  refresh();
}

void CartSourcePickerModel::setCart(const QVariantMap& cart) {
  if (cart_ == cart) return;
  cart_ = cart;
  emit inputsChanged();
  refresh();
}

void CartSourcePickerModel::attach(AppContext& context) {
  state::AppState& app = context.app();
  bridge_.watch([this] { refresh(); }, app.syncedLocations, app.inventoryCache,
                app.cartSourceByShop, app.tenant);
  refresh();
}

void CartSourcePickerModel::refresh() {
  if (!attached()) return;
  const state::AppState& app = appContext()->app();
  std::map<std::string, std::int64_t> cart;
  for (auto line = cart_.cbegin(); line != cart_.cend(); ++line) {
    // A value that does not convert to a number counts as 0.
    cart[line.key().toStdString()] = line.value().toLongLong();
  }
  const std::string current = app.activeCartSource(shopId_.toStdString());
  const auto& cache = app.inventoryCache.get();
  std::vector<SourceRow> rows;
  for (const store::SyncedLocation& location : app.syncedLocations.get()) {
    if (!location.isActive) continue;
    SourceRow row;
    row.locationId = toQString(location.id);
    row.name = toQString(location.name);
    row.kindText = QString::fromUtf8(location.type == "warehouse" ? t::kWarehouse : t::kBranchOrVan);
    // With 10 of "p" at the van and 3 of "q" at the warehouse, a cart of 4 "p" leaves only the
    // warehouse short; adding 1 "q" makes both short, since stock is not summed across locations.
    row.notEnough = !store::locationCoversCart(location.id, cart, cache);
    // An inactive current source was skipped above, so then no row is checked.
    row.checked = location.id == current;
    rows.push_back(std::move(row));
  }
  rows_.setRows(std::move(rows));
}

void CartSourcePickerModel::choose(const QString& locationId) {
  if (!attached()) return;
  state::AppState& app = appContext()->app();
  const std::string shopId = shopId_.toStdString();
  const std::string location = locationId.toStdString();
  // Adds or replaces the entry of this shop only. The field is watched in attach, so the check
  // mark moves through refresh.
  state::AppState::mutate(app.cartSourceByShop, [&](auto& sources) { sources[shopId] = location; });
  emit dismissRequested();
}

// ---- LineSourcePickerModel

LineSourcePickerModel::LineSourcePickerModel(QObject* parent) : ViewModel(parent) {}

void LineSourcePickerModel::setProductId(const QString& productId) {
  if (productId_ == productId) return;
  productId_ = productId;
  emit inputsChanged();
  refresh();
}

// The shop only decides where choose stores the source; the rows do not read it.
void LineSourcePickerModel::setShopId(const QString& shopId) {
  if (shopId_ == shopId) return;
  shopId_ = shopId;
  emit inputsChanged();
  refresh();
}

void LineSourcePickerModel::setQty(int qty) {
  if (qty_ == qty) return;
  qty_ = qty;
  emit inputsChanged();
  refresh();
}

void LineSourcePickerModel::attach(AppContext& context) {
  state::AppState& app = context.app();
  bridge_.watch([this] { refresh(); }, app.syncedLocations, app.availabilityByProduct);
  refresh();
}

void LineSourcePickerModel::refresh() {
  if (!attached()) return;
  const state::AppState& app = appContext()->app();
  const auto& availability = app.availabilityByProduct.get();
  const auto product = availability.find(productId_.toStdString());
  std::vector<SourceRow> rows;
  for (const store::SyncedLocation& location : app.syncedLocations.get()) {
    if (!location.isActive) continue;
    // Stays 0 when the product or this location has no entry, so the location is still listed,
    // with a quantity of 0.
    std::int64_t held = 0;
    if (product != availability.end()) {
      const auto at = product->second.byLocation.find(location.id);
      if (at != product->second.byLocation.end()) held = at->second;
    }
    SourceRow row;
    row.locationId = toQString(location.id);
    row.name = toQString(location.name);
    row.qtyText = toQString(model::formatNumber(static_cast<double>(held), kQtyDecimals));
    // Tests the exact stock, not the formatted text. Equal is enough: 10 held is not short for 10
    // but is short for 11.
    row.isShort = held < qty_;
    rows.push_back(std::move(row));
  }
  rows_.setRows(std::move(rows));
}

void LineSourcePickerModel::choose(const QString& locationId) {
  if (!attached()) return;
  appContext()->app().setLineSource(locationId.toStdString(), productId_.toStdString(),
                                    shopId_.toStdString());
  emit dismissRequested();
}

}  // namespace dz::ui
