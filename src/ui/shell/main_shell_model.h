#pragma once
// MainShellModel: the signed-in screen's state. It owns one flag for every overlay, cover,
// drawer, menu and dialog of the shell (all false when the shell is made), derives what the
// shell lays out from the app state (compact width, console mode, active customer, cart
// quantity, the floating cart button, the two payment prompts), reacts to four changes of the
// app state, and runs the context menu's entries and the logout-and-wipe flow.
//
// Reactions (never for the value the shell starts with):
//   activeTab changes          -> cartOpen, loadListOpen and customerHubOpen false
//   consoleMode changes        -> cartOpen and loadListOpen false
//   canPurchase becomes false  -> receivingWebOpen false
//   pendingContextMenu true    -> pendingContextMenu back to false, then contextOpen true
// and the width growing from compact to regular closes both drawers.
//
// GUI thread only. A wipe started here outlives the shell: the app state does the work and
// shows its toasts; only the writes to a shell that is gone are dropped.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "ui/bridge/app_context.h"

namespace dz::state {
class AppState;
}

namespace dz::ui {

class MainShellModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The width the shell is laid out in (set by the QML); below 800 the layout is compact.
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY widthChanged)
  // The header's workspace pill: regular width, or compact width in a regular size class.
  Q_PROPERTY(bool workspacePillShown READ workspacePillShown NOTIFY widthChanged)
  // The fixed texts of the shell's dialogs and overlay: forgiveTitle, adjustTitle, ignore,
  // wipeTitle, wipeMessage, wipeAction, unsyncedTitle, unsyncedAction, cancel, wiping.
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

  // The presentation flags.
  Q_PROPERTY(bool syncOpen READ syncOpen WRITE setSyncOpen NOTIFY syncOpenChanged)
  Q_PROPERTY(bool pickerOpen READ pickerOpen WRITE setPickerOpen NOTIFY pickerOpenChanged)
  Q_PROPERTY(bool scanOpen READ scanOpen WRITE setScanOpen NOTIFY scanOpenChanged)
  Q_PROPERTY(bool payOpen READ payOpen WRITE setPayOpen NOTIFY payOpenChanged)
  Q_PROPERTY(bool settingsConsoleOpen READ settingsConsoleOpen WRITE setSettingsConsoleOpen
                 NOTIFY settingsConsoleOpenChanged)
  Q_PROPERTY(bool customersOpen READ customersOpen WRITE setCustomersOpen NOTIFY
                 customersOpenChanged)
  Q_PROPERTY(bool reportsOpen READ reportsOpen WRITE setReportsOpen NOTIFY reportsOpenChanged)
  Q_PROPERTY(bool receivingWebOpen READ receivingWebOpen WRITE setReceivingWebOpen NOTIFY
                 receivingWebOpenChanged)
  Q_PROPERTY(bool newCustomerOpen READ newCustomerOpen WRITE setNewCustomerOpen NOTIFY
                 newCustomerOpenChanged)
  Q_PROPERTY(bool contextOpen READ contextOpen WRITE setContextOpen NOTIFY contextOpenChanged)
  Q_PROPERTY(bool loadListOpen READ loadListOpen WRITE setLoadListOpen NOTIFY
                 loadListOpenChanged)
  Q_PROPERTY(bool cartOpen READ cartOpen WRITE setCartOpen NOTIFY cartOpenChanged)
  Q_PROPERTY(bool customerHubOpen READ customerHubOpen WRITE setCustomerHubOpen NOTIFY
                 customerHubOpenChanged)
  Q_PROPERTY(bool newProductOpen READ newProductOpen WRITE setNewProductOpen NOTIFY
                 newProductOpenChanged)
  Q_PROPERTY(bool confirmWipe READ confirmWipe WRITE setConfirmWipe NOTIFY confirmWipeChanged)
  Q_PROPERTY(bool confirmUnsyncedWipe READ confirmUnsyncedWipe WRITE setConfirmUnsyncedWipe
                 NOTIFY confirmUnsyncedWipeChanged)
  // The second wipe dialog takes its action only a moment after it opened
  // (kUnsyncedWipeGuard): a double tap on the first dialog's action, whose second tap lands
  // where the second dialog's action appears, erases nothing.
  Q_PROPERTY(bool unsyncedWipeArmed READ unsyncedWipeArmed NOTIFY confirmUnsyncedWipeChanged)
  // A wipe runs: the overlay covers the screen and both wipe buttons are disabled.
  Q_PROPERTY(bool wiping READ wiping NOTIFY wipingChanged)

  // Derived from the app state.
  Q_PROPERTY(bool moveMode READ moveMode NOTIFY appChanged)
  // The active customer's id; "" when none (the console then gets no shop).
  Q_PROPERTY(QString activeShopId READ activeShopId NOTIFY appChanged)
  Q_PROPERTY(bool hasActiveShop READ hasActiveShop NOTIFY appChanged)
  // The units in the active customer's cart.
  Q_PROPERTY(int cartQuantity READ cartQuantity NOTIFY appChanged)
  // The floating cart button: compact, selling, the cart drawer closed and something in the cart.
  Q_PROPERTY(bool cartButtonShown READ cartButtonShown NOTIFY appChanged)
  // The catalogue keeps room at its end for the floating cart button, so that scrolling brings
  // its last row clear of it: compact, selling and something in the cart, the drawer open or
  // not (the grid under the drawer does not move as the drawer comes and goes).
  Q_PROPERTY(bool cartButtonRoom READ cartButtonRoom NOTIFY appChanged)
  Q_PROPERTY(QString cartButtonTitle READ cartButtonTitle CONSTANT)
  Q_PROPERTY(QString cartBadge READ cartBadge NOTIFY appChanged)
  Q_PROPERTY(QString cartButtonLabel READ cartButtonLabel NOTIFY appChanged)
  // The main column is covered by an open drawer (hidden from accessibility).
  Q_PROPERTY(bool columnCovered READ columnCovered NOTIFY appChanged)
  // The payment modal: its flag and an active customer.
  Q_PROPERTY(bool paymentShown READ paymentShown NOTIFY appChanged)

  // The two payment prompts the app state raises.
  Q_PROPERTY(bool forgivenessShown READ forgivenessShown NOTIFY appChanged)
  Q_PROPERTY(QString forgivenessMessage READ forgivenessMessage NOTIFY appChanged)
  Q_PROPERTY(QString forgivenessAction READ forgivenessAction NOTIFY appChanged)
  Q_PROPERTY(bool paymentAdjustShown READ paymentAdjustShown NOTIFY appChanged)
  Q_PROPERTY(QString paymentAdjustMessage READ paymentAdjustMessage NOTIFY appChanged)
  Q_PROPERTY(QString paymentAdjustAction READ paymentAdjustAction NOTIFY appChanged)

  // The second wipe dialog's message for the count a forced wipe would lose.
  Q_PROPERTY(QString unsyncedWipeMessage READ unsyncedWipeMessage NOTIFY wipeCountChanged)

 public:
  explicit MainShellModel(QObject* parent = nullptr);
  ~MainShellModel() override;

  qreal width() const { return width_; }
  void setWidth(qreal width);
  bool compact() const;
  bool workspacePillShown() const;
  QVariantMap texts() const;

  bool syncOpen() const { return syncOpen_; }
  bool pickerOpen() const { return pickerOpen_; }
  bool scanOpen() const { return scanOpen_; }
  bool payOpen() const { return payOpen_; }
  bool settingsConsoleOpen() const { return settingsConsoleOpen_; }
  bool customersOpen() const { return customersOpen_; }
  bool reportsOpen() const { return reportsOpen_; }
  bool receivingWebOpen() const { return receivingWebOpen_; }
  bool newCustomerOpen() const { return newCustomerOpen_; }
  bool contextOpen() const { return contextOpen_; }
  bool loadListOpen() const { return loadListOpen_; }
  bool cartOpen() const { return cartOpen_; }
  bool customerHubOpen() const { return customerHubOpen_; }
  bool newProductOpen() const { return newProductOpen_; }
  bool confirmWipe() const { return confirmWipe_; }
  bool confirmUnsyncedWipe() const { return confirmUnsyncedWipe_; }
  bool unsyncedWipeArmed() const { return unsyncedWipeArmed_; }
  bool wiping() const { return wiping_; }
  std::optional<std::int64_t> pendingToLose() const { return pendingToLose_; }

  void setSyncOpen(bool open);
  void setPickerOpen(bool open);
  void setScanOpen(bool open);
  void setPayOpen(bool open);
  void setSettingsConsoleOpen(bool open);
  void setCustomersOpen(bool open);
  void setReportsOpen(bool open);
  void setReceivingWebOpen(bool open);
  void setNewCustomerOpen(bool open);
  void setContextOpen(bool open);
  void setLoadListOpen(bool open);
  void setCartOpen(bool open);
  void setCustomerHubOpen(bool open);
  void setNewProductOpen(bool open);
  void setConfirmWipe(bool open);
  void setConfirmUnsyncedWipe(bool open);

  bool moveMode() const;
  QString activeShopId() const;
  bool hasActiveShop() const;
  int cartQuantity() const;
  bool cartButtonShown() const;
  bool cartButtonRoom() const;
  QString cartButtonTitle() const;
  QString cartBadge() const;
  QString cartButtonLabel() const;
  bool columnCovered() const;
  bool paymentShown() const;
  bool forgivenessShown() const;
  QString forgivenessMessage() const;
  QString forgivenessAction() const;
  bool paymentAdjustShown() const;
  QString paymentAdjustMessage() const;
  QString paymentAdjustAction() const;
  QString unsyncedWipeMessage() const;

  // The brand mark: opens or closes the context menu.
  Q_INVOKABLE void toggleContextMenu();
  // The sync pill: opens or closes the sync panel.
  Q_INVOKABLE void toggleSyncPanel();
  // A context menu entry by its key (see contextMenuRows): closes the menu first, then sets the
  // entry's flag or runs its action ("sell"/"move" switch the console, "logout" locks the rep).
  Q_INVOKABLE void chooseMenuEntry(const QString& key);
  // The chip's close button: closes the active customer's tab.
  Q_INVOKABLE void closeActiveCustomer();
  // The floating cart button.
  Q_INVOKABLE void openCart();
  // The picker chose a customer, or the new-customer editor created one: the cart drawer closes.
  Q_INVOKABLE void customerChosen();

  // The forgiveness prompt's buttons: write the remainder off (then clear the prompt), or only
  // clear it (also on a dismissal).
  Q_INVOKABLE void forgiveRemainder();
  Q_INVOKABLE void dismissForgiveness();
  // The payment-adjust prompt's buttons, the same way.
  Q_INVOKABLE void adjustPayment();
  Q_INVOKABLE void dismissPaymentAdjust();

  // How long the second wipe dialog's action waits after the dialog opened.
  static constexpr std::chrono::milliseconds kUnsyncedWipeGuard{600};

  // A wipe request from one of the two wipe dialogs. Ignored while a wipe runs, and a forced one
  // while the second dialog is open but not armed yet; otherwise
  // `wiping` turns true at once and the app state's logoutAndWipe runs in a main-executor task:
  //   wiped, revoked       nothing more (the root shows the sign-in screens);
  //   wiped, not revoked   the toast "تم مسح الجهاز محلياً، لكن تعذّر إبطال الجلسة على الخادم";
  //   unsynced uploads     pendingToLose takes the count and the second dialog opens;
  //   erase failed         the toast "تعذّر مسح بيانات الجهاز. …".
  // `wiping` returns to false when the operation has returned.
  Q_INVOKABLE void requestWipe(bool force);

 signals:
  void widthChanged();
  void syncOpenChanged();
  void pickerOpenChanged();
  void scanOpenChanged();
  void payOpenChanged();
  void settingsConsoleOpenChanged();
  void customersOpenChanged();
  void reportsOpenChanged();
  void receivingWebOpenChanged();
  void newCustomerOpenChanged();
  void contextOpenChanged();
  void loadListOpenChanged();
  void cartOpenChanged();
  void customerHubOpenChanged();
  void newProductOpenChanged();
  void confirmWipeChanged();
  void confirmUnsyncedWipeChanged();
  void wipingChanged();
  void wipeCountChanged();
  // Any app-state value the derived properties read was assigned.
  void appChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void setFlag(bool& flag, bool value, void (MainShellModel::*changed)());
  void onActiveTab();
  void onConsoleMode();
  void onCanPurchase();
  void onPendingContextMenu();
  QString localeName() const;

  // The wipe request's task: holds the app state for its run and writes back to the shell only
  // while it exists.
  static boost::asio::awaitable<void> runWipe(std::shared_ptr<state::AppState> app,
                                              QPointer<MainShellModel> shell, bool force);

  qreal width_ = 0;
  bool syncOpen_ = false;
  bool pickerOpen_ = false;
  bool scanOpen_ = false;
  bool payOpen_ = false;
  bool settingsConsoleOpen_ = false;
  bool customersOpen_ = false;
  bool reportsOpen_ = false;
  bool receivingWebOpen_ = false;
  bool newCustomerOpen_ = false;
  bool contextOpen_ = false;
  bool loadListOpen_ = false;
  bool cartOpen_ = false;
  bool customerHubOpen_ = false;
  bool newProductOpen_ = false;
  bool confirmWipe_ = false;
  bool confirmUnsyncedWipe_ = false;
  bool unsyncedWipeArmed_ = false;
  // Counts openings of the second dialog, so that only the latest one's guard arms it.
  unsigned unsyncedWipeOpenings_ = 0;
  bool wiping_ = false;
  std::optional<std::int64_t> pendingToLose_;

  // The last seen values of the watched app-state properties, to react only to changes.
  std::string lastActiveTab_;
  bool lastMoveMode_ = false;
  bool lastCanPurchase_ = false;
  bool lastPendingContextMenu_ = false;
};

}  // namespace dz::ui
