/*
 * Turns the app state's two direction ids into the values the bar shows. attach() stores the app
 * state and subscribes refresh() to its four inputs; refresh() then rebuilds the cached values and
 * emits changed(). The picks and the swap write only to the app state, so their effect comes back
 * through that subscription. Before attach() app_ is null, and they do nothing.
 */
#include "ui/van/direction_bar_model.h"

#include "state/app_state.h"
#include "ui/van/van_qt.h"
#include "ui/van/van_rules.h"
#include "ui/van/van_texts.h"

namespace dz::ui {
using namespace van;

DirectionBarModel::DirectionBarModel(QObject* parent) : ViewModel(parent) {}

QVariantMap DirectionBarModel::texts() const {
  return {{"fromCaption", qs(van_texts::kFromCaption)},
          {"toCaption", qs(van_texts::kToCaption)},
          {"hint", qs(van_texts::kChipHint)},
          {"clear", qs(van_texts::kClearChoice)},
          {"swap", qs(van_texts::kSwap)},
          {"separator", qs(van_texts::kSpokenSeparator)}};
}

void DirectionBarModel::attach(AppContext& context) {
  app_ = &context.app();
  bridge_.watch([this] { refresh(); }, app_->syncedLocations, app_->loadSourceLocationId,
                app_->loadTargetLocationId, app_->loadDraft);
  refresh();
}

void DirectionBarModel::refresh() {
  const std::string& source = app_->loadSourceLocationId.get();
  const std::string& target = app_->loadTargetLocationId.get();
  const auto& locations = app_->syncedLocations.get();
  sourceId_ = qs(source);
  targetId_ = qs(target);
  sourceText_ = qs(nameOr(app_->locationName(source), van_texts::kChooseSource));
  targetText_ = qs(nameOr(app_->locationName(target), van_texts::kChooseDestination));
  sourceOptions_ = optionList(locationOptions(locations, target));
  targetOptions_ = optionList(locationOptions(locations, source));
  sourceClearShown_ = !source.empty() && sourceClearable(app_->loadDraft.get());
  targetClearShown_ = !target.empty();
  // The qualifier is needed: inside the class, plain canSwap names the member getter, which hides
  // the free function.
  canSwap_ = van::canSwap(source, target);
  emit changed();
}

void DirectionBarModel::selectSource(const QString& locationId) {
  if (app_ != nullptr) app_->loadSourceLocationId.set(locationId.toStdString());
}

void DirectionBarModel::selectTarget(const QString& locationId) {
  if (app_ != nullptr) app_->loadTargetLocationId.set(locationId.toStdString());
}

void DirectionBarModel::swap() {
  if (app_ == nullptr || !canSwap_) return;
  // Held as a copy because the next line overwrites the source. From "w" and "v" the state passes
  // through "v" and "v" before it ends as "v" and "w".
  const std::string source = app_->loadSourceLocationId.get();
  app_->loadSourceLocationId.set(app_->loadTargetLocationId.get());
  app_->loadTargetLocationId.set(source);
}

}  // namespace dz::ui
