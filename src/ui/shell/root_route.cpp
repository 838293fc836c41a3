/*
 * Reduces three flags to one screen and names that screen for QML; both functions are pure, so
 * equal inputs give equal routes.
 */
#include "ui/shell/root_route.h"

namespace dz::ui {

RootRoute routeFor(bool hasCurrentAgent, bool isStoreReady, bool storeLoadFailed) {
  if (!hasCurrentAgent) return RootRoute::login;
  if (isStoreReady) return RootRoute::shell;
  if (storeLoadFailed) return RootRoute::error;
  return RootRoute::loading;
}

QString routeName(RootRoute route) {
  switch (route) {
    case RootRoute::login: return QStringLiteral("login");
    case RootRoute::shell: return QStringLiteral("shell");
    case RootRoute::error: return QStringLiteral("error");
    case RootRoute::loading: return QStringLiteral("loading");
  }
  // Reached only by a value outside the four enumerators.
  return QStringLiteral("loading");
}

}  // namespace dz::ui
