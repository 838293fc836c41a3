#pragma once
// CustomerOverviewModel: the overview tab of the customer hub. The customer's contact rows, the
// count, total and average of its delivered and confirmed orders, and, while it owes money, the
// ageing of the debt in four buckets with bars scaled to the largest. Read-only.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "model/domain_types.h"
#include "model/ledger.h"
#include "ui/bridge/app_context.h"
#include "ui/bridge/turn_coalescer.h"

namespace dz::ui {

// The order figures of a customer's orders: drafts and cancelled orders never count.
struct OrderFigures {
  int count = 0;
  // Each order at its subtotal less its discount held within 0…subtotal; absent when one of the
  // orders counted has no total that can be read (Order::total).
  std::optional<double> total = 0.0;
  // The exact decimal total ÷ count, rounded once at the currency's decimals as formatNumber
  // rounds (half to even); 0 without orders; absent with the total.
  std::optional<double> average = 0.0;
};
OrderFigures orderFigures(const std::vector<model::Order>& orders, int decimals);

// One ageing bucket as the card shows it.
struct AgeingBar {
  QString label;
  double amount = 0;
  bool emphasised = false;  // red when above 0
  double fraction = 0;      // the bar's share of the cell's width
};
// The four buckets in order, scaled to the largest of them and 1.
std::vector<AgeingBar> ageingBars(const model::Ageing& ageing);

class CustomerOverviewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The customer shown.
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY changed)
  // [{icon, label, value, leftToRight}] of the non-empty contact rows, in order.
  Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY changed)
  // [{label, value, unit, stackedUnit}] of the three figure tiles: the unit as drawn beside the
  // figure, and alone on a line under it (the currency as written; "" without a unit).
  Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
  // The customer owes money: the ageing card shows.
  Q_PROPERTY(bool hasDebt READ hasDebt NOTIFY changed)
  // [{label, amount, unit, stackedUnit, danger, barColor, fraction}] of the four buckets ("ok", "warn",
  // "orange", "danger" name the bar colours).
  Q_PROPERTY(QVariantList ageing READ ageing NOTIFY changed)

 public:
  explicit CustomerOverviewModel(QObject* parent = nullptr);

  QString shopId() const { return shopId_; }
  void setShopId(const QString& id);
  QVariantList contactRows() const { return contactRows_; }
  QVariantList figures() const { return figures_; }
  bool hasDebt() const { return hasDebt_; }
  QVariantList ageing() const { return ageing_; }

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  QString shopId_;
  QVariantList contactRows_;
  QVariantList figures_;
  bool hasDebt_ = false;
  QVariantList ageing_;
  // Redraws once per event-loop turn on the app state's notifications.
  TurnCoalescer refreshes_{this, [this] { refresh(); }};
};

}  // namespace dz::ui
