#pragma once
// The grid's two lists as Qt models. CatalogRowsModel holds the rows of the product grid: a
// section header spanning the row, or up to `columns` cards; a new list updates only the rows
// that differ (so a keystroke keeps the scroll position and the cells). CatalogChipsModel holds
// the category chips. GUI thread only.
#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/domain_types.h"

namespace dz::ui {

// One row of the grid: a section header, or a run of cards, `count` products of the rows'
// product list from `first` on.
struct CatalogRow {
  bool header = false;
  std::string title;        // a header's category name
  std::uint32_t first = 0;  // a card row's products
  std::uint32_t count = 0;
};

class CatalogRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "header" or "cards"
    TitleRole,                    // a header's title
    ProductIdsRole,               // a card row's product ids
    QuantitiesRole,               // the host's quantity of each, in the same order
    StocksRole,                   // the stock figure of each, in the same order
  };
  using Figure = std::function<std::int64_t(const std::string& productId)>;

  CatalogRowsModel(Figure quantity, Figure stock, QObject* parent = nullptr);

  // Replaces the rows and the products their card rows refer to: rows that show something else
  // (another title, other products) are reported changed, the rest inserted or removed at the
  // end. The products must stay alive while they are rows.
  void setRows(std::vector<CatalogRow> rows, std::vector<const model::Product*> products);
  // The rows of the current list that setRows(rows, products) would give other content (another
  // title, other products) or remove, in ascending order.
  std::vector<int> rowsChangedBy(const std::vector<CatalogRow>& rows,
                                 const std::vector<const model::Product*>& products) const;
  // The quantities and stock figures changed: every card row reports them anew.
  void figuresChanged();
  const std::vector<CatalogRow>& rows() const { return rows_; }
  // The products of card row `row`, in reading order.
  std::span<const model::Product* const> productsOf(const CatalogRow& row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  // Whether current row `i` shows what `after` (over `products`) does.
  bool showsSame(std::size_t i, const CatalogRow& after,
                 const std::vector<const model::Product*>& products) const;

  Figure quantity_;
  Figure stock_;
  std::vector<CatalogRow> rows_;
  std::vector<const model::Product*> products_;
};

struct CatalogChip {
  std::string key;  // "all" or the category id
  std::string title;
  std::int64_t count = 0;
  bool selected = false;
  friend bool operator==(const CatalogChip&, const CatalogChip&) = default;
};

class CatalogChipsModel : public QAbstractListModel {
  Q_OBJECT
  // The row of the selected chip, -1 when none is; the chip row keeps it in view.
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

 public:
  enum Role { KeyRole = Qt::UserRole + 1, TitleRole, CountTextRole, SelectedRole };

  explicit CatalogChipsModel(QObject* parent = nullptr);

  // The same keys in the same order update in place; other chips replace the list.
  void setChips(std::vector<CatalogChip> chips);
  const std::vector<CatalogChip>& chips() const { return chips_; }
  int selectedIndex() const { return selectedIndex_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void selectedIndexChanged();

 private:
  void refreshSelectedIndex();

  std::vector<CatalogChip> chips_;
  int selectedIndex_ = -1;
};

}  // namespace dz::ui
