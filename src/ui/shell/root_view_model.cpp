/*
 * Keeps the window's root in step with the app state. Once a context is attached, changes in the
 * tenant, console mode, rep, roster or store flags flow into bridged fields, whose signals make
 * QML read them again. The route is recomputed as a whole from current state, so the order in
 * which its sources change does not matter.
 */
#include "ui/shell/root_view_model.h"

#include <QGuiApplication>

#include "platform/log.h"
#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "ui/shell/root_route.h"

namespace dz::ui {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const platform::Log& rootLog() {
  static const platform::Log log("dazoru.platform.commerce", "RootView");
  return log;
}

}  // namespace

RootViewModel::RootViewModel(QObject* parent) : ViewModel(parent) {}

RootViewModel::~RootViewModel() = default;

void RootViewModel::attach(AppContext& context) {
  auto& s = context.app();
  bridge_.bind(rightToLeft_, s.tenant, [](const model::TenantSettings& t) { return t.rtl; },
               this, &RootViewModel::rightToLeftChanged);
  bridge_.bind(localeName_, s.tenant,
               [](const model::TenantSettings& t) { return fromUtf8(t.localeIdentifier); }, this,
               &RootViewModel::localeNameChanged);
  bridge_.bind(accentMoveMode_, s.consoleMode,
               [](state::AppState::ConsoleMode m) { return m == state::AppState::ConsoleMode::move; },
               this, &RootViewModel::accentMoveModeChanged);
  // Pushed once by hand so the theme has the current mode from the start; the connection below
  // carries later changes.
  Theme::instance().setAccentMoveMode(accentMoveMode_.value());
  connect(this, &RootViewModel::accentMoveModeChanged, this,
          [this] { Theme::instance().setAccentMoveMode(accentMoveMode_.value()); });

  // The roster is watched too, because it can change who currentAgent() finds while the id stays
  // the same.
  bridge_.watch([this] { refreshRoute(); }, s.currentAgentId, s.isStoreReady, s.storeLoadFailed,
                s.auth->enrolledReps());
  refreshRoute();
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this,
            &RootViewModel::applicationStateChanged);
  }
  emit rightToLeftChanged();
  emit localeNameChanged();
  emit accentMoveModeChanged();
}

void RootViewModel::refreshRoute() {
  const auto& s = appContext()->app();
  const QString next = routeName(
      routeFor(s.currentAgent().has_value(), s.isStoreReady.get(), s.storeLoadFailed.get()));
  // Only a different name is logged and signalled: an id missing from the roster yields "login"
  // again, and nothing is emitted.
  if (route_.assign(next)) {
    rootLog().info("root route: " + next.toStdString());
    emit routeChanged();
  }
}

void RootViewModel::retryStoreLoad() {
  if (attached()) appContext()->app().retryStoreLoad();
}

void RootViewModel::applicationStateChanged(Qt::ApplicationState state) {
  // Recorded before the early return, so passing through inactive makes the next active count as a
  // change. The first report always counts, as the optional starts empty.
  const bool changed = lastApplicationState_ != state;
  lastApplicationState_ = state;
  if (!changed || state != Qt::ApplicationActive) return;
  // Inactive, active, active, inactive, active resumes once, at the last step.
  if (!seenActive_) {
    seenActive_ = true;
    return;
  }
  if (attached()) appContext()->app().resumeSyncIfNeeded();
}

}  // namespace dz::ui
