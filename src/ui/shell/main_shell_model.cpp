/*
 * Keeps the shell's overlay flags in step with the app state and carries a wipe from the first tap
 * to its outcome. attach records the current app-state values and then subscribes; after that a
 * watched change runs a reaction that opens or closes overlays, or emits appChanged so that QML
 * reads the derived values again. Writes to the open flags go through setFlag, which is silent
 * unless the value differs, so reactions and QML may repeat them freely. requestWipe starts the
 * runWipe coroutine, which may come back to open the second dialog, and that dialog has to arm
 * before its forced request is accepted.
 */
#include "ui/shell/main_shell_model.h"

#include <exception>
#include <utility>
#include <variant>

#include <boost/asio/co_spawn.hpp>

#include "model/number_format.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/kit/qt_text.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

namespace st = shell_texts;

namespace {

// A wait in the app state's time; it holds the app state while it runs.
boost::asio::awaitable<void> waitOn(std::shared_ptr<state::AppState> app,
                                    std::chrono::steady_clock::duration duration) {
  co_await app->sleeper().sleep(duration);
}

}  // namespace

using ConsoleMode = state::AppState::ConsoleMode;

MainShellModel::MainShellModel(QObject* parent) : ViewModel(parent) {}

MainShellModel::~MainShellModel() = default;

// The last seen values are recorded before the watches are made, so a handler that runs without a
// real change finds an equal value and returns. Without this, a shell made while a customer is
// active would treat that customer as a tab change.
void MainShellModel::attach(AppContext& context) {
  auto& s = context.app();
  lastActiveTab_ = s.activeTab.get();
  lastMoveMode_ = s.consoleMode.get() == ConsoleMode::move;
  lastCanPurchase_ = s.canPurchase.get();
  lastPendingContextMenu_ = s.pendingContextMenu.get();
  bridge_.watch([this] { onActiveTab(); }, s.activeTab);
  bridge_.watch([this] { onConsoleMode(); }, s.consoleMode);
  bridge_.watch([this] { onCanPurchase(); }, s.canPurchase);
  bridge_.watch([this] { onPendingContextMenu(); }, s.pendingContextMenu);
  // These are the app-state values the derived properties depend on. A new derived property that
  // reads another value needs it added here, or its bindings go stale.
  bridge_.watch([this] { emit appChanged(); }, s.activeTab, s.consoleMode, s.carts, s.tenant,
                s.syncedCustomers, s.pendingForgiveness,
                s.pendingPaymentAdjust);
  // Until now the derived getters gave their unattached answers (no shop, quantity 0), so bindings
  // evaluated earlier must be read again.
  emit appChanged();
}

// ---- Width

void MainShellModel::setWidth(qreal width) {
  // The old layout has to be taken before width_ changes, since compact() reads width_. Growing
  // from 390 to 1024 closes both drawers, while shrinking from 1024 to 390 touches no flag. The
  // first width set on a new shell may also count as growth, as width_ starts at 0, but the
  // drawers are closed then and the setters do nothing.
  if (width == width_) return;
  const bool wasCompact = compact();
  width_ = width;
  emit widthChanged();
  // cartButtonRoom and cartButtonShown depend on the width too, but they notify through appChanged
  // alone.
  emit appChanged();
  if (wasCompact && !compact()) {
    setCartOpen(false);
    setLoadListOpen(false);
  }
}

bool MainShellModel::compact() const { return isCompactWidth(width_); }

bool MainShellModel::workspacePillShown() const {
  return !compact() || isRegularSizeClass(width_);
}

QVariantMap MainShellModel::texts() const {
  // QML looks the texts up by these keys. The property is CONSTANT, so bindings do not read it
  // again, and the values must not come to depend on the tenant or on other state.
  return {{"forgiveTitle", toQString(st::kForgiveTitle)},
          {"adjustTitle", toQString(st::kAdjustTitle)},
          {"ignore", toQString(st::kIgnore)},
          {"wipeTitle", toQString(st::kWipeTitle)},
          {"wipeMessage", toQString(st::kWipeMessage)},
          {"wipeAction", toQString(st::kWipeAction)},
          {"unsyncedTitle", toQString(st::kUnsyncedTitle)},
          {"unsyncedAction", toQString(st::kUnsyncedAction)},
          {"cancel", toQString(st::kCancel)},
          {"wiping", toQString(st::kWiping)}};
}

// ---- Flags

void MainShellModel::setFlag(bool& flag, bool value, void (MainShellModel::*changed)()) {
  // Returning on an equal value keeps a QML binding that writes the flag back from looping, and
  // lets the reactions close drawers that are already closed.
  if (flag == value) return;
  flag = value;
  emit(this->*changed)();
  // Some derived properties mix a flag with app state (cartButtonShown, columnCovered,
  // paymentShown) and have appChanged as their only notification.
  emit appChanged();
}

void MainShellModel::setSyncOpen(bool o) { setFlag(syncOpen_, o, &MainShellModel::syncOpenChanged); }
void MainShellModel::setPickerOpen(bool o) {
  setFlag(pickerOpen_, o, &MainShellModel::pickerOpenChanged);
}
void MainShellModel::setScanOpen(bool o) { setFlag(scanOpen_, o, &MainShellModel::scanOpenChanged); }
void MainShellModel::setPayOpen(bool o) { setFlag(payOpen_, o, &MainShellModel::payOpenChanged); }
void MainShellModel::setSettingsConsoleOpen(bool o) {
  setFlag(settingsConsoleOpen_, o, &MainShellModel::settingsConsoleOpenChanged);
}
void MainShellModel::setCustomersOpen(bool o) {
  setFlag(customersOpen_, o, &MainShellModel::customersOpenChanged);
}
void MainShellModel::setReportsOpen(bool o) {
  setFlag(reportsOpen_, o, &MainShellModel::reportsOpenChanged);
}
void MainShellModel::setReceivingWebOpen(bool o) {
  setFlag(receivingWebOpen_, o, &MainShellModel::receivingWebOpenChanged);
}
void MainShellModel::setNewCustomerOpen(bool o) {
  setFlag(newCustomerOpen_, o, &MainShellModel::newCustomerOpenChanged);
}
void MainShellModel::setContextOpen(bool o) {
  setFlag(contextOpen_, o, &MainShellModel::contextOpenChanged);
}
void MainShellModel::setLoadListOpen(bool o) {
  setFlag(loadListOpen_, o, &MainShellModel::loadListOpenChanged);
}
void MainShellModel::setCartOpen(bool o) { setFlag(cartOpen_, o, &MainShellModel::cartOpenChanged); }
void MainShellModel::setCustomerHubOpen(bool o) {
  setFlag(customerHubOpen_, o, &MainShellModel::customerHubOpenChanged);
}
void MainShellModel::setNewProductOpen(bool o) {
  setFlag(newProductOpen_, o, &MainShellModel::newProductOpenChanged);
}
void MainShellModel::setConfirmWipe(bool o) {
  setFlag(confirmWipe_, o, &MainShellModel::confirmWipeChanged);
}
void MainShellModel::setConfirmUnsyncedWipe(bool o) {
  // Only the step from closed to open disarms the dialog and starts a new guard; setting true
  // again while it is open does not restart the wait.
  if (o && !confirmUnsyncedWipe_) {
    unsyncedWipeArmed_ = false;
    const unsigned opening = ++unsyncedWipeOpenings_;
    // Without a context there is no executor to wait on, so the dialog stays unarmed; requestWipe
    // does nothing in that state either.
    if (attached()) {
      auto app = appContext()->appPtr();
      // Taken before the call below, which moves `app` away; the order in which a call's arguments
      // are evaluated is not fixed.
      const auto executor = app->mainExecutor();
      spawnGuarded(executor, this, waitOn(std::move(app), kUnsyncedWipeGuard), [this, opening] {
        // A guard left over from an earlier opening must not arm a later one. Opened at 0 ms,
        // closed at 200 and opened again at 400, the first guard ends at 600 with opening 1
        // against a count of 2 and is ignored; the second arms the dialog at 1000. Closing does
        // not raise the count, so a guard may still arm a closed dialog, which the next opening
        // resets.
        if (opening != unsyncedWipeOpenings_ || unsyncedWipeArmed_) return;
        unsyncedWipeArmed_ = true;
        emit confirmUnsyncedWipeChanged();
      });
    }
  }
  // Comes last because unsyncedWipeArmed shares this signal: QML that reacts to the opening
  // already reads the disarmed value.
  setFlag(confirmUnsyncedWipe_, o, &MainShellModel::confirmUnsyncedWipeChanged);
}

// ---- Reactions

void MainShellModel::onActiveTab() {
  const std::string tab = appContext()->app().activeTab.get();
  // The property may be assigned the tab it already holds; that must not close a drawer the user
  // has open.
  if (tab == lastActiveTab_) return;
  lastActiveTab_ = tab;
  setCartOpen(false);
  setLoadListOpen(false);
  setCustomerHubOpen(false);
}

void MainShellModel::onConsoleMode() {
  const bool move = appContext()->app().consoleMode.get() == ConsoleMode::move;
  if (move == lastMoveMode_) return;
  lastMoveMode_ = move;
  setCartOpen(false);
  setLoadListOpen(false);
}

void MainShellModel::onCanPurchase() {
  const bool allowed = appContext()->app().canPurchase.get();
  if (allowed == lastCanPurchase_) return;
  lastCanPurchase_ = allowed;
  // Getting the permission back does not reopen the screen; the user chooses it from the menu
  // again.
  if (!allowed) setReceivingWebOpen(false);
}

void MainShellModel::onPendingContextMenu() {
  auto& s = appContext()->app();
  const bool pending = s.pendingContextMenu.get();
  if (pending == lastPendingContextMenu_) return;
  // Must be recorded before the request is cleared. The nested call then sees false against true
  // and records false, so the next request counts as a change. Recorded afterwards, true would
  // remain here and the next request would be taken for the old one.
  lastPendingContextMenu_ = pending;
  if (!pending) return;
  s.pendingContextMenu.set(false);  // re-enters onPendingContextMenu, which records the false
  setContextOpen(true);
}

// ---- Derived values

bool MainShellModel::moveMode() const {
  return attached() && appContext()->app().consoleMode.get() == ConsoleMode::move;
}

QString MainShellModel::activeShopId() const {
  if (!attached()) return {};
  const auto shop = appContext()->app().activeShop();
  return shop ? toQString(shop->id) : QString();
}

bool MainShellModel::hasActiveShop() const {
  return attached() && appContext()->app().activeShop().has_value();
}

int MainShellModel::cartQuantity() const {
  if (!attached()) return 0;
  auto& s = appContext()->app();
  return static_cast<int>(s.cart(s.activeTab.get()));
}

bool MainShellModel::cartButtonShown() const { return cartButtonRoom() && !cartOpen_; }

bool MainShellModel::cartButtonRoom() const {
  return compact() && !moveMode() && cartQuantity() > 0;
}

QString MainShellModel::cartButtonTitle() const { return toQString(st::kShowCart); }

QString MainShellModel::cartBadge() const {
  // The badge uses the tenant's currency decimals; the 2 applies only before attach, when the
  // quantity is 0.
  const int decimals =
      attached() ? static_cast<int>(appContext()->app().tenant.get().currencyDecimals) : 2;
  return QString::fromStdString(model::formatNumber(cartQuantity(), decimals));
}

QString MainShellModel::cartButtonLabel() const {
  return toQString(st::kShowCartLabelPrefix) + localizedCount(cartQuantity(), localeName()) +
         toQString(st::kShowCartLabelSuffix);
}

bool MainShellModel::columnCovered() const {
  // Each mode looks at its own drawer only: in move mode an open cart flag does not count as
  // covering the column.
  return moveMode() ? loadListOpen_ : cartOpen_;
}

// With payOpen_ true and no active customer the modal is hidden, but the flag itself is left as it
// is.
bool MainShellModel::paymentShown() const { return payOpen_ && hasActiveShop(); }

bool MainShellModel::forgivenessShown() const {
  return attached() && appContext()->app().pendingForgiveness.get().has_value();
}

QString MainShellModel::forgivenessMessage() const {
  // This check also guards the dereference of the optional below; the same holds for the action
  // text and for the two payment-adjust texts.
  if (!forgivenessShown()) return {};
  const auto& s = appContext()->app();
  return toQString(st::kForgiveMessagePrefix) +
         QString::fromStdString(
             promptAmountInText(s.pendingForgiveness.get()->residual, s.tenant.get())) +
         toQString(st::kForgiveMessageSuffix);
}

QString MainShellModel::forgivenessAction() const {
  if (!forgivenessShown()) return {};
  const auto& s = appContext()->app();
  return toQString(st::kForgiveActionPrefix) +
         QString::fromStdString(promptAmount(s.pendingForgiveness.get()->residual, s.tenant.get()));
}

bool MainShellModel::paymentAdjustShown() const {
  return attached() && appContext()->app().pendingPaymentAdjust.get().has_value();
}

QString MainShellModel::paymentAdjustMessage() const {
  if (!paymentAdjustShown()) return {};
  const auto& s = appContext()->app();
  return toQString(st::kAdjustMessagePrefix) +
         QString::fromStdString(
             promptAmountInText(s.pendingPaymentAdjust.get()->newTotal, s.tenant.get())) +
         toQString(st::kAdjustMessageSuffix);
}

QString MainShellModel::paymentAdjustAction() const {
  if (!paymentAdjustShown()) return {};
  const auto& s = appContext()->app();
  return toQString(st::kAdjustActionPrefix) +
         QString::fromStdString(promptAmount(s.pendingPaymentAdjust.get()->newTotal, s.tenant.get()));
}

QString MainShellModel::unsyncedWipeMessage() const {
  // The count is empty until a wipe has been refused for pending uploads; runWipe fills it before
  // it opens the dialog.
  return ui::unsyncedWipeMessage(pendingToLose_, localeName());
}

QString MainShellModel::localeName() const {
  return attached() ? toQString(appContext()->app().tenant.get().localeIdentifier)
                    : QStringLiteral("ar_PS");
}

// ---- Actions

void MainShellModel::toggleContextMenu() { setContextOpen(!contextOpen_); }

void MainShellModel::toggleSyncPanel() { setSyncOpen(!syncOpen_); }

void MainShellModel::chooseMenuEntry(const QString& key) {
  // Runs before the attached check, so the menu closes on any key, including one that matches no
  // branch below.
  setContextOpen(false);
  if (!attached()) return;
  auto& s = appContext()->app();
  if (key == QLatin1String("sell") || key == QLatin1String("move")) {
    const bool move = key == QLatin1String("move");
    // onConsoleMode closes the cart only when the mode changes; this also covers choosing "move"
    // while already in move mode.
    if (move) setCartOpen(false);
    // The app state's observer sets the process-wide accent flag with the mode.
    s.consoleMode.set(move ? ConsoleMode::move : ConsoleMode::sell);
  } else if (key == QLatin1String("receiving")) {
    // Asked again at the tap, because onCanPurchase only closes the screen when the permission is
    // lost and does not keep it from being opened.
    if (s.canPurchase.get()) setReceivingWebOpen(true);
  } else if (key == QLatin1String("newProduct")) {
    setNewProductOpen(true);
  } else if (key == QLatin1String("customers")) {
    setCustomersOpen(true);
  } else if (key == QLatin1String("reports")) {
    setReportsOpen(true);
  } else if (key == QLatin1String("settings")) {
    setSettingsConsoleOpen(true);
  } else if (key == QLatin1String("logout")) {
    s.lockCurrentRep();
  } else if (key == QLatin1String("wipe")) {
    // Nothing is erased yet: this opens the first dialog, whose action calls requestWipe.
    setConfirmWipe(true);
  }
}

void MainShellModel::closeActiveCustomer() {
  if (!attached()) return;
  auto& s = appContext()->app();
  const std::string tab = s.activeTab.get();
  // An empty tab means that no customer is active, so there is nothing to close.
  if (!tab.empty()) s.closeCustomerTab(tab);
}

void MainShellModel::openCart() { setCartOpen(true); }

void MainShellModel::customerChosen() { setCartOpen(false); }

void MainShellModel::forgiveRemainder() {
  if (!attached()) return;
  auto& s = appContext()->app();
  // `prompt` is a copy, so it stays valid even if resolving changes the pending value. Clearing
  // afterwards hides the dialog through the watch in attach, and a second tap finds no prompt and
  // writes nothing off twice.
  if (const auto prompt = s.pendingForgiveness.get()) s.resolveForgiveness(*prompt);
  s.pendingForgiveness.set(std::nullopt);
}

void MainShellModel::dismissForgiveness() {
  if (attached()) appContext()->app().pendingForgiveness.set(std::nullopt);
}

void MainShellModel::adjustPayment() {
  if (!attached()) return;
  auto& s = appContext()->app();
  // Works as forgiveRemainder does: resolve from a copy, then clear, so that a repeated tap finds
  // nothing to adjust.
  if (const auto prompt = s.pendingPaymentAdjust.get()) s.resolvePaymentAdjust(*prompt);
  s.pendingPaymentAdjust.set(std::nullopt);
}

void MainShellModel::dismissPaymentAdjust() {
  if (attached()) appContext()->app().pendingPaymentAdjust.set(std::nullopt);
}

// ---- Logout and wipe

void MainShellModel::requestWipe(bool force) {
  // `wiping` is set here, before the task is even scheduled, so that a second tap that arrives
  // before the task starts is ignored as well.
  if (wiping_ || !attached()) return;
  // Returns before any flag changes, so a tap that comes too early leaves the second dialog open
  // and can be repeated once it is armed.
  if (force && confirmUnsyncedWipe_ && !unsyncedWipeArmed_) return;
  if (force) {
    setConfirmUnsyncedWipe(false);
  } else {
    setConfirmWipe(false);
  }
  wiping_ = true;
  emit wipingChanged();
  auto app = appContext()->appPtr();
  const auto executor = app->mainExecutor();
  // The task gets its own hold on the app state and only a weak pointer to the shell, which may be
  // destroyed while it runs. The handler logs a standard exception that escapes runWipe, which
  // would otherwise go unnoticed.
  boost::asio::co_spawn(executor, runWipe(std::move(app), QPointer<MainShellModel>(this), force),
                        [](std::exception_ptr error) {
                          if (!error) return;
                          try {
                            std::rethrow_exception(error);
                          } catch (const std::exception& e) {
                            state::appStateLog().error(std::string("logout-wipe task failed: ") +
                                                       e.what());
                          }
                        });
}

boost::asio::awaitable<void> MainShellModel::runWipe(std::shared_ptr<state::AppState> app,
                                                     QPointer<MainShellModel> shell, bool force) {
  // Starts as a failed erase, so that an exception from logoutAndWipe leaves the outcome that
  // shows the failure toast.
  state::LogoutOutcome outcome{state::LogoutOutcome::EraseFailed{}};
  try {
    outcome = co_await app->logoutAndWipe(force);
  } catch (const std::exception& e) {
    // The operation answers every failure through its outcome; anything else counts as an
    // erase that did not happen.
    state::appStateLog().error(std::string("logout-wipe failed unexpectedly: ") + e.what());
  }
  // Checked only after the wait, since the shell may have gone meanwhile. wiping_ has to be false
  // before the second dialog opens, or its forced request would be ignored as a repeat.
  if (shell) {
    shell->wiping_ = false;
    emit shell->wipingChanged();
  }
  // The toasts belong to the app state, so they show even when the shell is already gone (a
  // wipe signs the rep out, and the root replaces the shell by the sign-in screens).
  if (const auto* wiped = std::get_if<state::LogoutOutcome::Wiped>(&outcome.value)) {
    if (!wiped->serverRevoked) app->showToast(st::kWipedNotRevoked);
  } else if (const auto* pending = std::get_if<state::LogoutOutcome::PendingUploads>(&outcome.value)) {
    // Checked again because the wipingChanged handlers have run since the last check and could
    // have removed the shell.
    if (shell) {
      // The count is stored and announced before the dialog opens, so its message never shows an
      // earlier count.
      shell->pendingToLose_ = pending->count;
      emit shell->wipeCountChanged();
      shell->setConfirmUnsyncedWipe(true);
    }
  } else {
    app->showToast(st::kWipeFailed);
  }
}

}  // namespace dz::ui
