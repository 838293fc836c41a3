#pragma once
// NotFoundSheetModel ("NotFoundSheetModel" in Dz.Scanning): the sheet that creates a product
// for a scanned code no product carries. It holds the new product (a fresh draft carrying the
// code), the validation message, and the save: AppState::saveProduct with the tidied copy;
// on success the scanner adds the product (ScannerModel::productCreated) and the sheet asks to
// be dismissed; on failure it stays as the rep left it. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

class ScannerModel;

// The price as the form's check reads it: the shortest decimal text in fixed notation that reads
// back as the same number, with ".0" after a whole number ("0.0", "12.5", "5000000000000.0").
std::string priceCheckText(double price);
// A price typed into the field, trimmed of white space and read as every typed amount is
// (model::readTypedAmount): plain decimal text only, finite. Nothing otherwise, and the field
// keeps its last number. A number past the bound reads; the sheet's message refuses it.
std::optional<double> readTypedPrice(const std::string& text);

class NotFoundSheetModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // Inputs: the scanned code, trimmed, and the scanner that takes the saved product. Another
  // code starts a new product; an empty one (the sheet leaving) leaves the form as it is.
  Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY barcodeChanged)
  Q_PROPERTY(QObject* scanner READ scanner WRITE setScanner NOTIFY scannerChanged)
  // The form.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
  Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY formChanged)
  Q_PROPERTY(QString categoryKey READ categoryKey WRITE setCategoryKey NOTIFY formChanged)
  Q_PROPERTY(QString pack READ pack WRITE setPack NOTIFY formChanged)
  Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY formChanged)
  // The price field's text; a text that is not a plain number leaves `price` as it was.
  Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY formChanged)
  Q_PROPERTY(double price READ price NOTIFY formChanged)
  // The picker: {key, name} per option, "بدون" first; the index of `categoryKey` in it.
  Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY categoriesChanged)
  Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY formChanged)
  // The amber message ("" for none) and the save button.
  Q_PROPERTY(QString message READ message NOTIFY formChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
  // The sheet's fixed texts by role (title, cancel, save, heading, newProduct, name, brand,
  // category, pack, unit, pricing, price, pricePlaceholder).
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit NotFoundSheetModel(QObject* parent = nullptr);

  QString barcode() const { return QString::fromStdString(product_.barcode); }
  void setBarcode(const QString& code);
  QObject* scanner() const;
  void setScanner(QObject* scanner);
  QString name() const { return QString::fromStdString(product_.name); }
  void setName(const QString& v);
  QString brand() const { return QString::fromStdString(product_.brand); }
  void setBrand(const QString& v);
  QString categoryKey() const { return QString::fromStdString(product_.categoryKey); }
  void setCategoryKey(const QString& v);
  QString pack() const { return QString::fromStdString(product_.pack); }
  void setPack(const QString& v);
  QString unit() const { return QString::fromStdString(product_.unit); }
  void setUnit(const QString& v);
  QString priceText() const { return priceText_; }
  void setPriceText(const QString& text);
  // A draft's price is always set: 0 until a typed price reads.
  double price() const { return product_.price.value_or(0); }
  QVariantList categoryOptions() const;
  int categoryIndex() const;
  QString message() const;
  bool canSave() const { return !saving_ && message().isEmpty(); }
  bool saving() const { return saving_; }
  QVariantMap texts() const;
  const store::SyncedProduct& product() const { return product_; }

  // The save; does nothing while the message shows or a save runs.
  Q_INVOKABLE void save();
  // Chooses the picker's option at `index`.
  Q_INVOKABLE void chooseCategory(int index);

 signals:
  void barcodeChanged();
  void scannerChanged();
  void formChanged();
  void categoriesChanged();
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void edit(std::string store::SyncedProduct::*field, const QString& value);

  store::SyncedProduct product_;
  QString priceText_;
  QPointer<ScannerModel> scanner_;
  bool saving_ = false;
};

}  // namespace dz::ui
