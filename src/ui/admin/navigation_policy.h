#pragma once
// Which navigations of a platform web view stay inside it. The web view keeps the user on the
// host of its start address: a secure ("https") address on that host loads; a link the user
// tapped towards any other web address goes to the desktop's browser; everything else (other
// schemes, frames from other hosts, redirects or scripts leaving the host) is cancelled.
//
// The development server is plain "http" on a loopback address: when the start address itself
// is such an address, "http" on its host counts as secure too, so that the pages it serves can
// be used. No other "http" address ever loads inside.
#include <QUrl>

namespace dz::ui {

enum class NavigationDecision { allow, openExternally, cancel };

// The decision for a navigation to `target` in a view opened at `start`; `linkActivated` when the
// user tapped a link. Hosts compare as strings; ports and paths are not compared.
NavigationDecision decideNavigation(const QUrl& target, const QUrl& start, bool linkActivated);

}  // namespace dz::ui
