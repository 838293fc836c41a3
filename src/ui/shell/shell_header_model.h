#pragma once
// ShellHeaderModel: what the header bar, the context menu card and the customer strip show,
// read from the app state: the workspace name, the active customer's chip (name, debt dot and
// its accessibility label), the switch/choose button, the sync pill (state code, title, icon,
// problem tone, queue badge, label), the rep of the menu (a placeholder "—" rep when none is
// current), the menu's rows and the strip's balance. It decides nothing that writes; the
// shell's model holds the flags and runs the actions.
//
// GUI thread only.
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class ShellHeaderModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The workspace pill: the trimmed workspace name, else the tenant slug.
  Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY changed)
  Q_PROPERTY(QString menuLabel READ menuLabel CONSTANT)
  Q_PROPERTY(QString menuHint READ menuHint CONSTANT)

  // The customer chip group (selling).
  Q_PROPERTY(bool hasShop READ hasShop NOTIFY changed)
  Q_PROPERTY(QString noCustomerText READ noCustomerText CONSTANT)
  Q_PROPERTY(QString shopName READ shopName NOTIFY changed)
  // balance(forShop:) above 0; never while the balance is refused.
  Q_PROPERTY(bool hasDebt READ hasDebt NOTIFY changed)
  // The active customer's balance is refused (a corrupt amount among its orders or payments):
  // the chip's dot is red, the strip shows "تعذّر قراءة الرصيد" for an amount and no
  // record-payment button.
  Q_PROPERTY(bool balanceRefused READ balanceRefused NOTIFY changed)
  // "<name>، عليه مديونية", "<name>، لا مديونية" or "<name>، تعذّر قراءة الرصيد".
  Q_PROPERTY(QString chipLabel READ chipLabel NOTIFY changed)
  Q_PROPERTY(QString chipHint READ chipHint CONSTANT)
  Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
  Q_PROPERTY(QString switchIcon READ switchIcon NOTIFY changed)
  Q_PROPERTY(QString switchTitle READ switchTitle NOTIFY changed)
  Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY changed)
  Q_PROPERTY(QString switchHint READ switchHint CONSTANT)

  // The sync pill.
  Q_PROPERTY(int syncCode READ syncCode NOTIFY changed)
  Q_PROPERTY(QString syncTitle READ syncTitle NOTIFY changed)
  Q_PROPERTY(QString syncIcon READ syncIcon NOTIFY changed)
  // Codes 3 and 5: warn colours.
  Q_PROPERTY(bool syncProblem READ syncProblem NOTIFY changed)
  // The queue count (formatNumber) from 1; "" hides the badge.
  Q_PROPERTY(QString queueBadge READ queueBadge NOTIFY changed)
  Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY changed)

  // The context menu.
  Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
  Q_PROPERTY(QString agentDetail READ agentDetail NOTIFY changed)
  Q_PROPERTY(QString agentInitial READ agentInitial NOTIFY changed)
  // The rep's colour as OKLCH {l, c, h} (the avatar's disc).
  Q_PROPERTY(QVariantMap agentColor READ agentColor NOTIFY changed)
  // Each row: {kind: "rep"|"divider"|"entry", key, title, icon, selected, destructive}.
  Q_PROPERTY(QVariantList menuRows READ menuRows NOTIFY changed)

  // The customer strip.
  Q_PROPERTY(QString stripLabel READ stripLabel NOTIFY changed)
  Q_PROPERTY(QString stripHint READ stripHint CONSTANT)
  // "<area> · <address>".
  Q_PROPERTY(QString shopDetail READ shopDetail NOTIFY changed)
  // The shop's colour, for ShopMark: {l, c, h}.
  Q_PROPERTY(QVariantMap shopColor READ shopColor NOTIFY changed)
  Q_PROPERTY(QString balanceTitle READ balanceTitle CONSTANT)
  // What the strip shows for a refused balance.
  Q_PROPERTY(QString balanceRefusedText READ balanceRefusedText CONSTANT)
  // The active customer's ledger balance (above 0: the customer owes), for the payment modal;
  // NaN while refused.
  Q_PROPERTY(double ledgerBalance READ ledgerBalance NOTIFY changed)
  // The absolute value of the ledger balance, drawn as Money.
  Q_PROPERTY(double stripBalance READ stripBalance NOTIFY changed)
  // The ledger balance is above 0: danger colour and the record-payment button.
  Q_PROPERTY(bool stripDebt READ stripDebt NOTIFY changed)
  Q_PROPERTY(QString recordPaymentTitle READ recordPaymentTitle CONSTANT)

 public:
  explicit ShellHeaderModel(QObject* parent = nullptr);
  ~ShellHeaderModel() override;

  QString workspaceName() const { return workspaceName_; }
  QString menuLabel() const;
  QString menuHint() const;
  bool hasShop() const { return hasShop_; }
  QString noCustomerText() const;
  QString shopName() const { return shopName_; }
  bool hasDebt() const { return hasDebt_; }
  bool balanceRefused() const { return balanceRefused_; }
  QString balanceRefusedText() const;
  QString chipLabel() const;
  QString chipHint() const;
  QString closeLabel() const;
  QString switchIcon() const;
  QString switchTitle() const;
  QString switchLabel() const;
  QString switchHint() const;
  int syncCode() const { return syncCode_; }
  QString syncTitle() const;
  QString syncIcon() const;
  bool syncProblem() const { return syncCode_ == 3 || syncCode_ == 5; }
  QString queueBadge() const { return queueBadge_; }
  QString syncLabel() const;
  QString agentName() const { return agentName_; }
  QString agentDetail() const { return agentDetail_; }
  QString agentInitial() const { return agentInitial_; }
  QVariantMap agentColor() const { return agentColor_; }
  QVariantList menuRows() const { return menuRows_; }
  QString stripLabel() const;
  QString stripHint() const;
  QString shopDetail() const { return shopDetail_; }
  QVariantMap shopColor() const { return shopColor_; }
  QString balanceTitle() const;
  double ledgerBalance() const { return ledgerBalance_; }
  double stripBalance() const;
  bool stripDebt() const { return ledgerBalance_ > 0; }
  QString recordPaymentTitle() const;

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  // Reads everything again from the app state and notifies once.
  void refresh();

  QString workspaceName_;
  bool hasShop_ = false;
  QString shopName_;
  bool hasDebt_ = false;
  bool balanceRefused_ = false;
  int syncCode_ = 5;
  QString queueBadge_;
  QString agentName_;
  QString agentDetail_;
  QString agentInitial_;
  QVariantMap agentColor_;
  QVariantList menuRows_;
  QString shopDetail_;
  QVariantMap shopColor_;
  double ledgerBalance_ = 0;
};

}  // namespace dz::ui
