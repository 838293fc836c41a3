#pragma once
// StockTransferModel: the stock transfer screen's logic ("StockTransferModel" in Dz.Van): the
// layout decision (compact below 800 wide), the catalogue grid's configuration for the
// transfer list (its quantities, the source's stock figures, the toggle's count), the source
// chip under each card, what a card tap or a scan writes, and the default source. The transfer
// list lives in the app state; nothing here outlives the screen. GUI thread only.
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class StockTransferModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The screen's width; below 800 the compact layout (800 itself is wide).
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY widthChanged)
  // The grid's host quantities: {productId: qty} of the transfer list.
  Q_PROPERTY(QVariantMap quantities READ quantities NOTIFY listChanged)
  // The sum of all quantities of the list (the grid's toggle).
  Q_PROPERTY(qint64 toggleCount READ toggleCount NOTIFY listChanged)
  // The grid's host stock: {productId: what the source can give}, products with none left out.
  Q_PROPERTY(QVariantMap stocks READ stocks NOTIFY stockChanged)
  Q_PROPERTY(QString sourceLocationId READ sourceLocationId NOTIFY stockChanged)
  // Bumped whenever a card's source chip may read differently (see chip()).
  Q_PROPERTY(int chipRevision READ chipRevision NOTIFY chipsChanged)
  // The screen's own scanner is up (a full-screen cover): each product it reads is one more
  // unit on the transfer list. Raised by the grid's scan button, lowered by the scanner's close.
  Q_PROPERTY(bool scanOpen READ scanOpen WRITE setScanOpen NOTIFY scanOpenChanged)
  // The fixed texts, by key (atSource, moved, created, toggleIcon, toggleA11yPrefix).
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit StockTransferModel(QObject* parent = nullptr);

  qreal width() const { return width_; }
  void setWidth(qreal width);
  bool compact() const { return width_ < 800; }
  QVariantMap quantities() const { return quantities_; }
  qint64 toggleCount() const { return toggleCount_; }
  QVariantMap stocks() const { return stocks_; }
  QString sourceLocationId() const { return sourceLocationId_; }
  int chipRevision() const { return chipRevision_; }
  bool scanOpen() const { return scanOpen_; }
  void setScanOpen(bool open);
  QVariantMap texts() const;

  // The chip under a product's card: {inList, stockText, stockDanger, fromSource, created,
  // movedShown, createdShown}. Outside the list it shows the source stock ("في المصدر:"), in
  // the danger colour at 0 or less; in the list the moved and new parts of its quantity.
  Q_INVOKABLE QVariantMap chip(const QString& productId) const;
  // A card's add button or stepper: the product's quantity in the list (below 1 removes it).
  Q_INVOKABLE void setQty(const QString& productId, qint64 qty);
  // A scanned product: one more of it in the list.
  Q_INVOKABLE void addScanned(const QString& productId);
  // The screen came into view: an empty source becomes the sales location.
  Q_INVOKABLE void screenShown();

 signals:
  void widthChanged();
  void listChanged();
  void stockChanged();
  void chipsChanged();
  void scanOpenChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refreshList();
  void refreshStock();

  state::AppState* app_ = nullptr;
  qreal width_ = 0;
  QVariantMap quantities_;
  qint64 toggleCount_ = 0;
  QVariantMap stocks_;
  QString sourceLocationId_;
  int chipRevision_ = 0;
  bool scanOpen_ = false;
};

}  // namespace dz::ui
