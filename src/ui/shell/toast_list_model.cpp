/*
 * Mirrors the app state's toast list into model rows by comparing ids, so that a view is told of
 * single rows coming and going and can animate them. setContext stores the context, subscribes to
 * the list and fills the rows once; from then on each published list goes through follow, the one
 * place that changes the rows. The role methods only read what follow left there.
 */
#include "ui/shell/toast_list_model.h"

#include <QDebug>

#include <algorithm>

#include "state/app_state.h"
#include "ui/kit/qt_text.h"

namespace dz::ui {

ToastListModel::ToastListModel(QObject* parent) : QAbstractListModel(parent) {}

ToastListModel::~ToastListModel() = default;

void ToastListModel::setContext(QObject* context) {
  if (context_) {
    if (context != context_) qWarning("ToastListModel: the context is set once");
    return;
  }
  auto* appContext = qobject_cast<AppContext*>(context);
  // A null or foreign object leaves the model unset, so a later call can still supply the context.
  if (!appContext) return;
  context_ = appContext;
  auto& s = appContext->app();
  // The direct call turns toasts already posted into rows before contextChanged goes out.
  bridge_.watch([this] { follow(context_->app().toasts.get()); }, s.toasts);
  follow(s.toasts.get());
  emit contextChanged();
}

void ToastListModel::follow(const std::vector<model::Toast>& toasts) {
  const auto contains = [](const std::vector<model::Toast>& list, const model::Uuid& id) {
    return std::any_of(list.begin(), list.end(), [&](const model::Toast& t) { return t.id == id; });
  };
  const int before = count();
  // Removals, last row first so the indices ahead stay valid.
  for (int row = count() - 1; row >= 0; --row) {
    if (contains(toasts, rows_[row].id)) continue;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
  // Insertions where each new toast stands among the kept ones.
  for (std::size_t i = 0; i < toasts.size(); ++i) {
    if (i < rows_.size() && rows_[i].id == toasts[i].id) continue;
    // The first pass left only wanted rows, so an id found here sits in the wrong place: [A, B]
    // becoming [B, A] gets here at i = 0.
    if (contains(rows_, toasts[i].id)) {
      // The kept toasts changed their order: not something the app state does; start over.
      beginResetModel();
      rows_ = toasts;
      endResetModel();
      break;
    }
    const int row = static_cast<int>(i);
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, toasts[i]);
    endInsertRows();
  }
  // Sent once after both passes, and not when one toast left as another came.
  if (count() != before) emit countChanged();
}

int ToastListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant ToastListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const auto& toast = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ToastIdRole: return toQString(model::uuidString(toast.id));
    case MessageRole: return toQString(toast.msg);
    default: return {};
  }
}

QHash<int, QByteArray> ToastListModel::roleNames() const {
  return {{ToastIdRole, "toastId"}, {MessageRole, "message"}};
}

}  // namespace dz::ui
