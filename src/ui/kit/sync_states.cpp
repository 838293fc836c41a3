/*
 * Forwards each QML call to the plain functions of the vocabulary and converts their results to Qt
 * types.
 */
#include "ui/kit/sync_states.h"

#include "ui/kit/sync_state.h"
#include "ui/kit/qt_text.h"
#include "ui/kit/theme.h"

namespace dz::ui {

QString SyncStates::title(int code) const { return toQString(syncStateLook(code).title); }

QString SyncStates::icon(int code) const { return toQString(syncStateLook(code).icon); }

QColor SyncStates::toneColor(int code, bool moveMode) const {
  return toQColor(syncToneColor(syncStateLook(code).tone, moveMode));
}

QString SyncStates::description(int code, bool willAutoRetry, const QString& lastSync) const {
  // The temporary std::string lives until the call has returned, which is long enough for the
  // string_view parameter that refers to it.
  return QString::fromStdString(syncStateDescription(code, willAutoRetry, lastSync.toStdString()));
}

}  // namespace dz::ui
