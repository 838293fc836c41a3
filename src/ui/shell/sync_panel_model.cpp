/*
 * Presents the app state's sync fields as display values for the panel. The getters read the state
 * afresh on each call and give fallbacks until a context is attached. Only the last report's
 * outcome and the last seen error text are stored here. State changes reach the view through one
 * shared signal, while the outcome has its own, raised by setReportSent. The two actions go the
 * other way, into the app state.
 */
#include "ui/shell/sync_panel_model.h"

#include "model/number_format.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/kit/qt_text.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

namespace st = shell_texts;

SyncPanelModel::SyncPanelModel(QObject* parent) : ViewModel(parent) {}

SyncPanelModel::~SyncPanelModel() = default;

void SyncPanelModel::attach(AppContext& context) {
  auto& s = context.app();
  // Taken before the watches start, so an error that already stands when the panel opens does not
  // count as a change.
  lastSyncError_ = s.lastSyncError.get();
  // One signal serves all these fields, and the view then reads its bound properties again. A
  // getter that comes to depend on another field needs that field added here, or its property goes
  // stale.
  bridge_.watch([this] { emit changed(); }, s.online, s.connecting, s.reachable, s.sessionReady,
                s.lastSyncError, s.syncWillAutoRetry, s.lastSync, s.queueCount,
                s.pendingDeadLetterCount, s.imageCacheTotal, s.imageCacheRemaining, s.tenant);
  bridge_.watch([this] { onSyncError(); }, s.lastSyncError);
  // Bindings read before attachment hold the fallback values; this makes them read again.
  emit changed();
}

void SyncPanelModel::onSyncError() {
  // The app state notifies every snapshot, also with the same text: only a real change of the
  // text clears the outcome.
  auto error = appContext()->app().lastSyncError.get();
  // Both sides are optionals, so none against none is equal, while none against a text is a
  // change.
  if (error == lastSyncError_) return;
  lastSyncError_ = std::move(error);
  setReportSent(std::nullopt);
}

void SyncPanelModel::setReportSent(std::optional<bool> value) {
  // Setting the same value again raises no signal, so clearing an outcome that is already absent
  // costs the view nothing.
  if (value == reportSent_) return;
  reportSent_ = value;
  emit reportSentChanged();
}

// The tenant's decimals go to formatNumber, yet a whole number shows none: 1234 gives "1,234".
QString SyncPanelModel::count(std::int64_t value) const {
  const int decimals =
      attached() ? static_cast<int>(appContext()->app().tenant.get().currencyDecimals) : 2;
  return QString::fromStdString(model::formatNumber(static_cast<double>(value), decimals));
}

// Without a context this is 5, the code of the offline heading.
int SyncPanelModel::code() const { return attached() ? appContext()->app().syncPillState() : 5; }

bool SyncPanelModel::willAutoRetry() const {
  return attached() && appContext()->app().syncWillAutoRetry.get();
}

QString SyncPanelModel::lastSync() const {
  return attached() ? toQString(appContext()->app().lastSync.get()) : toQString(state::kNeverSynced);
}

bool SyncPanelModel::failureShown() const {
  return attached() && appContext()->app().lastSyncError.get().has_value();
}

QString SyncPanelModel::failureTitle() const { return toQString(st::kFailureTitle); }

QString SyncPanelModel::errorText() const {
  // failureShown covers both the missing context and the missing error, so the dereference always
  // has a value.
  return failureShown() ? toQString(*appContext()->app().lastSyncError.get()) : QString();
}

QString SyncPanelModel::retryText() const {
  if (!willAutoRetry()) return {};
  return toQString(appContext()->app().connecting.get() ? st::kRetrying : st::kWillRetry);
}

QString SyncPanelModel::reportTitle() const { return toQString(st::kSendReport); }
QString SyncPanelModel::reportLabel() const { return toQString(st::kSendReportLabel); }

QString SyncPanelModel::reportOutcomeText() const {
  // Tests whether an answer exists, not what it is: a failed report holds false and must still
  // show its text.
  if (!reportSent_) return {};
  return toQString(*reportSent_ ? st::kReportSent : st::kReportFailed);
}

QString SyncPanelModel::reportOutcomeLabel() const {
  if (!reportSent_) return {};
  return toQString(*reportSent_ ? st::kReportSentLabel : st::kReportFailedLabel);
}

bool SyncPanelModel::deadLetterShown() const {
  return attached() && appContext()->app().pendingDeadLetterCount.get() >= 1;
}

QString SyncPanelModel::deadLetterTitle() const { return toQString(st::kDeadLetterTitle); }

QString SyncPanelModel::deadLetterText() const {
  if (!deadLetterShown()) return {};
  const auto& s = appContext()->app();
  // The digits follow the tenant's locale, not the system's: 1234 is written in Arabic-Indic
  // digits for "ar_PS" and as "1234" for "en_US".
  return localizedCount(s.pendingDeadLetterCount.get(), toQString(s.tenant.get().localeIdentifier)) +
         toQString(st::kDeadLetterTextSuffix);
}

QString SyncPanelModel::deadLetterLabel() const {
  if (!deadLetterShown()) return {};
  const auto& s = appContext()->app();
  return localizedCount(s.pendingDeadLetterCount.get(), toQString(s.tenant.get().localeIdentifier)) +
         toQString(st::kDeadLetterLabelSuffix);
}

bool SyncPanelModel::allSynced() const {
  // False without a context, so the panel does not claim that all is synced before it knows the
  // state.
  if (!attached()) return false;
  const auto& s = appContext()->app();
  // Images are left out on purpose of the rule: the panel can say all is synced while a download
  // is still running.
  return s.queueCount.get() == 0 && !s.lastSyncError.get() && s.pendingDeadLetterCount.get() == 0;
}

QString SyncPanelModel::allSyncedTitle() const { return toQString(st::kAllSyncedTitle); }
QString SyncPanelModel::allSyncedSubtitle() const { return toQString(st::kAllSyncedSubtitle); }

bool SyncPanelModel::queueShown() const {
  return attached() && !allSynced() && appContext()->app().queueCount.get() >= 1;
}

QString SyncPanelModel::queueTitle() const { return toQString(st::kQueueTitle); }

QString SyncPanelModel::queueText() const {
  if (!queueShown()) return {};
  return count(appContext()->app().queueCount.get()) + toQString(st::kQueueTextSuffix);
}

QString SyncPanelModel::queueIcon() const {
  return attached() && appContext()->app().online.get() ? QStringLiteral("refresh")
                                                        : QStringLiteral("clock");
}

bool SyncPanelModel::imagesShown() const {
  return attached() && appContext()->app().imageCacheTotal.get() >= 1;
}

QString SyncPanelModel::imagesTitle() const { return toQString(st::kImagesTitle); }

QString SyncPanelModel::imagesDone() const {
  if (!attached()) return {};
  const auto& s = appContext()->app();
  // The state keeps the total and what remains, so the done count is a difference: 10 in total
  // with 3 remaining gives 7.
  return count(s.imageCacheTotal.get() - s.imageCacheRemaining.get());
}

QString SyncPanelModel::imagesTotal() const {
  return attached() ? count(appContext()->app().imageCacheTotal.get()) : QString();
}

bool SyncPanelModel::imagesMissing() const {
  return attached() && appContext()->app().imageCacheRemaining.get() != 0;
}

bool SyncPanelModel::imagesHintShown() const {
  // Looks at network reachability, whereas queueIcon looks at the engine's connection; the two
  // flags can differ.
  return attached() && appContext()->app().imageCacheRemaining.get() >= 1 &&
         !appContext()->app().reachable.get();
}

QString SyncPanelModel::imagesHint() const { return toQString(st::kImagesOfflineHint); }
QString SyncPanelModel::syncNowTitle() const { return toQString(st::kSyncNow); }

bool SyncPanelModel::syncNowEnabled() const {
  if (!attached()) return false;
  const auto& s = appContext()->app();
  return s.online.get() || s.sessionReady.get();
}

void SyncPanelModel::syncNow() {
  if (attached()) appContext()->app().manualSync();
}

void SyncPanelModel::sendReport() {
  if (!attached()) return;
  // Cleared before the report starts, so that a second failure in a row goes through absent and is
  // signalled again rather than dropped as an equal value.
  setReportSent(std::nullopt);
  auto& s = appContext()->app();
  // The report is sent to its end even when the panel closes; only the outcome is dropped.
  spawnGuarded(s.mainExecutor(), this, s.sendErrorReport(),
               [this](bool accepted) { setReportSent(accepted); });
}

}  // namespace dz::ui
