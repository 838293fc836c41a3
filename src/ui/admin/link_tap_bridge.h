#pragma once
// LinkTapBridge: the app's half of link_tap_page.js, which every frame of a platform web view's
// pages runs in the app's own script world. The page half reports each link the rep activated
// (a trusted click that was the link's own activation and whose navigation the engine began) as
// a console message that begins with this bridge's key; this object makes the key, puts it into
// the page half, and hands the address of each report that carries it to its owner, the web
// view's controller. The key is random and lives only here and in the app's script world, where
// the page's scripts cannot read it: a console message of the page's own never counts as a
// report.
//
// GUI thread only.
#include <QString>
#include <QUrl>

#include <functional>

namespace dz::ui {

class LinkTapBridge {
 public:
  // The address read as a URL, and as the engine wrote it.
  using Handler = std::function<void(const QUrl& url, const QString& written)>;
  // Makes a fresh key for this bridge alone.
  explicit LinkTapBridge(Handler handler);

  // The page half, carrying this bridge's key, for the view's user scripts.
  QString pageScript() const;

  // A console message of any frame of the page. A report (the key, a space, an absolute
  // address as the engine wrote it) hands its address to the handler; anything else, or a text
  // after the key that is no valid absolute address, is ignored.
  void consoleMessage(const QString& message) const;

 private:
  QString key_;
  Handler handler_;
};

}  // namespace dz::ui
