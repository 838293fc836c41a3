/*
 * Keeps the sheet's own pair of location ids and derives the labels, menus and move button from
 * them in refresh(). The ids are local, so the setters call refresh() themselves; the subscription
 * made in attach() covers only the locations and the committing flag. move() hands the pair to the
 * app state and leaves the sheet's ids as they are.
 */
#include "ui/van/move_all_model.h"

#include <QPointer>

#include "state/app_state.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

MoveAllModel::MoveAllModel(QObject* parent) : ViewModel(parent) {}

QString MoveAllModel::moveText() const {
  return qs(committing_ ? van_texts::kMoving : van_texts::kMoveAllTitle);
}

QVariantMap MoveAllModel::texts() const {
  return {{"title", qs(van_texts::kMoveAllTitle)},
          {"cancel", qs(van_texts::kCancel)},
          {"fromCaption", qs(van_texts::kFromCaption)},
          {"toCaption", qs(van_texts::kToCaption)},
          {"note", qs(van_texts::kMoveAllNote)}};
}

void MoveAllModel::attach(AppContext& context) {
  app_ = &context.app();
  // Presets, taken when the sheet is built.
  sourceId_ = app_->loadSourceLocationId->empty() ? app_->storeLocationId()
                                                  : app_->loadSourceLocationId.get();
  targetId_.clear();
  bridge_.watch([this] { refresh(); }, app_->syncedLocations, app_->vanLoadCommitting);
  refresh();
}

// An id set before attach() is stored without a refresh, as there is no app state to look it up
// in, and attach() then replaces it with the preset.
void MoveAllModel::setSourceId(const QString& id) {
  sourceId_ = id.toStdString();
  if (app_ != nullptr) refresh();
}

void MoveAllModel::setTargetId(const QString& id) {
  targetId_ = id.toStdString();
  if (app_ != nullptr) refresh();
}

void MoveAllModel::refresh() {
  const auto& locations = app_->syncedLocations.get();
  sourceText_ = qs(nameOr(app_->locationName(sourceId_), van_texts::kChooseLocation));
  targetText_ = qs(nameOr(app_->locationName(targetId_), van_texts::kChooseLocation));
  sourceOptions_ = optionList(locationOptions(locations, targetId_));
  targetOptions_ = optionList(locationOptions(locations, sourceId_));
  committing_ = app_->vanLoadCommitting.get();
  // Qualified because the member getter canMove() hides the free function here.
  canMove_ = van::canMove(sourceId_, targetId_, committing_);
  emit changed();
}

void MoveAllModel::move() {
  if (app_ == nullptr || !canMove_) return;
  // Guards the callback against a sheet destroyed before the move completes; moved() is then not
  // emitted.
  QPointer<MoveAllModel> guard(this);
  app_->moveAllStock(sourceId_, targetId_, [guard] {
    if (!guard.isNull()) emit guard->moved();
  });
}

}  // namespace dz::ui
