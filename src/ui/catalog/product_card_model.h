#pragma once
// ProductCardModel: what one product card shows ("ProductCardModel" in Dz.Catalog). The host
// gives the product id, its quantity in the host's list, the stock figure of the source
// location and that location's id; the model reads the product from the catalogue, its
// availability and the active locations from the app state, and the tenant's currency, and
// derives the texts, the location chips and the rows of the stock-by-location sheet.
// An input or app state change recomputes only what depends on it. GUI thread only.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>

#include <boost/signals2/connection.hpp>

#include "ui/bridge/app_context.h"
#include "ui/catalog/location_chips_model.h"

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
  Q_PROPERTY(QString name READ name NOTIFY productShownChanged)
  Q_PROPERTY(QString pack READ pack NOTIFY productShownChanged)
  Q_PROPERTY(QString abbr READ abbr NOTIFY productShownChanged)
  Q_PROPERTY(QString imagePath READ imagePath NOTIFY productShownChanged)
  Q_PROPERTY(QString category READ category NOTIFY productShownChanged)
  // The price line: the price in the tenant's decimals with the tenant's currency after it (one
  // amount; priceCurrencyText is the currency as drawn after the number, currencyAfterNumber),
  // then " / <pack>" (priceUnitText), which the card lays out in its reading order. A card too
  // narrow for the whole line breaks it after the number: the currency and the pack then stand
  // under it as one text (priceCurrencyUnitText: the currency whole in its own direction, then
  // " / <pack>"), so neither is ever left out. A price the store could not read shows as "—"
  // with no currency (catalog_texts::kNoFigure).
  Q_PROPERTY(QString priceText READ priceText NOTIFY productShownChanged)
  Q_PROPERTY(QString currency READ currency NOTIFY productShownChanged)
  Q_PROPERTY(QString priceCurrencyText READ priceCurrencyText NOTIFY productShownChanged)
  Q_PROPERTY(QString priceUnitText READ priceUnitText NOTIFY productShownChanged)
  Q_PROPERTY(QString priceCurrencyUnitText READ priceCurrencyUnitText NOTIFY productShownChanged)
  // The product is in the host's list (qty >= 1): accent border, badge and stepper.
  Q_PROPERTY(bool inCart READ inCart NOTIFY quantityShownChanged)
  // The quantity badge ("1,234").
  Q_PROPERTY(QString qtyBadge READ qtyBadge NOTIFY quantityShownChanged)
  // The chips, rows with `label` and `chipStyle`; the style is "sourceStocked",
  // "otherStocked", "sourceEmpty" or "otherEmpty". moreText is "+N" for hidden locations,
  // else "".
  Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
  Q_PROPERTY(QString moreText READ moreText NOTIFY stockShownChanged)
  // The chips button's spoken label and hint; the edit button's spoken label.
  Q_PROPERTY(QString stockLabel READ stockLabel NOTIFY stockShownChanged)
  Q_PROPERTY(QString stockHint READ stockHint CONSTANT)
  Q_PROPERTY(QString editLabel READ editLabel NOTIFY productShownChanged)
  Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
  // The stock-by-location sheet: {locationId, name, qtyText, muted} per location.
  Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY stockShownChanged)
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

  QString name() const { return product_.name; }
  QString pack() const { return product_.pack; }
  QString abbr() const { return product_.abbr; }
  QString imagePath() const { return product_.imagePath; }
  QString category() const { return product_.category; }
  QString priceText() const { return product_.priceText; }
  QString priceUnitText() const { return product_.priceUnitText; }
  QString currency() const { return product_.currency; }
  QString priceCurrencyText() const { return product_.priceCurrencyText; }
  QString priceCurrencyUnitText() const { return product_.priceCurrencyUnitText; }
  bool inCart() const { return inCart_; }
  QString qtyBadge() const { return qtyBadge_; }
  QAbstractListModel* chips() const { return chips_; }
  LocationChipsModel& chipsModel() const { return *chips_; }
  QString moreText() const { return stock_.moreText; }
  QString stockLabel() const { return stock_.label; }
  QString stockHint() const;
  QString editLabel() const;
  QString addLabel() const;
  QVariantList breakdown() const { return stock_.breakdown; }
  QString closeText() const;

 signals:
  void inputsChanged();
  // Each group of shown values is announced only when one of its values changed, so a card
  // that takes another product rebinds what differs and nothing else.
  void productShownChanged();
  void quantityShownChanged();
  void stockShownChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  struct ProductShown {
    QString name, pack, abbr, imagePath, category, priceText, priceUnitText, currency,
        priceCurrencyText, priceCurrencyUnitText;
    friend bool operator==(const ProductShown&, const ProductShown&) = default;
  };
  struct StockShown {
    QString moreText, label;
    QVariantList breakdown;
    friend bool operator==(const StockShown&, const StockShown&) = default;
  };

  void refresh();
  void refreshProduct();
  void refreshQuantity();
  void refreshStock();

  QString productId_;
  qint64 qty_ = 0;
  qint64 boundStock_ = 0;
  QString sourceLocationId_;

  ProductShown product_;
  // The catalogue's id of the product when its fields were last read; empty when the catalogue
  // does not hold it (it then shows no stock).
  std::string catalogueId_;
  bool inCart_ = false;
  QString qtyBadge_;
  StockShown stock_;
  LocationChipsModel* chips_;
  boost::signals2::scoped_connection catalogueChanged_;
};

}  // namespace dz::ui
