#pragma once
// The two stock-source sheets of a new order. CartSourcePickerModel chooses the location the
// whole cart of one customer is served from; each active location says whether it alone holds
// every line ("لا يكفي" when not) and the current source carries the check mark.
// LineSourcePickerModel chooses the location of one line; each active location shows how much
// of the product it holds and "نقص" when that is below the line's quantity. Inactive locations
// are not listed. A choice is stored in the app state at once and the sheet asks to be
// dismissed.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "ui/bridge/app_context.h"

namespace dz::ui {

struct SourceRow {
  QString locationId;
  QString name;
  QString kindText;   // cart sheet: "مستودع" or "فرع / فان"
  bool notEnough = false;  // cart sheet: the location does not cover the cart
  bool checked = false;    // cart sheet: the cart's current source
  QString qtyText;         // line sheet: the product's quantity there
  bool isShort = false;    // line sheet: below the line's quantity

  friend bool operator==(const SourceRow&, const SourceRow&) = default;
};

// The rows of one source sheet, keyed by location id.
class SourceRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the rows of a stock-source sheet")

 public:
  enum Role { LocationIdRole = Qt::UserRole + 1, NameRole, KindTextRole, NotEnoughRole,
              CheckedRole, QtyTextRole, IsShortRole };

  explicit SourceRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<SourceRow>& rows() const { return rows_; }
  // Rewrites the rows that changed when the same locations are listed, else starts over.
  void setRows(std::vector<SourceRow> rows);

 private:
  std::vector<SourceRow> rows_;
};

class CartSourcePickerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The customer whose cart is served.
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY inputsChanged)
  // The cart's lines: product id → quantity.
  Q_PROPERTY(QVariantMap cart READ cart WRITE setCart NOTIFY inputsChanged)
  Q_PROPERTY(SourceRowsModel* rows READ rows CONSTANT)

 public:
  explicit CartSourcePickerModel(QObject* parent = nullptr);
  QString shopId() const { return shopId_; }
  void setShopId(const QString& shopId);
  QVariantMap cart() const { return cart_; }
  void setCart(const QVariantMap& cart);
  SourceRowsModel* rows() { return &rows_; }

  // Makes the location the cart's source for shopId (line sources stay) and asks to be
  // dismissed.
  Q_INVOKABLE void choose(const QString& locationId);

 signals:
  void inputsChanged();
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  QString shopId_;
  QVariantMap cart_;
  SourceRowsModel rows_;
};

class LineSourcePickerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY inputsChanged)
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY inputsChanged)
  // The line's quantity; 0 marks no location short.
  Q_PROPERTY(int qty READ qty WRITE setQty NOTIFY inputsChanged)
  Q_PROPERTY(SourceRowsModel* rows READ rows CONSTANT)

 public:
  explicit LineSourcePickerModel(QObject* parent = nullptr);
  QString productId() const { return productId_; }
  void setProductId(const QString& productId);
  QString shopId() const { return shopId_; }
  void setShopId(const QString& shopId);
  int qty() const { return qty_; }
  void setQty(int qty);
  SourceRowsModel* rows() { return &rows_; }

  // Gives the line its own source for shopId and asks to be dismissed.
  Q_INVOKABLE void choose(const QString& locationId);

 signals:
  void inputsChanged();
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  QString productId_;
  QString shopId_;
  int qty_ = 0;
  SourceRowsModel rows_;
};

}  // namespace dz::ui
