#pragma once
// PinPadModel: the PIN pad of the picked rep. Four digits go to the app state's unlock as soon
// as the fourth is in; the answer becomes a message, a short shake and, while entry is locked,
// a lockout of the digit keys. A rep whose server session has expired sees the session-expired
// card instead of the pad.
//
// States: ready (digits accepted up to four); error shown (after a wrong PIN or a missing
// identity: digits ignored for 0.65 s, then the PIN is emptied and the pad is ready again, the
// message kept); locked (digit keys disabled and the outlines red until the lock's seconds have
// passed, then ready without a message). Both timers run on the app state's sleeper (virtual
// time in tests); when the pad is gone they end without touching it.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <string>

#include "services/auth/auth_service.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// How long the pad shows an error before it empties the PIN.
inline constexpr std::chrono::milliseconds kPinSettle{650};

// The whole minutes of a lock of `seconds`, rounded up and never fewer than 1.
int lockMinutes(double seconds);

// The message an unlock answer shows; none for `unlocked`.
std::optional<std::string> unlockMessage(const services::auth::UnlockResult& result);

class PinPadModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The picked rep; its roster entry is read when both the rep id and the context are set.
  Q_PROPERTY(QString repId READ repId WRITE setRepId NOTIFY repChanged)
  Q_PROPERTY(QString repName READ repName NOTIFY repChanged)
  Q_PROPERTY(QString repInitial READ repInitial NOTIFY repChanged)
  Q_PROPERTY(double repL READ repL NOTIFY repChanged)
  Q_PROPERTY(double repC READ repC NOTIFY repChanged)
  Q_PROPERTY(double repH READ repH NOTIFY repChanged)
  // Role and route under the name; "" when the rep has none.
  Q_PROPERTY(QString detailLine READ detailLine NOTIFY repChanged)
  // The rep's server session has expired: the card shows instead of the pad.
  Q_PROPERTY(bool expired READ expired NOTIFY expiredChanged)
  // The number of digits entered (the filled dots).
  Q_PROPERTY(int pinLength READ pinLength NOTIFY pinChanged)
  Q_PROPERTY(bool err READ err NOTIFY errChanged)
  Q_PROPERTY(bool shake READ shake NOTIFY shakeChanged)
  // The line under the dots; "" when there is none.
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool lockedOut READ lockedOut NOTIFY lockedOutChanged)

 public:
  explicit PinPadModel(QObject* parent = nullptr);
  ~PinPadModel() override;

  QString repId() const { return repId_; }
  void setRepId(const QString& repId);
  QString repName() const;
  QString repInitial() const;
  double repL() const { return rep_ ? rep_->l : 0; }
  double repC() const { return rep_ ? rep_->c : 0; }
  double repH() const { return rep_ ? rep_->h : 0; }
  QString detailLine() const;
  bool expired() const { return expired_; }
  int pinLength() const { return static_cast<int>(pin_.size()); }
  const std::string& pin() const { return pin_; }
  bool err() const { return err_; }
  bool shake() const { return shake_; }
  QString message() const { return message_; }
  bool lockedOut() const { return lockedOut_; }

  // A digit key ("0" to "9"): ignored while an error shows or entry is locked; appended while
  // fewer than four digits are in; the fourth unlocks at once.
  Q_INVOKABLE void press(const QString& digit);
  // Backspace: removes the last digit, also while an error shows or entry is locked.
  Q_INVOKABLE void deleteLast();
  // A key typed on the keyboard (Qt's key code, modifiers and text): a digit or Backspace acts as
  // a tap on that key of the pad, under the same rules. True when the key was the pad's. While
  // the session-expired card shows there is no pad, and no key is the pad's.
  Q_INVOKABLE bool typeKey(int key, int modifiers, const QString& text);

 signals:
  void repChanged();
  void expiredChanged();
  void pinChanged();
  void errChanged();
  void shakeChanged();
  void messageChanged();
  void lockedOutChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void readRep();
  void refreshExpired();
  void verify();
  void startShake(bool clearError);
  void settleShake(bool clearError);
  void endLockout();
  // Runs `step` after `delay` on the app state's sleeper, unless this pad is gone by then.
  template <typename Step>
  void after(std::chrono::steady_clock::duration delay, Step step);

  void setPin(std::string pin);
  void setErr(bool err);
  void setShake(bool shake);
  void setMessage(QString message);
  void setLockedOut(bool lockedOut);

  QString repId_;
  std::optional<services::auth::EnrolledRep> rep_;
  bool expired_ = false;
  std::string pin_;
  bool err_ = false;
  bool shake_ = false;
  QString message_;
  bool lockedOut_ = false;
};

}  // namespace dz::ui
