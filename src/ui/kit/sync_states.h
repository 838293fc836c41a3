#pragma once
// SyncStates: the sync state vocabulary for QML ("SyncStates" in Dz.Kit): title, icon, tone
// colour and explanation of each sync state code. Stateless; the views pass the app state's
// values (code, syncWillAutoRetry, lastSync) and Theme.accentMoveMode so that their bindings
// follow them.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class SyncStates : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE QString title(int code) const;
  Q_INVOKABLE QString icon(int code) const;
  Q_INVOKABLE QColor toneColor(int code, bool moveMode) const;
  Q_INVOKABLE QString description(int code, bool willAutoRetry, const QString& lastSync) const;
};

}  // namespace dz::ui
