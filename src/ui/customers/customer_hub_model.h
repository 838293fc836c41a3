#pragma once
// CustomerHubModel: the screen of one customer, the active one. The header (mark, area and
// address, the debt line), the quick actions (sell, pay, call, messaging), the two tabs, the
// payment overlay, the country-code question for a local Palestinian number and the push of the
// customer editor. It keeps only presentation state; everything else is read from the app state
// whenever it changes.
//
// Links go through the context's URL opener (the desktop's when it has none).
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/bridge/app_context.h"

namespace dz::platform {
class UrlOpener;
}

namespace dz::ui {

// "tel://" and every character of `phone` that is a number in any script or "+", in order.
std::string telephoneLink(std::string_view phone);

// The area and the address, the empty ones left out, joined by one space.
std::string hubSubtitle(std::string_view area, std::string_view address);

// The messaging link for `phone` with `dialCode`, or nothing when the number has no digits.
std::optional<std::string> chatLink(std::string_view phone,
                                    const std::optional<std::string>& dialCode);

class CustomerHubModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The customer shown; "" (the default) shows the active customer, for whom the hub is
  // presented.
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY shopChanged)
  // The id of the customer shown.
  Q_PROPERTY(QString shownShopId READ shownShopId NOTIFY shopChanged)
  Q_PROPERTY(QString shopName READ shopName NOTIFY shopChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY shopChanged)
  Q_PROPERTY(QVariantMap mark READ mark NOTIFY shopChanged)
  // The debt line: the absolute balance as money text, its state text, its accessibility label.
  Q_PROPERTY(bool inDebt READ inDebt NOTIFY figuresChanged)
  Q_PROPERTY(double balance READ balance NOTIFY figuresChanged)
  Q_PROPERTY(double shownAmount READ shownAmount NOTIFY figuresChanged)
  Q_PROPERTY(QString debtStatus READ debtStatus NOTIFY figuresChanged)
  Q_PROPERTY(QString debtLabel READ debtLabel NOTIFY figuresChanged)
  // The balance is refused (a corrupt amount among the customer's orders or payments): the
  // line shows no amount, its status and label say so, and there is no "دفعة" chip.
  Q_PROPERTY(bool balanceRefused READ balanceRefused NOTIFY figuresChanged)
  // Which chips show besides "بيع".
  Q_PROPERTY(bool showsPay READ inDebt NOTIFY figuresChanged)
  Q_PROPERTY(bool showsCall READ showsCall NOTIFY shopChanged)
  Q_PROPERTY(bool showsWhatsApp READ showsWhatsApp NOTIFY shopChanged)
  // "overview" or "activity"; [{key, title, icon}] in order.
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  // The payment modal is over the hub.
  Q_PROPERTY(bool payOpen READ payOpen WRITE setPayOpen NOTIFY payOpenChanged)
  // The country-code question is shown.
  Q_PROPERTY(bool waPickerOpen READ waPickerOpen WRITE setWaPickerOpen NOTIFY waPickerOpenChanged)
  // The customer editor is pushed for this customer row id ("" when not).
  Q_PROPERTY(QString editingCustomerId READ editingCustomerId NOTIFY editingChanged)
  Q_PROPERTY(QString editingCustomerName READ editingCustomerName NOTIFY editingChanged)

 public:
  explicit CustomerHubModel(QObject* parent = nullptr);

  QString shopId() const { return shopId_; }
  void setShopId(const QString& id);
  QString shownShopId() const;
  QString shopName() const;
  QString subtitle() const;
  QVariantMap mark() const;
  // Owes at the currency's precision; never while the balance is refused.
  bool inDebt() const;
  bool balanceRefused() const { return balanceRefused_; }
  // For the payment modal: NaN while refused.
  double balance() const;
  double shownAmount() const;
  QString debtStatus() const;
  QString debtLabel() const;
  bool showsCall() const;
  bool showsWhatsApp() const;
  QString tab() const { return tab_; }
  void setTab(const QString& tab);
  QVariantList tabs() const;
  bool payOpen() const { return payOpen_; }
  void setPayOpen(bool open);
  bool waPickerOpen() const { return waPickerOpen_; }
  void setWaPickerOpen(bool open);
  QString editingCustomerId() const { return editingCustomerId_; }
  QString editingCustomerName() const { return editingCustomerName_; }

  // The call chip: opens the telephone link.
  Q_INVOKABLE void call();
  // The messaging chip: asks for the country code of a local Palestinian number, otherwise
  // opens the link with the tenant's dial code at once.
  Q_INVOKABLE void chat();
  // A country-code dialog button: "970" or "972" opens the link with that code, "" cancels.
  // Every answer closes the dialog.
  Q_INVOKABLE void chooseDialCode(const QString& code);
  // The edit button: pushes the editor for the customer's synced row; nothing when the row is
  // not among the synced customers yet.
  Q_INVOKABLE void edit();
  // The editor left the stack.
  Q_INVOKABLE void editorClosed();

 signals:
  void shopChanged();
  void figuresChanged();
  void tabChanged();
  void payOpenChanged();
  void waPickerOpenChanged();
  void editingChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();
  void openLink(const std::string& link);
  std::optional<model::Shop> shop() const;

  QString shopId_;
  double balance_ = 0;  // 0 while refused
  bool balanceRefused_ = false;
  QString tab_ = QStringLiteral("overview");
  bool payOpen_ = false;
  bool waPickerOpen_ = false;
  QString editingCustomerId_;
  QString editingCustomerName_;
};

}  // namespace dz::ui
