#pragma once
// LinkTapBridge: the app's half of link_tap_page.js, which every frame of a platform web view's
// pages runs in the app's own script world. The page half reports, over the web view's channel,
// each link leaving the frame's host that a trusted click hit (the user's own input; a page
// script's click is never trusted), and holds that click back; this object hands the link's
// address to its owner, the web view's controller, which opens it outside when the rep's tap on
// the view went with it. The page's own scripts can neither reach the channel nor this object.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace dz::ui {

class LinkTapBridge : public QObject {
  Q_OBJECT

 public:
  // The name the page half finds this object under on the web view's channel.
  static constexpr const char* kChannelName = "linkTaps";

  using Handler = std::function<void(const QUrl&)>;
  explicit LinkTapBridge(Handler handler, QObject* parent = nullptr)
      : QObject(parent), handler_(std::move(handler)) {}

  // The page's script, for the view's user scripts.
  static QString pageScript();

  // From the page: a trusted click on the link to `href` (an absolute address). A text that is
  // no valid address is ignored.
  Q_INVOKABLE void linkClicked(const QString& href);

 private:
  Handler handler_;
};

}  // namespace dz::ui
