/*
 * Sorts a navigation by two tests in turn: whether it stays on the start host over an accepted
 * scheme, then whether a tapped link leads to a web address. What passes neither is cancelled.
 */
#include "ui/admin/navigation_policy.h"

#include <QHostAddress>

namespace dz::ui {
namespace {

bool isLoopbackHttp(const QUrl& url) {
  if (url.scheme() != QLatin1String("http")) return false;
  if (url.host() == QLatin1String("localhost")) return true;
  // No name is looked up: a host that is not a literal IP address gives a null address and is no
  // loopback.
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

bool staysInside(const QUrl& target, const QUrl& start) {
  const bool secure = target.scheme() == QLatin1String("https") ||
                      (target.scheme() == QLatin1String("http") && isLoopbackHttp(start));
  return secure && !target.host().isEmpty() && !start.host().isEmpty() &&
         target.host() == start.host();
}

}  // namespace

NavigationDecision decideNavigation(const QUrl& target, const QUrl& start, bool linkActivated) {
  if (target.isEmpty() || !target.isValid()) return NavigationDecision::cancel;
  if (staysInside(target, start)) return NavigationDecision::allow;
  const bool web = target.scheme() == QLatin1String("https") ||
                   target.scheme() == QLatin1String("http");
  if (linkActivated && web) return NavigationDecision::openExternally;
  return NavigationDecision::cancel;
}

}  // namespace dz::ui
