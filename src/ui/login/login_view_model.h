#pragma once
// LoginViewModel: the login screen. It holds the screen's only two pieces of state, the picked
// rep and whether the enrolment form is open, and from them chooses the pane (enrolment form,
// PIN pad of the picked rep, else the roster). It also gives the workspace label, the brand
// panel's features, the roster's rows and the width breakpoint (wide from 800 points).
//
// QML creates it afresh with each login screen, so a lock or logout always opens on the roster.
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "model/tenant_settings.h"
#include "ui/bridge/app_context.h"
#include "ui/login/rep_roster_model.h"

namespace dz::platform {
class Preferences;
}

namespace dz::ui {

enum class LoginPane { roster, pinPad, enrollForm };

// The pane shown: the enrolment form while `enrolling`, else the PIN pad while a rep is picked,
// else the roster.
LoginPane choosePane(bool enrolling, bool picked);
const char* toString(LoginPane pane);  // "roster", "pinPad", "enrollForm"

// The workspace the screen names: the tenant's workspace name (trimmed; none when blank), else
// the effective tenant slug when a valid one is stored, else none.
std::optional<std::string> workspaceLabel(const model::TenantSettings& tenant,
                                          const platform::Preferences& preferences);

// A screen of `width` points lays out wide (brand panel beside the pane) from 800 on.
bool isWideLogin(double width);

// The brand panel's width on a wide screen of `width` points: 470, narrowed where that would
// leave the pane less than its 360 (from 800 to 830 points wide), so the pane shows whole.
double loginBrandWidth(double width);

class LoginViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "roster", "pinPad" or "enrollForm".
  Q_PROPERTY(QString pane READ pane NOTIFY paneChanged)
  // The picked rep's id; "" when none is picked.
  Q_PROPERTY(QString pickedRepId READ pickedRepId NOTIFY paneChanged)
  Q_PROPERTY(bool enrolling READ enrolling NOTIFY paneChanged)
  // "مساحة عمل " and the workspace label; "" when there is no label.
  Q_PROPERTY(QString workspaceLine READ workspaceLine NOTIFY workspaceLineChanged)
  // The brand panel's features: {icon, text} in their order.
  Q_PROPERTY(QVariantList features READ features CONSTANT)
  Q_PROPERTY(RepRosterModel* roster READ roster CONSTANT)
  // The width the screen is given; `wide` follows it.
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY wideChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY wideChanged)
  // The brand panel's width while `wide`.
  Q_PROPERTY(double brandWidth READ brandWidth NOTIFY wideChanged)

 public:
  explicit LoginViewModel(QObject* parent = nullptr);
  ~LoginViewModel() override;

  LoginPane currentPane() const;
  QString pane() const { return QString::fromLatin1(toString(currentPane())); }
  QString pickedRepId() const;
  bool enrolling() const { return enrolling_; }
  QString workspaceLine() const { return workspaceLine_; }
  QVariantList features() const;
  RepRosterModel* roster() { return &roster_; }
  double availableWidth() const { return width_; }
  void setAvailableWidth(double width);
  bool wide() const { return isWideLogin(width_); }
  double brandWidth() const { return loginBrandWidth(width_); }

  // The roster's actions: a rep's row picks that rep; the new-rep row opens the enrolment form.
  Q_INVOKABLE void pick(const QString& repId);
  Q_INVOKABLE void enroll();
  // The PIN pad's actions: back to the roster; or back and on to the enrolment form.
  Q_INVOKABLE void leavePinPad();
  Q_INVOKABLE void reenroll();
  // The enrolment form's back (its back link, or a completed enrolment).
  Q_INVOKABLE void closeEnrollment();

 signals:
  void paneChanged();
  void workspaceLineChanged();
  void wideChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refreshRoster();
  void refreshWorkspace();
  void setState(std::optional<std::string> picked, bool enrolling);

  std::optional<std::string> picked_;
  bool enrolling_ = false;
  QString workspaceLine_;
  RepRosterModel roster_;
  double width_ = 0;
};

}  // namespace dz::ui
