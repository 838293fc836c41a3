/*
 * Checks what the rep enters, runs one enrolment behind the window's shared gate, and turns its
 * end into the finished signal or a message. Attaching comes first: it supplies the stored
 * identifier and the gate. From then on identifier edits, PIN keys and gate changes each recompute
 * whether the form can submit. Submitting takes the gate and hands a free coroutine its own copies
 * of the input, so the gate is released even when the form is gone.
 */
#include "ui/login/enroll_form_model.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

#include "model/tenant_slug.h"
#include "model/text_units.h"
#include "model/unicode_text.h"
#include "platform/preferences.h"
#include "services/auth/auth_error.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/login/enrollment_gate.h"
#include "ui/login/login_texts.h"
#include "ui/login/pin_keys.h"

namespace dz::ui {

namespace {

using services::auth::AuthError;

// The enrolment itself: holds the app state and the gate, never the form, and always releases
// the gate when it ends.
boost::asio::awaitable<void> enrollThroughGate(std::shared_ptr<state::AppState> app,
                                               QPointer<EnrollmentGate> gate, std::string slug,
                                               std::string pin, platform::WebLoginAnchor anchor) {
  // The failure is held back so that success and failure both pass the gate's release below before
  // the caller hears of either.
  std::exception_ptr failure;
  try {
    co_await app->enrollWorkspace(std::move(slug), std::move(pin), anchor);
  } catch (...) {
    failure = std::current_exception();
  }
  // The context owns the gate, so the pointer reads null if the context was destroyed while the
  // sign-in ran.
  if (gate) gate->end();
  if (failure) std::rethrow_exception(failure);
}

std::string normalisedSlug(const QString& text) {
  return model::lowercased(model::trimWhitespaceAndNewlines(text.toStdString()));
}

}  // namespace

// The error must not be null: rethrowing it is how its type is found again.
std::optional<std::string> enrollmentErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& auth) {
    switch (auth.kind()) {
      case AuthError::Kind::network: return login::kErrorNetwork;
      case AuthError::Kind::server: return login::kErrorServer;
      case AuthError::Kind::notConfigured: return login::kErrorNotConfigured;
      case AuthError::Kind::decoding: return login::kErrorIncomplete;
      case AuthError::Kind::noRefreshToken: return login::kErrorIncomplete;
      case AuthError::Kind::userCancelled: return std::nullopt;
      case AuthError::Kind::sessionExpired: return login::kErrorRequestExpired;
    }
    return login::kErrorIncomplete;
  } catch (...) {
    return login::kErrorIncomplete;
  }
}

EnrollmentStart enrollmentStart(const platform::Preferences& preferences) {
  const auto stored = preferences.getString(model::kTenantSlugKey);
  // An invalid stored text is treated as absent; locking the field to it would leave a form that
  // can never submit.
  if (stored && model::isValidTenantSlug(*stored)) return {model::tenantSlug(preferences), true};
  return {};
}

std::optional<platform::WebLoginAnchor> presentationWindow() {
  // The sign-in page's window is titled for what it does, not with the app's name.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
    if (QWindow* focused = QGuiApplication::focusWindow()) {
      return platform::WebLoginAnchor{focused, login::kEnrollTitle};
    }
  }
  const auto windows = QGuiApplication::topLevelWindows();
  if (windows.isEmpty()) return std::nullopt;
  return platform::WebLoginAnchor{windows.front(), login::kEnrollTitle};
}

EnrollFormModel::EnrollFormModel(QObject* parent) : ViewModel(parent) {}

EnrollFormModel::~EnrollFormModel() = default;

void EnrollFormModel::attach(AppContext& context) {
  const EnrollmentStart start = enrollmentStart(*context.app().ud);
  slug_ = QString::fromStdString(start.slug);
  slugLocked_ = start.slugLocked;
  gate_ = &EnrollmentGate::of(context);
  // With the form as the connection's context, the connection ends with the form, and a gate that
  // outlives it no longer calls into it.
  connect(gate_, &EnrollmentGate::busyChanged, this, [this] {
    emit workingChanged();
    refreshCanSubmit();
  });
  // The signals wait until identifier, lock and gate are all set, so a handler that reads several
  // of them sees one consistent state.
  emit slugChanged();
  emit slugLockedChanged();
  emit workingChanged();
  refreshCanSubmit();
}

void EnrollFormModel::setSlug(const QString& text) {
  if (slugLocked_) return;
  // The raw text is compared: with `acme` held, typing `acme ` counts as an edit and clears the
  // message, though the identifier stays `acme`.
  const bool edited = text != slug_;
  const QString normalised = QString::fromStdString(normalisedSlug(text));
  // A normalised text equal to what the form held still tells the field to show it again.
  slug_ = normalised;
  emit slugChanged();
  if (edited) setMessage({});
  refreshCanSubmit();
}

QString EnrollFormModel::hint() const {
  return QString::fromUtf8(slugLocked_ ? login::kSlugLockedHint : login::kSlugHint);
}

bool EnrollFormModel::working() const { return gate_ && gate_->busy(); }

bool EnrollFormModel::canSubmit() const {
  return model::isValidTenantSlug(normalisedSlug(slug_)) && pin_.size() == 4 && !working();
}

QString EnrollFormModel::submitTitle() const {
  return QString::fromUtf8(working() ? login::kEnrolling : login::kContinue);
}

void EnrollFormModel::press(const QString& digit) {
  // The upper bound is needed because isDigit also accepts digits of other scripts, such as
  // Arabic-Indic ones, which do not fit the cast to char.
  if (digit.size() != 1 || !digit.front().isDigit() || digit.front().unicode() > '9') return;
  if (pin_.size() >= 4) return;
  setPin(pin_ + static_cast<char>(digit.front().unicode()));
}

void EnrollFormModel::deleteLast() {
  if (!pin_.empty()) setPin(pin_.substr(0, pin_.size() - 1));
}

bool EnrollFormModel::typeKey(int key, int modifiers, const QString& text) {
  return typePinKey(*this, key, modifiers, text);
}

void EnrollFormModel::submit() {
  std::optional<platform::WebLoginAnchor> window;
  // The window is looked up only for a form that can submit, and the gate is taken only with a
  // window in hand, so a refusal leaves no gate to release.
  if (attached() && canSubmit()) window = findWindow_ ? findWindow_() : std::nullopt;
  if (!window || !gate_->tryBegin()) {
    setMessage(QString::fromUtf8(login::kCouldNotStart));
    return;
  }
  setMessage({});
  auto app = appContext()->appPtr();
  spawnGuarded(
      app->mainExecutor(), this,
      enrollThroughGate(app, gate_, slug_.toStdString(), pin_, *window),
      [this] { emit finished(); },
      [this](std::exception_ptr error) { enrollmentFailed(std::move(error)); });
}

// A cancelled sign-in has no message, which becomes the empty text and leaves the error line
// blank.
void EnrollFormModel::enrollmentFailed(std::exception_ptr error) {
  setPin({});
  setMessage(QString::fromStdString(enrollmentErrorMessage(std::move(error)).value_or("")));
}

void EnrollFormModel::setPin(std::string pin) {
  if (pin == pin_) return;
  pin_ = std::move(pin);
  emit pinChanged();
  refreshCanSubmit();
}

void EnrollFormModel::setMessage(QString message) {
  if (message == message_) return;
  message_ = std::move(message);
  emit messageChanged();
}

// Whatever changes the identifier, the PIN or the gate must end here, or the cached value goes
// stale and the button is not told.
void EnrollFormModel::refreshCanSubmit() {
  const bool can = canSubmit();
  if (can == canSubmit_) return;
  canSubmit_ = can;
  emit canSubmitChanged();
}

}  // namespace dz::ui
