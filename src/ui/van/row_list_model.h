#pragma once
// RowListModel: the rows of one of the van screens' lists (transfer lines, loadable orders,
// loaded orders) as a Qt list model. Each row is a map of named values; the role names are the
// keys of the first schema given. update() changes rows in place when the same keys arrive in
// the same order (a quantity, a tick), and resets the model only when rows come or go, so a
// stepper tap does not rebuild the list's delegates. GUI thread only.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace dz::ui::van {

class RowListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  // `roles`: the keys every row holds; `keyRole`: the one that identifies a row.
  RowListModel(QStringList roles, QString keyRole, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const std::vector<QVariantMap>& rows() const { return rows_; }
  // The value `role` of row `row`, for tests and for views that read one cell.
  Q_INVOKABLE QVariant value(int row, const QString& role) const;

  void update(std::vector<QVariantMap> rows);

 signals:
  void countChanged();

 private:
  QStringList roles_;
  QString keyRole_;
  std::vector<QVariantMap> rows_;
};

}  // namespace dz::ui::van
