#pragma once
// OrderReceiptSource ("OrderReceiptSource" in Dz.Customers): what an activity entry's share
// buttons export: the receipt of one of the feed's orders, built when the rep taps, so that it
// shows the order as it stands then.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/customers/activity_feed_model.h"
#include "ui/order/share_receipt_model.h"

namespace dz::ui {

class OrderReceiptSource : public QObject, public ReceiptSource {
  Q_OBJECT
  QML_ELEMENT
  // The feed that holds the order, and the order's id.
  Q_PROPERTY(ActivityFeedModel* feed READ feed WRITE setFeed NOTIFY inputsChanged)
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY inputsChanged)

 public:
  explicit OrderReceiptSource(QObject* parent = nullptr) : QObject(parent) {}

  ActivityFeedModel* feed() const { return feed_; }
  void setFeed(ActivityFeedModel* feed);
  QString orderId() const { return orderId_; }
  void setOrderId(const QString& id);

  // The order's receipt; nothing while the feed does not hold the order or refuses its receipt.
  std::optional<printing::ReceiptData> receiptToShare() const override;
  // The feed's refusal of the order's receipt (ActivityFeedModel::receiptRefusal).
  std::optional<std::string> receiptRefusal() const override;

 signals:
  void inputsChanged();

 private:
  QPointer<ActivityFeedModel> feed_;
  QString orderId_;
};

}  // namespace dz::ui
