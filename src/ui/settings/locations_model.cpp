/*
 * Presents the app state's synced locations to QML as a flat list. setContext() binds once and
 * registers refresh(), which copies the published list into rows_; rowCount() and data() answer
 * from that copy. The kind and status functions supply both the visible roles and the
 * accessibility label, so the two cannot disagree.
 */
#include "ui/settings/locations_model.h"

#include "state/app_state.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

namespace st = settings_texts;

LocationKind locationKind(const std::string& type) {
  if (type == "warehouse") return {"box", st::kWarehouse};
  return {"store", st::kStoreOrVan};
}

LocationStatus locationStatus(bool isActive) {
  return isActive ? LocationStatus{PillKind::ok, st::kActive}
                  : LocationStatus{PillKind::muted, st::kInactive};
}

std::string locationAccessibleLabel(const store::SyncedLocation& location) {
  return location.name + st::kAccessibleJoin + locationKind(location.type).label +
         st::kAccessibleJoin + locationStatus(location.isActive).text;
}

LocationsModel::LocationsModel(QObject* parent) : QAbstractListModel(parent) {}
LocationsModel::~LocationsModel() = default;

// A null or foreign object fails the cast and is ignored, as is a second context. context_ is set
// before the first refresh() because that dereferences it.
void LocationsModel::setContext(QObject* context) {
  auto* typed = qobject_cast<AppContext*>(context);
  if (typed == nullptr || context_ != nullptr) return;
  context_ = typed;
  bridge_.watch([this] { refresh(); }, context_->app().syncedLocations);
  refresh();
}

void LocationsModel::refresh() {
  // Taken before the rows are replaced: emptyChanged() is for crossing between none and some, so
  // going from 1 row to 2 emits nothing.
  const bool wasEmpty = rows_.empty();
  // Few rows, each drawn from all its fields: a reset keeps the list exactly the app state's.
  beginResetModel();
  rows_ = context_->app().syncedLocations.get();
  endResetModel();
  if (wasEmpty != rows_.empty()) emit emptyChanged();
}

int LocationsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LocationsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& location = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole: return QString::fromStdString(location.id);
    case NameRole: return QString::fromStdString(location.name);
    // Icon names are plain ASCII keys, while the labels hold Arabic text and need the UTF-8
    // conversion.
    case IconRole: return QString::fromLatin1(locationKind(location.type).icon);
    case KindRole: return QString::fromUtf8(locationKind(location.type).label);
    case StatusRole: return QString::fromUtf8(locationStatus(location.isActive).text);
    case PillRole: return static_cast<int>(locationStatus(location.isActive).pill);
    case AccessibleRole: return QString::fromStdString(locationAccessibleLabel(location));
    default: return {};
  }
}

QHash<int, QByteArray> LocationsModel::roleNames() const {
  return {{IdRole, "locationId"}, {NameRole, "name"},         {IconRole, "kindIcon"},
          {KindRole, "kindLabel"},  {StatusRole, "statusText"}, {PillRole, "pillKind"},
          {AccessibleRole, "accessibleLabel"}};
}

}  // namespace dz::ui
