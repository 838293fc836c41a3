#pragma once
// LinkPresses: the rep's presses on a web view (a mouse button's, a finger's, Enter's) from the
// moment the view takes each one until the page has handled it, and which of them may still open
// a link. A press is in hand from its release (at once for Enter) until the page says it has
// handled it, or until kHandlingLimit has passed since its release, whichever comes first; presses
// are handled in the order they were released. Presses that make one double (or triple) click or
// tap, each begun within the double-click interval and distance of the one before, are one act of
// the rep: an act opens at most one link, however many of its presses report one.
//
// Not thread-safe; the web view's controller uses it on the GUI thread.
#include <QPointF>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace dz::ui {

class LinkPresses {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Kind { mouse, touch, key };

  // How presses group into acts: the platform's double-click interval, and how far a second
  // press may land from the first along each axis, for a mouse and for a finger.
  struct Limits {
    std::chrono::milliseconds doubleClickInterval{400};
    double mouseDistance = 5;
    double touchDistance = 10;
  };

  // How long a released press waits for the page to handle it: a page that never says so (it
  // went away, or took a finger's press for a scroll) holds nothing beyond this.
  static constexpr std::chrono::milliseconds kHandlingLimit{2000};
  // Presses kept in hand at most; older ones go first.
  static constexpr std::size_t kMostInHand = 8;

  explicit LinkPresses(Limits limits) : limits_(limits) {}

  // A press of `kind` began at `point` (the view's own coordinates) at `timestamp` (the input
  // event's time, in milliseconds). A key's press is released at once, at `now`.
  void pressed(Kind kind, QPointF point, std::uint64_t timestamp, Clock::time_point now);
  // The oldest press of `kind` still held was let go at `now`: onto the view (`taken`), or it
  // never was the view's (another item lay over it), and then it is dropped.
  void released(Kind kind, bool taken, Clock::time_point now);
  // The page has handled the oldest released press in hand.
  void handled(Clock::time_point now);

  // The press being handled now (the oldest released one in hand), or nullopt.
  std::optional<std::uint64_t> current(Clock::time_point now);
  // Whether press `id`, in hand, may open a link: its act has opened none. When it may, its act
  // counts as having opened one from now on.
  bool takeOpening(std::uint64_t id, Clock::time_point now);

 private:
  struct Press {
    std::uint64_t id = 0;
    std::uint64_t act = 0;
    Kind kind = Kind::mouse;
    bool released = false;
    Clock::time_point releasedAt;
  };
  struct Begun {
    Kind kind = Kind::mouse;
    QPointF point;
    std::uint64_t timestamp = 0;
    std::uint64_t act = 0;
  };

  // Drops what has waited past kHandlingLimit.
  void prune(Clock::time_point now);

  Limits limits_;
  std::deque<Press> inHand_;  // oldest first
  std::optional<Begun> last_;  // the press that began last
  std::uint64_t presses_ = 0;
  std::uint64_t acts_ = 0;
  std::optional<std::uint64_t> openedAct_;  // the last act that opened a link
};

}  // namespace dz::ui
