#pragma once
// RootViewModel: what the window's root needs of the app state. The route (login, shell, error,
// loading), the window's layout direction and locale from the tenant settings, the accent's
// console mode (pushed into the kit's Theme so every accent follows it), the retry of a failed
// load, and the resume of sync each time the application becomes active again.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class RootViewModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "login", "shell", "error" or "loading".
  Q_PROPERTY(QString route READ route NOTIFY routeChanged)
  // The tenant lays the interface out right to left.
  Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY rightToLeftChanged)
  // The tenant's locale identifier ("ar_PS").
  Q_PROPERTY(QString localeName READ localeName NOTIFY localeNameChanged)
  // The console moves stock: the accent takes hue 195 instead of 50.
  Q_PROPERTY(bool accentMoveMode READ accentMoveMode NOTIFY accentMoveModeChanged)

 public:
  explicit RootViewModel(QObject* parent = nullptr);
  ~RootViewModel() override;

  QString route() const { return route_.value(); }
  bool rightToLeft() const { return rightToLeft_.value(); }
  QString localeName() const { return localeName_.value(); }
  bool accentMoveMode() const { return accentMoveMode_.value(); }

  // The error view's button: runs the start-up again (the app state ignores it unless the load
  // failed).
  Q_INVOKABLE void retryStoreLoad();

  // Qt's application state changed. Each change to active resumes sync when it is due; any other
  // state does nothing. The window's first activation is the state the root starts in, not a
  // change: it resumes nothing (start-up starts sync itself).
  void applicationStateChanged(Qt::ApplicationState state);

 signals:
  void routeChanged();
  void rightToLeftChanged();
  void localeNameChanged();
  void accentMoveModeChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refreshRoute();

  Bridged<QString> route_;  // empty until attached: the first route is always logged
  Bridged<bool> rightToLeft_{true};
  Bridged<QString> localeName_;
  Bridged<bool> accentMoveMode_{false};
  std::optional<Qt::ApplicationState> lastApplicationState_;
  bool seenActive_ = false;
};

}  // namespace dz::ui
