/*
 * Mirrors the transfer list and the source's stock from the app state into properties the screen
 * can bind to. Two separate watches feed refreshList() and refreshStock(), and both bump the chip
 * revision, because a chip depends on stock and quantity alike. Writes go the other way: setQty(),
 * addScanned() and screenShown() change the app state, not the cached maps here.
 */
#include "ui/van/stock_transfer_model.h"

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

StockTransferModel::StockTransferModel(QObject* parent) : ViewModel(parent) {}

QVariantMap StockTransferModel::texts() const {
  return {{"atSource", qs(van_texts::kAtSource)},
          {"moved", qs(van_texts::kMoved)},
          {"created", qs(van_texts::kCreated)},
          {"toggleIcon", qs(van_texts::kToggleIcon)},
          {"toggleA11yPrefix", qs(van_texts::kListTitle)}};
}

void StockTransferModel::setWidth(qreal width) {
  if (width == width_) return;
  width_ = width;
  emit widthChanged();
}

void StockTransferModel::setScanOpen(bool open) {
  if (open == scanOpen_) return;
  scanOpen_ = open;
  emit scanOpenChanged();
}

void StockTransferModel::attach(AppContext& context) {
  app_ = &context.app();
  bridge_.watch([this] { refreshList(); }, app_->loadDraft);
  // Kept apart from the list's watch so that a changed quantity does not walk the whole catalogue
  // again.
  bridge_.watch([this] { refreshStock(); }, app_->loadSourceLocationId, app_->inventoryLots,
                app_->availabilityByProduct, app_->syncedProducts, app_->tenant);
  refreshList();
  refreshStock();
}

void StockTransferModel::refreshList() {
  QVariantMap quantities;
  for (const auto& [productId, qty] : app_->loadDraft.get()) {
    quantities.insert(qs(productId), static_cast<qint64>(qty));
  }
  quantities_ = std::move(quantities);
  toggleCount_ = draftUnits(app_->loadDraft.get());
  emit listChanged();
  ++chipRevision_;
  emit chipsChanged();
}

void StockTransferModel::refreshStock() {
  QVariantMap stocks;
  for (const auto& product : model::catalogProducts()) {
    const std::int64_t stock = app_->loadSourceStock(product.productId);
    // Only exactly 0 is left out; a negative stock stays in the map.
    if (stock != 0) stocks.insert(qs(product.productId), static_cast<qint64>(stock));
  }
  stocks_ = std::move(stocks);
  sourceLocationId_ = qs(app_->loadSourceLocationId.get());
  emit stockChanged();
  ++chipRevision_;
  emit chipsChanged();
}

// Reads the app state directly rather than the cached maps. A view gets no signal from the call
// itself, so it has to read chipRevision as well to know when to ask again.
QVariantMap StockTransferModel::chip(const QString& productId) const {
  if (app_ == nullptr) return {};
  const std::string id = productId.toStdString();
  const std::int64_t stock = app_->loadSourceStock(id);
  const auto& draft = app_->loadDraft.get();
  const auto found = draft.find(id);
  const std::int64_t qty = found == draft.end() ? 0 : found->second;
  // With a stock of 3 and a quantity of 5, 3 units are moved and 2 created; with a stock of -2 and
  // a quantity of 4, all 4 are created.
  const LineSplit split = splitLine(stock, qty);
  return {{"inList", qty >= 1},
          {"stockText", qs(model::formatNumber(static_cast<double>(stock),
                                               app_->tenant->currencyDecimals))},
          {"stockDanger", stock <= 0},
          {"fromSource", qs(std::to_string(split.fromSource))},
          {"created", qs(std::to_string(split.created))},
          {"movedShown", split.fromSource >= 1},
          {"createdShown", split.created >= 1}};
}

void StockTransferModel::setQty(const QString& productId, qint64 qty) {
  if (app_ != nullptr) app_->setLoadDraftQty(productId.toStdString(), qty);
}

void StockTransferModel::addScanned(const QString& productId) {
  if (app_ == nullptr) return;
  const std::string id = productId.toStdString();
  const auto& draft = app_->loadDraft.get();
  const auto found = draft.find(id);
  // A product not yet in the list counts as 0, so its first scan writes 1.
  app_->setLoadDraftQty(id, (found == draft.end() ? 0 : found->second) + 1);
}

void StockTransferModel::screenShown() {
  // Only an empty source is filled, so coming back to the screen keeps the location already
  // chosen.
  if (app_ != nullptr && app_->loadSourceLocationId->empty()) {
    app_->loadSourceLocationId.set(app_->storeLocationId());
  }
}

}  // namespace dz::ui
