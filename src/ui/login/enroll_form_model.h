#pragma once
// EnrollFormModel: the enrolment form. The rep types the organisation identifier (normalised as
// typed: trimmed and lower-cased) and picks a four-digit PIN on the form's keypad; submitting
// runs the app state's enrolment through the web sign-in over the presenting window. Success
// closes the form (`finished`); a failure shows one message (none for a cancelled sign-in) and
// empties the PIN, keeping the identifier. A device that already has a valid stored
// organisation opens the form with it, locked.
//
// One enrolment runs at a time per window (EnrollmentGate): while one runs, every form of the
// window shows it as working and cannot submit. An enrolment outlives a form the rep leaves; its
// end then reaches only the gate, never the gone form nor a newer one. The task captures nothing
// of the form.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/web_login_session.h"
#include "ui/bridge/app_context.h"

namespace dz::platform {
class Preferences;
}

namespace dz::ui {

class EnrollmentGate;

// The message a failed enrolment shows; none for a sign-in the rep cancelled.
std::optional<std::string> enrollmentErrorMessage(std::exception_ptr error);

// The identifier a form opens with: the effective tenant slug, locked, when the device holds a
// valid stored one; else empty and editable.
struct EnrollmentStart {
  std::string slug;
  bool slugLocked = false;
};
EnrollmentStart enrollmentStart(const platform::Preferences& preferences);

// The window the sign-in page is shown over: the focused window while the application is
// active, else the first top-level window; none when the application has no window. The page's
// own window is titled "تسجيل مندوب جديد".
std::optional<platform::WebLoginAnchor> presentationWindow();

class EnrollFormModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The organisation identifier as shown; every edit is normalised (setSlug).
  Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
  Q_PROPERTY(bool slugLocked READ slugLocked NOTIFY slugLockedChanged)
  // The hint under the identifier field.
  Q_PROPERTY(QString hint READ hint NOTIFY slugLockedChanged)
  Q_PROPERTY(int pinLength READ pinLength NOTIFY pinChanged)
  // An enrolment runs in this window (this form's or an earlier one's).
  Q_PROPERTY(bool working READ working NOTIFY workingChanged)
  // The error line above the button; "" when there is none.
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
  // "جارٍ التسجيل…" while working, else "متابعة".
  Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY workingChanged)

 public:
  using WindowFinder = std::function<std::optional<platform::WebLoginAnchor>()>;

  explicit EnrollFormModel(QObject* parent = nullptr);
  ~EnrollFormModel() override;

  QString slug() const { return slug_; }
  // The field's new text: trimmed and lower-cased; any change clears the message. Characters
  // outside the allowed ones stay (they only keep the button disabled).
  void setSlug(const QString& text);
  bool slugLocked() const { return slugLocked_; }
  QString hint() const;
  int pinLength() const { return static_cast<int>(pin_.size()); }
  const std::string& pin() const { return pin_; }
  bool working() const;
  QString message() const { return message_; }
  // A valid identifier, four PIN digits and no enrolment running.
  bool canSubmit() const;
  QString submitTitle() const;

  // Replaces how the presenting window is found (tests).
  void setWindowFinder(WindowFinder finder) { findWindow_ = std::move(finder); }

  // A digit key: appended while fewer than four digits are in.
  Q_INVOKABLE void press(const QString& digit);
  Q_INVOKABLE void deleteLast();
  // A key typed on the keyboard while no text field has it (Qt's key code, modifiers and text):
  // a digit or Backspace acts as a tap on that key of the keypad. True when the key was the pad's.
  Q_INVOKABLE bool typeKey(int key, int modifiers, const QString& text);
  // Starts the enrolment when the form can submit and a window can present the sign-in page;
  // otherwise shows "تعذّر بدء التسجيل، حاول مرة أخرى" and changes nothing else.
  Q_INVOKABLE void submit();

 signals:
  void slugChanged();
  void slugLockedChanged();
  void pinChanged();
  void workingChanged();
  void messageChanged();
  void canSubmitChanged();
  // The enrolment this form started succeeded: the login screen closes the form.
  void finished();

 protected:
  void attach(AppContext& context) override;

 private:
  void enrollmentFailed(std::exception_ptr error);
  void setPin(std::string pin);
  void setMessage(QString message);
  void refreshCanSubmit();

  QString slug_;
  bool slugLocked_ = false;
  std::string pin_;
  QString message_;
  bool canSubmit_ = false;
  QPointer<EnrollmentGate> gate_;
  WindowFinder findWindow_ = presentationWindow;
};

}  // namespace dz::ui
