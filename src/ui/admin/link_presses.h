#pragma once
// LinkPresses: the rep's presses on a web view (a mouse button's, a finger's, Enter's) from the
// moment the view takes each one until the page has handled it, and which of them may still open
// a link. Nothing here is timed: a page busy for seconds handles a press as late as it likes.
//
// The view numbers every press it takes (pressed). The page names each press it begins to handle
// with a token of its own (begun), in the order it receives them; the token is bound to the
// oldest press of that kind the page has not named yet, or, when the page says where the press
// landed, to the oldest one there. Every later report of the page (handled, a link's activation)
// names its token and so answers for that press alone. A press is in hand from its release (at
// once for Enter) until the page says it has handled it, or until the page begins a later press
// of another act: by then the page has received the older press, or never will, and so has no
// more to say for it. A token names one press, once; a token the page never bound, or a press
// no longer in hand, lends itself to nothing.
//
// Presses that make one double (or triple) click or tap, each begun within the double-click
// interval and distance of the one before, are one act of the rep: an act opens at most one
// link, however many of its presses report one.
//
// Not thread-safe; the web view's controller uses it on the GUI thread.
#include <QPointF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace dz::ui {

class LinkPresses {
 public:
  enum class Kind { mouse, touch, key };

  // How presses group into acts: the platform's double-click interval, and how far a second
  // press may land from the first along each axis, for a mouse and for a finger.
  struct Limits {
    std::chrono::milliseconds doubleClickInterval{400};
    double mouseDistance = 5;
    double touchDistance = 10;
  };

  // Presses kept at most, in hand or waiting for the page; older ones go first.
  static constexpr std::size_t kMostKept = 16;
  // How far (in the view's coordinates) the place the page names may lie from the press's own.
  static constexpr double kPlaceSlack = 2;

  explicit LinkPresses(Limits limits) : limits_(limits) {}

  // A press of `kind` began at `point` (the view's own coordinates) at `timestamp` (the input
  // event's time, in milliseconds); its number. A key's press is released at once.
  std::uint64_t pressed(Kind kind, QPointF point, std::uint64_t timestamp);
  // The oldest press of `kind` still held was let go: onto the view (`taken`), or it never was
  // the view's (another item lay over it), and then it is dropped.
  void released(Kind kind, bool taken);
  // The page began to handle a press of `kind`, which it names `token`, at `place` in the view
  // when it can tell. Binds the token (see above) and ends the older presses of other acts;
  // returns the press's number, or nullopt when no press waits for it or the token is known.
  std::optional<std::uint64_t> begun(const QString& token, Kind kind,
                                     std::optional<QPointF> place = std::nullopt);
  // The page has handled the press it named `token`.
  void handled(const QString& token);

  // The press the page named `token`, while it is in hand; else nullopt.
  std::optional<std::uint64_t> inHand(const QString& token) const;
  // Every press in hand, oldest first.
  std::vector<std::uint64_t> inHand() const;
  // Whether press `id`, in hand, may open a link: its act has opened none. When it may, its act
  // counts as having opened one from now on.
  bool takeOpening(std::uint64_t id);

 private:
  struct Press {
    std::uint64_t id = 0;
    std::uint64_t act = 0;
    Kind kind = Kind::mouse;
    QPointF point;
    bool released = false;
    std::optional<QString> token;  // the page's name for it, once bound
  };
  struct Begun {
    Kind kind = Kind::mouse;
    QPointF point;
    std::uint64_t timestamp = 0;
    std::uint64_t act = 0;
  };

  Limits limits_;
  std::deque<Press> kept_;  // oldest first
  std::optional<Begun> last_;  // the press that began last
  std::uint64_t presses_ = 0;
  std::uint64_t acts_ = 0;
  std::optional<std::uint64_t> openedAct_;  // the last act that opened a link
  // Tokens the page has used, newest last, so that none binds twice.
  std::deque<QString> usedTokens_;
};

}  // namespace dz::ui
