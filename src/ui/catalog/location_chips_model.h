#pragma once
// LocationChipsModel: a product card's stock chips as a Qt model, one row per chip with its
// label and style name. A new list updates the rows in place (only the rows whose label or style
// differ report a change, the length follows at the end), so a card that takes another product
// relabels its chips instead of making them anew. GUI thread only.
#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace dz::ui {

class LocationChipsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  struct Chip {
    QString label;
    QString style;  // "sourceStocked", "otherStocked", "sourceEmpty" or "otherEmpty"
    friend bool operator==(const Chip&, const Chip&) = default;
  };
  enum Role { LabelRole = Qt::UserRole + 1, StyleRole };

  explicit LocationChipsModel(QObject* parent = nullptr);

  // Replaces the chips; returns whether anything changed.
  bool setChips(std::vector<Chip> chips);
  const std::vector<Chip>& chips() const { return chips_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<Chip> chips_;
};

}  // namespace dz::ui
