/*
 * Derives the pane's rows, unit count and button states from the app state. attach() subscribes
 * refresh() to the inputs, and refresh() recomputes the whole pane and emits changed() last, when
 * the values agree with each other. Edits go the other way: setQty() and confirm() only call the
 * app state, and the result returns through refresh().
 */
#include "ui/van/load_list_model.h"

#include <QPointer>

#include "model/registries.h"
#include "state/app_state.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

// The row model is created once and kept, as the constant lines property requires; refresh()
// replaces only its rows. The names listed here must match the keys refresh() puts into each row.
LoadListModel::LoadListModel(QObject* parent)
    : ViewModel(parent),
      lines_(new RowListModel({"productId", "name", "found", "imagePath", "category", "abbr",
                               "qty", "fromSource", "created", "movedShown", "createdShown"},
                              "productId", this)) {}

QString LoadListModel::countText() const {
  return QString::number(units_) + qs(van_texts::kUnitsSuffix);
}

QString LoadListModel::confirmText() const {
  return qs(committing_ ? van_texts::kConfirming : van_texts::kConfirm);
}

QVariantMap LoadListModel::texts() const {
  return {{"title", qs(van_texts::kListTitle)},
          {"close", qs(van_texts::kClose)},
          {"fromOrders", qs(van_texts::kFromOrders)},
          {"onTheVan", qs(van_texts::kOnTheVan)},
          {"moveAll", qs(van_texts::kMoveAll)},
          {"emptyTitle", qs(van_texts::kEmptyListTitle)},
          {"emptyText", qs(van_texts::kEmptyListText)},
          {"hint", qs(van_texts::kChooseDestinationHint)},
          {"moved", qs(van_texts::kMoved)},
          {"created", qs(van_texts::kCreated)}};
}

void LoadListModel::attach(AppContext& context) {
  app_ = &context.app();
  // Stock and product data are watched along with the draft, because a row's split and its product
  // details can change without any edit to the list.
  bridge_.watch([this] { refresh(); }, app_->loadDraft, app_->loadSourceLocationId,
                app_->loadTargetLocationId, app_->vanLoadCommitting, app_->isStoreReady,
                app_->inventoryLots, app_->availabilityByProduct, app_->syncedProducts);
  refresh();
}

void LoadListModel::refresh() {
  const auto lines = listLines(app_->loadDraft.get());
  const auto& products = model::catalogProductIndex();
  std::vector<QVariantMap> rows;
  rows.reserve(lines.size());
  for (const auto& [productId, qty] : lines) {
    const LineSplit split = splitLine(app_->loadSourceStock(productId), qty);
    // A product missing from the index still gets its row, with the id as its name and the image,
    // category and abbreviation blank, so its quantity stays visible and editable.
    const auto product = products.find(productId);
    const bool found = product != products.end();
    rows.push_back({{"productId", qs(productId)},
                    {"name", qs(found ? product->second.name : productId)},
                    {"found", found},
                    {"imagePath", qs(found ? product->second.imagePath : std::string())},
                    {"category", qs(found ? product->second.cat : std::string())},
                    {"abbr", qs(found ? product->second.abbr : std::string())},
                    {"qty", static_cast<qint64>(qty)},
                    {"fromSource", qs(std::to_string(split.fromSource))},
                    {"created", qs(std::to_string(split.created))},
                    {"movedShown", split.fromSource >= 1},
                    {"createdShown", split.created >= 1}});
  }
  lines_->update(std::move(rows));
  units_ = lineUnits(lines);
  committing_ = app_->vanLoadCommitting.get();
  // Reads committing_, so it must come after the line that updates it.
  confirmEnabled_ =
      app_->isStoreReady.get() && !app_->loadTargetLocationId->empty() && !committing_;
  // Depends on the destination alone, so the hint can show while the store is not ready yet.
  hintShown_ = app_->loadTargetLocationId->empty();
  emit changed();
}

void LoadListModel::setQty(const QString& productId, qint64 qty) {
  if (app_ != nullptr) app_->setLoadDraftQty(productId.toStdString(), qty);
}

// Tests confirmEnabled_ again because QML can call this whatever state the button is in, for
// instance while a transfer is already being written.
void LoadListModel::confirm() {
  if (app_ == nullptr || !confirmEnabled_) return;
  // The callback may run after the pane is gone, for example when the drawer has closed. QPointer
  // turns null when its object is destroyed, where a captured this would dangle.
  QPointer<LoadListModel> guard(this);
  app_->commitStockTransfer([guard] {
    if (!guard.isNull()) emit guard->confirmed();
  });
}

}  // namespace dz::ui
