#pragma once
// LinkTapBridge: the app's half of link_tap_page.js, which every frame of a platform web view's
// pages runs in the app's own script world. The page half reports, as console messages that begin
// with this bridge's key: each press of the rep the page begins to handle (a trusted primary
// pointer's press, or Enter), under a token the page half made for it, as it begins; each link the rep activated (a trusted click on the
// link that press landed on, that was the link's own activation and whose navigation the engine
// began), naming the press; the end of the handling of each press (its release, or its Enter, and
// the clicks it brought), naming it; and each top document made. This object makes the key, puts it
// into the page half, and hands each report that carries it to its owner, the web view's
// controller. The key is random and lives only here and in the app's script world, where the page's
// scripts cannot read it: a console message of the page's own never counts as a report.
//
// GUI thread only.
#include <QString>
#include <QUrl>

#include <functional>

namespace dz::ui {

class LinkTapBridge {
 public:
  struct Handlers {
    // The page began to handle a press it names `press`.
    std::function<void(const QString& press)> pressBegun;
    // With the press it named `press`, the rep activated the link to `url` (the address read as
    // a URL, and as the engine wrote it).
    std::function<void(const QString& press, const QUrl& url, const QString& written)> linkTapped;
    // The page has handled the press it named `press`.
    std::function<void(const QString& press)> pressHandled;
    // A top document at `url` was made.
    std::function<void(const QUrl& url)> documentMade;
  };

  // Makes a fresh key for this bridge alone.
  explicit LinkTapBridge(Handlers handlers);

  // The page half, carrying this bridge's key, for the view's user scripts.
  QString pageScript() const;

  // A console message of any frame of the page. A report goes to its handler: the key, a space,
  // then "press <token>", "handled <token>", "link <token> <address>" or "document <address>", an
  // address being absolute, as the engine wrote it. A token is 1 to 64 letters, digits, "." or
  // "-". Anything else (another kind, a malformed token or address) is ignored.
  void consoleMessage(const QString& message) const;

 private:
  QString key_;
  Handlers handlers_;
};

}  // namespace dz::ui
