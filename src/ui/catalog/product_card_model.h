#pragma once
// ProductCardModel: what one product card shows ("ProductCardModel" in Dz.Catalog). The host
// gives the product id, its quantity in the host's list, the stock figure of the source
// location and that location's id; the model reads the product from the catalogue, its
// availability and the active locations from the app state, and the tenant's currency, and
// derives the texts, the location chips and the rows of the stock-by-location sheet.
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <boost/signals2/connection.hpp>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class ProductCardModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // Inputs.
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY inputsChanged)
  Q_PROPERTY(qint64 qty READ qty WRITE setQty NOTIFY inputsChanged)
  Q_PROPERTY(qint64 boundStock READ boundStock WRITE setBoundStock NOTIFY inputsChanged)
  Q_PROPERTY(QString sourceLocationId READ sourceLocationId WRITE setSourceLocationId NOTIFY
                 inputsChanged)
  // The product's fields as shown.
  Q_PROPERTY(QString name READ name NOTIFY shownChanged)
  Q_PROPERTY(QString pack READ pack NOTIFY shownChanged)
  Q_PROPERTY(QString abbr READ abbr NOTIFY shownChanged)
  Q_PROPERTY(QString imagePath READ imagePath NOTIFY shownChanged)
  Q_PROPERTY(QString category READ category NOTIFY shownChanged)
  // The price in the tenant's decimals, and " <currency> / <pack>" after it.
  Q_PROPERTY(QString priceText READ priceText NOTIFY shownChanged)
  Q_PROPERTY(QString priceUnitText READ priceUnitText NOTIFY shownChanged)
  // The product is in the host's list (qty >= 1): accent border, badge and stepper.
  Q_PROPERTY(bool inCart READ inCart NOTIFY shownChanged)
  // The quantity badge ("1,234").
  Q_PROPERTY(QString qtyBadge READ qtyBadge NOTIFY shownChanged)
  // The chips: {label, style}; style is "sourceStocked", "otherStocked", "sourceEmpty" or
  // "otherEmpty". moreText is "+N" for hidden locations, else "".
  Q_PROPERTY(QVariantList chips READ chips NOTIFY shownChanged)
  Q_PROPERTY(QString moreText READ moreText NOTIFY shownChanged)
  // The chips button's spoken label and hint; the edit button's spoken label.
  Q_PROPERTY(QString stockLabel READ stockLabel NOTIFY shownChanged)
  Q_PROPERTY(QString stockHint READ stockHint CONSTANT)
  Q_PROPERTY(QString editLabel READ editLabel NOTIFY shownChanged)
  Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
  // The stock-by-location sheet: {locationId, name, qtyText, muted} per location.
  Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY shownChanged)
  Q_PROPERTY(QString closeText READ closeText CONSTANT)

 public:
  explicit ProductCardModel(QObject* parent = nullptr);

  QString productId() const { return productId_; }
  void setProductId(const QString& value);
  qint64 qty() const { return qty_; }
  void setQty(qint64 value);
  qint64 boundStock() const { return boundStock_; }
  void setBoundStock(qint64 value);
  QString sourceLocationId() const { return sourceLocationId_; }
  void setSourceLocationId(const QString& value);

  QString name() const { return name_; }
  QString pack() const { return pack_; }
  QString abbr() const { return abbr_; }
  QString imagePath() const { return imagePath_; }
  QString category() const { return category_; }
  QString priceText() const { return priceText_; }
  QString priceUnitText() const { return priceUnitText_; }
  bool inCart() const { return qty_ >= 1; }
  QString qtyBadge() const { return qtyBadge_; }
  QVariantList chips() const { return chips_; }
  QString moreText() const { return moreText_; }
  QString stockLabel() const { return stockLabel_; }
  QString stockHint() const;
  QString editLabel() const;
  QString addLabel() const;
  QVariantList breakdown() const { return breakdown_; }
  QString closeText() const;

 signals:
  void inputsChanged();
  void shownChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  QString productId_;
  qint64 qty_ = 0;
  qint64 boundStock_ = 0;
  QString sourceLocationId_;

  QString name_, pack_, abbr_, imagePath_, category_, priceText_, priceUnitText_, qtyBadge_;
  QVariantList chips_;
  QString moreText_, stockLabel_;
  QVariantList breakdown_;
  boost::signals2::scoped_connection catalogueChanged_;
};

}  // namespace dz::ui
