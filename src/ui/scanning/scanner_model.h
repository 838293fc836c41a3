#pragma once
// ScannerModel ("ScannerModel" in Dz.Scanning): the scanner screen. Every code the camera
// delivers or the rep types goes through handleScannedCode, which adds one unit of the
// product that carries it (to the active customer's cart, or through productAdded when the
// host adds to its own list), shows it on the confirmation card, and opens the not-found sheet
// for a code no product carries. It also probes the camera when made and whenever the
// application becomes active.
//
// The repeat guard reads `now` from the clock, which tests replace. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

#include "model/domain_types.h"
#include "ui/bridge/app_context.h"

namespace dz::store {
struct SyncedProduct;
}

namespace dz::ui {

class ScannerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // Inputs: the customer whose order is built ("" for none: the title then names a new order),
  // whether the host takes the products (productAdded) instead of the active cart, and the
  // camera backend (null: the device's).
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY shopIdChanged)
  Q_PROPERTY(bool addsToHost READ addsToHost WRITE setAddsToHost NOTIFY addsToHostChanged)
  Q_PROPERTY(QObject* camera READ camera WRITE setCamera NOTIFY cameraChanged)

  Q_PROPERTY(QString title READ title NOTIFY shopIdChanged)
  Q_PROPERTY(QString hint READ hint CONSTANT)
  // availabilityValue of the last probe (0: the camera runs).
  Q_PROPERTY(int availability READ availability NOTIFY availabilityChanged)

  // The confirmation card: shown while a product is found.
  Q_PROPERTY(bool cardShown READ cardShown NOTIFY foundChanged)
  Q_PROPERTY(QString foundId READ foundId NOTIFY foundChanged)
  Q_PROPERTY(QString foundName READ foundName NOTIFY foundChanged)
  // brand, " · ", the price with the tenant's decimals and currency.
  Q_PROPERTY(QString foundDetail READ foundDetail NOTIFY foundChanged)
  // foundDetail in its two parts, drawn apart so that a narrow card cuts the brand, never the
  // price: the brand with " · " after it, and the price with the tenant's decimals and currency.
  Q_PROPERTY(QString foundBrandPart READ foundBrandPart NOTIFY foundChanged)
  Q_PROPERTY(QString foundPrice READ foundPrice NOTIFY foundChanged)
  Q_PROPERTY(QString foundBarcode READ foundBarcode NOTIFY foundChanged)
  Q_PROPERTY(QString foundAbbr READ foundAbbr NOTIFY foundChanged)
  Q_PROPERTY(QString foundImagePath READ foundImagePath NOTIFY foundChanged)
  Q_PROPERTY(QString foundCategory READ foundCategory NOTIFY foundChanged)
  Q_PROPERTY(QString foundPack READ foundPack NOTIFY foundChanged)
  Q_PROPERTY(QString addedText READ addedText NOTIFY addsToHostChanged)
  // The hint's distance from the bottom: 40, or 160 while the card shows.
  Q_PROPERTY(qreal hintBottomMargin READ hintBottomMargin NOTIFY foundChanged)

  // The code whose not-found sheet is open; "" while none is.
  Q_PROPERTY(QString notFoundCode READ notFoundCode NOTIFY notFoundCodeChanged)
  Q_PROPERTY(bool notFoundOpen READ notFoundOpen NOTIFY notFoundCodeChanged)

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // How long a repeat of the last accepted code is held back.
  static constexpr std::chrono::milliseconds kRepeatGuard{1200};

  explicit ScannerModel(QObject* parent = nullptr);

  QString shopId() const { return shopId_; }
  void setShopId(const QString& id);
  bool addsToHost() const { return addsToHost_; }
  void setAddsToHost(bool value);
  QObject* camera() const { return camera_; }
  void setCamera(QObject* camera);
  void setClock(Clock clock) { clock_ = std::move(clock); }

  QString title() const;
  QString hint() const;
  int availability() const { return availability_; }
  bool cardShown() const { return found_.has_value(); }
  QString foundId() const;
  QString foundName() const;
  QString foundDetail() const;
  QString foundBrandPart() const;
  QString foundPrice() const;
  QString foundBarcode() const;
  QString foundAbbr() const;
  QString foundImagePath() const;
  QString foundCategory() const;
  QString foundPack() const;
  QString addedText() const;
  qreal hintBottomMargin() const { return found_ ? 160 : 40; }
  QString notFoundCode() const { return notFoundCode_.value_or(QString()); }
  bool notFoundOpen() const { return notFoundCode_.has_value(); }

  const std::string& lastScanCode() const { return lastScanCode_; }
  std::chrono::steady_clock::time_point lastScanAt() const { return lastScanAt_; }

  // One code from the camera or the manual entry (see the class comment).
  Q_INVOKABLE void handleScannedCode(const QString& code);
  // The not-found sheet has closed, saved or not: scanning resumes.
  Q_INVOKABLE void closeNotFound();
  // Probes the camera again.
  Q_INVOKABLE void reprobe();
  // The not-found sheet saved `product`: it joins the catalogue list at once (so the next scan
  // of its code finds it), one unit of it is added, and the card shows it.
  void productCreated(const store::SyncedProduct& product);

 signals:
  void shopIdChanged();
  void addsToHostChanged();
  void cameraChanged();
  void availabilityChanged();
  void foundChanged();
  void notFoundCodeChanged();
  // For a host that adds to its own list: one unit of this product.
  void productAdded(const QString& productId);

 protected:
  void attach(AppContext& context) override;

 private:
  void add(const std::string& productId);
  void setFound(std::optional<model::Product> product);

  QString shopId_;
  bool addsToHost_ = false;
  QPointer<QObject> camera_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  int availability_ = 0;
  std::optional<model::Product> found_;
  std::optional<QString> notFoundCode_;
  std::string lastScanCode_;
  std::chrono::steady_clock::time_point lastScanAt_ = std::chrono::steady_clock::time_point::min();
};

}  // namespace dz::ui
