#pragma once
// LocationsModel: the read-only list of synced stock locations, in the app state's order (by
// name), each with its kind (icon and label from its type: "warehouse" exactly is a warehouse,
// anything else a branch or van) and its status pill. It follows the app state, so a location
// synced while the page is open shows up in its place. GUI thread only.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "store/stock_records.h"
#include "ui/bridge/app_context.h"
#include "ui/kit/pill_kind.h"

namespace dz::ui {

struct LocationKind {
  const char* icon;
  const char* label;
};
struct LocationStatus {
  PillKind pill;
  const char* text;
};

LocationKind locationKind(const std::string& type);
LocationStatus locationStatus(bool isActive);
// The row's accessibility label: name, kind label and status, joined by "، ".
std::string locationAccessibleLabel(const store::SyncedLocation& location);

class LocationsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The AppContext to read; set once.
  Q_PROPERTY(QObject* context READ context WRITE setContext NOTIFY emptyChanged)
  // No synced locations: the empty state shows, without the note.
  Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, IconRole, KindRole, StatusRole, PillRole,
              AccessibleRole };

  explicit LocationsModel(QObject* parent = nullptr);
  ~LocationsModel() override;

  QObject* context() const { return context_; }
  void setContext(QObject* context);
  bool empty() const { return rows_.empty(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void emptyChanged();

 private:
  void refresh();

  AppContext* context_ = nullptr;
  PublishedBridge bridge_{this};
  std::vector<store::SyncedLocation> rows_;
};

}  // namespace dz::ui
