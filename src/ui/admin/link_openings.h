#pragma once
// LinkOpenings: which links the rep activated on a web view's pages open outside. The page's link
// tap script (link_tap_page.js) reports, from every frame of every origin, the rep's presses and
// clicks; the view reports the link navigations it refused. They meet here alone, since frames of
// different origins share nothing in the page, and the rule reads in one place (clicked):
//
// 1. Acts. One act of the rep (a click, or a double or triple click or tap) opens one address at
//    most: the first link it activated. The engine counts the clicks of an act itself (1, 2, 3
//    within the platform's double-click time and distance), across frames of any origin: a click
//    it counts higher than the act's last, pressed within `actGapMs` of that click's release,
//    continues the act; any other click begins an act of its own. (A click no document saw, on a
//    disabled control, may lie between two of an act's.)
// 2. Presses. A click opens only with the press of the rep that brought it: a press is in hand
//    from the moment a document says it received it until its click is reported, the document
//    says it has handled it, or a new top document replaces the page (see LinkPresses). A press no
//    document received is never in hand and lends itself to nothing.
// 3. Navigations. The link's own navigation is refused by the view before its click is reported:
//    a refused navigation waits for its report with the presses in hand when it came, and goes
//    with the first report of the same address that names one of them, and with no later one. A
//    navigation that comes while no press is in hand is the page's own.
//
// Nothing here is timed by the clock: a busy page reports as late as it likes. Bounded however
// much a page reports. Not thread-safe; the web view's controller uses it on the GUI thread.
#include <QString>
#include <QUrl>

#include <vector>

#include "ui/admin/link_presses.h"

namespace dz::ui {

// A trusted click of the rep, as the page's script reports it once the page has dispatched it.
struct LinkClick {
  QString press;            // the press that brought it; empty when none did
  int count = 0;            // the engine's count within its act: 1, 2, 3 ...; 0 for Enter
  double pressedAt = 0;     // when its press began and it was released: milliseconds since the
  double releasedAt = 0;    // epoch, comparable across frames
  QUrl link;                // the link it activated, whose navigation went on; empty when none
  QString written;          // that link's address, as the engine wrote it
};

class LinkOpenings {
 public:
  // `actGapMs`: the longest time from one click's release to the next click's press within one
  // act, at least the platform's double-click and double-tap time.
  explicit LinkOpenings(double actGapMs) : actGapMs_(actGapMs) {}

  // A document received the rep's press it names `press`.
  void pressBegun(const QString& press) { presses_.begun(press); }
  // The document has handled the press it named `press`, with no click.
  void pressHandled(const QString& press) { presses_.handled(press); }
  // A new top document replaced the page.
  void documentMade() { presses_.endAll(); }
  // The view refused a link navigation to `url`, towards another host.
  void linkNavigationRefused(const QUrl& url);
  // The page dispatched `click`. True when its link opens outside.
  bool clicked(const LinkClick& click);

 private:
  struct RefusedLink {
    QUrl url;
    std::vector<QString> presses;  // in hand when it came
  };
  struct Act {
    int count = 0;
    double releasedAt = 0;
    bool activatedLink = false;
  };

  double actGapMs_;
  LinkPresses presses_;
  std::vector<RefusedLink> refusedLinks_;  // oldest first
  Act act_;
};

}  // namespace dz::ui
