#pragma once
// LinkTapBridge: the app's half of link_tap_page.js, which every frame of a platform web view's
// pages runs in the app's own script world. The page half reports, as console messages that begin
// with this bridge's key: each press of the rep a document received (a trusted primary pointer's
// press, or Enter), under a token the page half made for it, as it begins; each trusted click once
// the page has dispatched it, with the engine's count and times, the press that brought it, and
// the link it activated, if any; each press that ended without a click; and each top document
// made. This object makes the key, puts it into the page half, and hands each report that carries
// it to its owner, the web view's controller. The key is random and lives only here and in the
// app's script world, where the page's scripts cannot read it: a console message of the page's own
// never counts as a report.
//
// GUI thread only.
#include <QString>
#include <QUrl>

#include <functional>

#include "ui/admin/link_openings.h"

namespace dz::ui {

class LinkTapBridge {
 public:
  struct Handlers {
    // A document received a press of the rep it names `press`.
    std::function<void(const QString& press)> pressBegun;
    // The page dispatched a trusted click of the rep.
    std::function<void(const LinkClick& click)> clicked;
    // The press the page named `press` ended without a click.
    std::function<void(const QString& press)> pressHandled;
    // A top document at `url` was made.
    std::function<void(const QUrl& url)> documentMade;
  };

  // Makes a fresh key for this bridge alone.
  explicit LinkTapBridge(Handlers handlers);

  // The page half, carrying this bridge's key, for the view's user scripts.
  QString pageScript() const;

  // A console message of any frame of the page. A report goes to its handler: the key, a space,
  // then "press <token>", "handled <token>", "click <token> <count> <pressed at> <released at>"
  // with " <address>" when it activated a link, or "document <address>". A token is 1 to 64
  // letters, digits, "." or "-"; a click's is "-" when no press brought it. A count is a whole
  // number below 1000, a time a decimal number of milliseconds since the epoch, an address
  // absolute, as the engine wrote it. Anything else (another kind, a malformed part) is ignored.
  void consoleMessage(const QString& message) const;

 private:
  QString key_;
  Handlers handlers_;
};

}  // namespace dz::ui
