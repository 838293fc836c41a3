/*
 * Collects four digits, sends them to the app state's unlock and plays out the answer. The fourth
 * press runs verify, which sets the message and starts the shake; settleShake and, for a lock,
 * endLockout follow later through after(). The err and lockedOut flags set on the way are what
 * makes press ignore digits. The setters emit only on a real change, so the steps may set a value
 * that already holds.
 */
#include "ui/login/pin_pad_model.h"

#include <cmath>
#include <memory>

#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/login/login_texts.h"
#include "ui/login/pin_keys.h"

namespace dz::ui {

namespace {

// The sleeper is taken by value so that the coroutine frame keeps it alive for the whole wait,
// even when the pad is gone.
boost::asio::awaitable<void> sleepOn(std::shared_ptr<state::Sleeper> sleeper,
                                     std::chrono::steady_clock::duration delay) {
  co_await sleeper->sleep(delay);
}

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int lockMinutes(double seconds) {
  // 60 seconds give 1 and 60.5 give 2; 0 would round to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::ceil(seconds / 60.0)));
}

std::optional<std::string> unlockMessage(const services::auth::UnlockResult& result) {
  using services::auth::UnlockResult;
  if (const auto* wrong = std::get_if<UnlockResult::WrongPin>(&result.value)) {
    // With no attempts left a count would read as zero remaining, so the text without a number is
    // used.
    if (wrong->attemptsLeft <= 0) return login::kWrongPinRetry;
    return std::string(login::kWrongPinPrefix) + std::to_string(wrong->attemptsLeft) +
           login::kWrongPinSuffix;
  }
  if (const auto* locked = std::get_if<UnlockResult::Locked>(&result.value)) {
    return std::string(login::kLockedPrefix) + std::to_string(lockMinutes(locked->retryAfter)) +
           login::kLockedSuffix;
  }
  if (std::holds_alternative<UnlockResult::NotEnrolled>(result.value)) return login::kNoIdentity;
  return std::nullopt;
}

PinPadModel::PinPadModel(QObject* parent) : ViewModel(parent) {}

PinPadModel::~PinPadModel() = default;

void PinPadModel::attach(AppContext& context) {
  bridge_.watch([this] { refreshExpired(); }, context.app().auth->expiredRepIds());
  readRep();
}

void PinPadModel::setRepId(const QString& repId) {
  if (repId == repId_) return;
  repId_ = repId;
  if (attached()) {
    readRep();
  } else {
    // Without a context the roster can't be read yet; attach does that later through readRep.
    emit repChanged();
  }
}

void PinPadModel::readRep() {
  // Cleared first, so an id that is not in the roster leaves an empty name and zero colour values
  // instead of the previous rep's.
  rep_.reset();
  const std::string id = repId_.toStdString();
  for (const auto& rep : appContext()->app().auth->enrolledReps().get()) {
    if (rep.id == id) rep_ = rep;
  }
  emit repChanged();
  refreshExpired();
}

void PinPadModel::refreshExpired() {
  const bool expired = appContext()->app().auth->expiredRepIds().get().contains(repId_.toStdString());
  if (expired == expired_) return;
  expired_ = expired;
  emit expiredChanged();
}

QString PinPadModel::repName() const { return rep_ ? fromUtf8(rep_->name) : QString(); }

QString PinPadModel::repInitial() const { return rep_ ? fromUtf8(rep_->initial) : QString(); }

QString PinPadModel::detailLine() const {
  if (!rep_) return {};
  const auto line = rep_->detailLine();
  return line ? fromUtf8(*line) : QString();
}

void PinPadModel::press(const QString& digit) {
  if (err_ || lockedOut_) return;
  // isDigit also accepts digits of other scripts; the bound at '9' leaves only ASCII, so the cast
  // to char below loses nothing. Typed Arabic-Indic digits arrive already converted by pinKeyOf.
  if (digit.size() != 1 || !digit.front().isDigit() || digit.front().unicode() > '9') return;
  if (pin_.size() >= 4) return;
  setPin(pin_ + static_cast<char>(digit.front().unicode()));
  if (pin_.size() == 4) verify();
}

void PinPadModel::deleteLast() {
  if (pin_.empty()) return;
  setPin(pin_.substr(0, pin_.size() - 1));
}

bool PinPadModel::typeKey(int key, int modifiers, const QString& text) {
  if (expired_) return false;
  return typePinKey(*this, key, modifiers, text);
}

void PinPadModel::verify() {
  if (!attached()) return;
  using services::auth::UnlockResult;
  const UnlockResult result = appContext()->app().unlockRep(repId_.toStdString(), pin_);
  if (std::holds_alternative<UnlockResult::Unlocked>(result.value)) return;
  setMessage(fromUtf8(unlockMessage(result).value_or("")));
  if (const auto* locked = std::get_if<UnlockResult::Locked>(&result.value)) {
    setLockedOut(true);
    // Passing false keeps the error on after the PIN is emptied; endLockout clears it when the
    // lock is over.
    startShake(false);
    // A negative retryAfter becomes a zero wait.
    after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(std::max(0.0, locked->retryAfter))),
          [this] { endLockout(); });
    return;
  }
  startShake(true);
}

void PinPadModel::startShake(bool clearError) {
  setErr(true);
  setShake(true);
  after(kPinSettle, [this, clearError] { settleShake(clearError); });
}

void PinPadModel::settleShake(bool clearError) {
  // The PIN goes before the error does, so whoever hears errChanged finds the pad already empty.
  setPin({});
  setShake(false);
  if (clearError) setErr(false);
}

void PinPadModel::endLockout() {
  setLockedOut(false);
  setMessage({});
  setErr(false);
}

// A template can be defined here because it is private and used only by this file's members.
template <typename Step>
void PinPadModel::after(std::chrono::steady_clock::duration delay, Step step) {
  const auto& app = appContext()->app();
  // The step runs only while this pad exists (spawnGuarded checks it); the wait always ends.
  spawnGuarded(app.mainExecutor(), this, sleepOn(app.runtime().sleeper, delay), std::move(step),
               [](std::exception_ptr) {});
}

void PinPadModel::setPin(std::string pin) {
  if (pin == pin_) return;
  pin_ = std::move(pin);
  emit pinChanged();
}

void PinPadModel::setErr(bool err) {
  if (err == err_) return;
  err_ = err;
  emit errChanged();
}

void PinPadModel::setShake(bool shake) {
  if (shake == shake_) return;
  shake_ = shake;
  emit shakeChanged();
}

void PinPadModel::setMessage(QString message) {
  if (message == message_) return;
  message_ = std::move(message);
  emit messageChanged();
}

void PinPadModel::setLockedOut(bool lockedOut) {
  if (lockedOut == lockedOut_) return;
  lockedOut_ = lockedOut;
  emit lockedOutChanged();
}

}  // namespace dz::ui
