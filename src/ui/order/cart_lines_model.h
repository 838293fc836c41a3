#pragma once
// CartLinesModel: the rows of the cart pane's line list, one per cart line in the cart's order,
// keyed by product id. The pane computes the rows; setRows updates only what changed (rows
// inserted, removed or rewritten), so a stepper tap redraws one row, not the list.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dz::ui {

// What one line row shows. Amount texts are formatted with the tenant's decimals.
struct CartLineRow {
  QString productId;
  bool inCatalog = false;
  QString name;       // the product's name, or "صنف غير متوفر بالكتالوج"
  QString pack;
  QString imagePath;
  QString category;
  QString abbr;
  qint64 qty = 0;
  bool showPrice = false;      // a priced line (always for a catalogue product)
  bool lowered = false;        // the line's price is below the catalogue price
  QString catalogPriceText;    // struck through when lowered
  QString priceText;           // the line's effective price
  bool showLineTotal = false;
  QString lineTotalText;       // effective × quantity
  QString priceA11y;           // "تعديل سعر " + name
  QString note;
  bool hasNote = false;
  QString noteA11y;
  bool noteOpen = false;
  bool noteGaugeVisible = false;  // the note uses 80 % of its bytes or more
  double noteGaugeValue = 0;      // min(bytes / 500, 1)
  bool showSourceControl = false;
  bool ownSource = false;      // the line has a stock source of its own
  QString sourceChipText;      // "📦 من: " + the source's name

  friend bool operator==(const CartLineRow&, const CartLineRow&) = default;
};

class CartLinesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the cart pane's rows")

 public:
  enum Role {
    ProductIdRole = Qt::UserRole + 1,
    InCatalogRole,
    NameRole,
    PackRole,
    ImagePathRole,
    CategoryRole,
    AbbrRole,
    QtyRole,
    ShowPriceRole,
    LoweredRole,
    CatalogPriceTextRole,
    PriceTextRole,
    ShowLineTotalRole,
    LineTotalTextRole,
    PriceA11yRole,
    NoteRole,
    HasNoteRole,
    NoteA11yRole,
    NoteOpenRole,
    NoteGaugeVisibleRole,
    NoteGaugeValueRole,
    ShowSourceControlRole,
    OwnSourceRole,
    SourceChipTextRole,
  };

  explicit CartLinesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<CartLineRow>& rows() const { return rows_; }
  // Makes `rows` the list: removes the rows whose product left, inserts the new ones and
  // rewrites those that changed. A reordering of the products that stay resets the model.
  void setRows(std::vector<CartLineRow> rows);

 private:
  std::vector<CartLineRow> rows_;
};

}  // namespace dz::ui
