#pragma once
// What the root of the window shows, decided from the app state in a fixed order: no unlocked
// rep with a roster entry -> the login screens; a ready store -> the main shell (readiness wins
// over a failure); a failed load -> the error view; otherwise the loading view.
#include <QString>

namespace dz::ui {

enum class RootRoute { login, shell, error, loading };

RootRoute routeFor(bool hasCurrentAgent, bool isStoreReady, bool storeLoadFailed);

// "login", "shell", "error", "loading": the names RootView.qml switches on.
QString routeName(RootRoute route);

}  // namespace dz::ui
