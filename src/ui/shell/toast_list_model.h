#pragma once
// ToastListModel: the app state's toasts as a list model for the toast stack, oldest first.
// Each toast is one row that keeps its identity while others come and go: a removed toast
// removes its row, a new one is inserted where it stands (the end, for the app state appends).
// Rows carry `toastId` and `message`. GUI thread only.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "model/domain_types.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

class ToastListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The AppContext whose app state's toasts are listed; set once.
  Q_PROPERTY(QObject* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { ToastIdRole = Qt::UserRole + 1, MessageRole };

  explicit ToastListModel(QObject* parent = nullptr);
  ~ToastListModel() override;

  QObject* context() const { return context_; }
  void setContext(QObject* context);
  int count() const { return static_cast<int>(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void contextChanged();
  void countChanged();

 private:
  // Brings the rows to `toasts` with removals and insertions only.
  void follow(const std::vector<model::Toast>& toasts);

  AppContext* context_ = nullptr;
  std::vector<model::Toast> rows_;
  PublishedBridge bridge_{this};
};

}  // namespace dz::ui
