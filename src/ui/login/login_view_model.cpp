/*
 * Keeps which pane the login screen shows and derives the rest from app state. The QML actions all
 * go through setState, which stores the pick and the enrolment flag together and announces the
 * pane once. Roster and workspace line are re-read from the app when their sources change, so
 * attach must have run before either refresh.
 */
#include "ui/login/login_view_model.h"

#include <QVariantMap>

#include <algorithm>

#include "model/tenant_slug.h"
#include "platform/preferences.h"
#include "state/app_state.h"
#include "ui/login/login_texts.h"

namespace dz::ui {

// `enrolling` is tested first because both can be true: enroll() keeps the pick, so closing the
// form then returns to that rep's PIN pad.
LoginPane choosePane(bool enrolling, bool picked) {
  if (enrolling) return LoginPane::enrollForm;
  if (picked) return LoginPane::pinPad;
  return LoginPane::roster;
}

const char* toString(LoginPane pane) {
  switch (pane) {
    case LoginPane::roster: return "roster";
    case LoginPane::pinPad: return "pinPad";
    case LoginPane::enrollForm: return "enrollForm";
  }
  return "roster";
}

std::optional<std::string> workspaceLabel(const model::TenantSettings& tenant,
                                          const platform::Preferences& preferences) {
  if (auto name = tenant.displayWorkspaceName()) return name;
  // The stored value only decides whether there is a label; the text itself comes from tenantSlug.
  // A missing or invalid slug gives no label.
  const auto stored = preferences.getString(model::kTenantSlugKey);
  if (stored && model::isValidTenantSlug(*stored)) return model::tenantSlug(preferences);
  return std::nullopt;
}

bool isWideLogin(double width) { return width >= 800; }

double loginBrandWidth(double width) {
  constexpr double kBrandWidth = 470;
  constexpr double kPaneWidth = 360;
  // At 800 this gives 440, from 830 on 470, and below 360 it gives 0 rather than a negative width.
  return std::clamp(width - kPaneWidth, 0.0, kBrandWidth);
}

LoginViewModel::LoginViewModel(QObject* parent) : ViewModel(parent) {}

LoginViewModel::~LoginViewModel() = default;

void LoginViewModel::attach(AppContext& context) {
  auto& app = context.app();
  bridge_.watch([this] { refreshRoster(); }, app.auth->enrolledReps(), app.auth->expiredRepIds());
  // The stored slug has no change signal of its own; it changes with enrolments, which reload
  // the roster.
  bridge_.watch([this] { refreshWorkspace(); }, app.tenant, app.auth->enrolledReps());
  refreshRoster();
  refreshWorkspace();
}

LoginPane LoginViewModel::currentPane() const {
  return choosePane(enrolling_, picked_.has_value());
}

QString LoginViewModel::pickedRepId() const {
  return picked_ ? QString::fromStdString(*picked_) : QString();
}

QVariantList LoginViewModel::features() const {
  const auto feature = [](const char* icon, const char* text) {
    return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                       {QStringLiteral("text"), QString::fromUtf8(text)}};
  };
  return {feature("user", login::kFeatureReps), feature("cloudOff", login::kFeatureOffline),
          feature("refresh", login::kFeatureSync)};
}

void LoginViewModel::setAvailableWidth(double width) {
  if (width == width_) return;
  const bool wasWide = wide();
  const double brandWas = brandWidth();
  width_ = width;
  // From 800 to 810 the brand panel grows from 440 to 450, so the signal goes out; from 900 to
  // 1000 it stays at 470 and nothing is emitted.
  if (wide() != wasWide || brandWidth() != brandWas) emit wideChanged();
}

void LoginViewModel::pick(const QString& repId) { setState(repId.toStdString(), enrolling_); }

void LoginViewModel::enroll() { setState(picked_, true); }

void LoginViewModel::leavePinPad() { setState(std::nullopt, enrolling_); }

// Drops the pick as well, so closing the form leads to the roster and not back to the pad.
void LoginViewModel::reenroll() { setState(std::nullopt, true); }

void LoginViewModel::closeEnrollment() { setState(picked_, false); }

void LoginViewModel::setState(std::optional<std::string> picked, bool enrolling) {
  if (picked == picked_ && enrolling == enrolling_) return;
  picked_ = std::move(picked);
  enrolling_ = enrolling;
  emit paneChanged();
  // refreshWorkspace needs the context, while the actions can be called without one. Re-reading
  // here also picks up a slug stored since the last read.
  if (attached()) refreshWorkspace();
}

void LoginViewModel::refreshRoster() {
  auto& auth = *appContext()->app().auth;
  roster_.setReps(auth.enrolledReps().get(), auth.expiredRepIds().get());
}

void LoginViewModel::refreshWorkspace() {
  const auto& app = appContext()->app();
  const auto label = workspaceLabel(app.tenant.get(), *app.ud);
  QString line = label ? QString::fromUtf8(login::kWorkspacePrefix) + QString::fromStdString(*label)
                       : QString();
  if (line == workspaceLine_) return;
  workspaceLine_ = std::move(line);
  emit workspaceLineChanged();
}

}  // namespace dz::ui
