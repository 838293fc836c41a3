#include "ui/admin/link_presses.h"

#include <algorithm>
#include <cmath>

namespace dz::ui {

void LinkPresses::pressed(Kind kind, QPointF point, std::uint64_t timestamp,
                          Clock::time_point now) {
  prune(now);
  // As the platform tells a double click: the same kind of press, begun less than the interval
  // after the last one and no farther than the distance from it along either axis.
  const double distance = kind == Kind::touch ? limits_.touchDistance : limits_.mouseDistance;
  const bool again = kind != Kind::key && last_ && last_->kind == kind &&
                     timestamp >= last_->timestamp &&
                     timestamp - last_->timestamp <
                         static_cast<std::uint64_t>(limits_.doubleClickInterval.count()) &&
                     std::abs(point.x() - last_->point.x()) <= distance &&
                     std::abs(point.y() - last_->point.y()) <= distance;
  const std::uint64_t act = again ? last_->act : ++acts_;
  last_ = Begun{kind, point, timestamp, act};
  inHand_.push_back(Press{++presses_, act, kind, kind == Kind::key, now});
  while (inHand_.size() > kMostInHand) inHand_.pop_front();
}

void LinkPresses::released(Kind kind, bool taken, Clock::time_point now) {
  const auto held = std::find_if(inHand_.begin(), inHand_.end(), [kind](const Press& press) {
    return !press.released && press.kind == kind;
  });
  if (held == inHand_.end()) return;
  if (!taken) {
    inHand_.erase(held);
    return;
  }
  held->released = true;
  held->releasedAt = now;
}

void LinkPresses::handled(Clock::time_point now) {
  prune(now);
  const auto oldest = std::find_if(inHand_.begin(), inHand_.end(),
                                   [](const Press& press) { return press.released; });
  if (oldest != inHand_.end()) inHand_.erase(oldest);
}

std::optional<std::uint64_t> LinkPresses::current(Clock::time_point now) {
  prune(now);
  const auto oldest = std::find_if(inHand_.begin(), inHand_.end(),
                                   [](const Press& press) { return press.released; });
  if (oldest == inHand_.end()) return std::nullopt;
  return oldest->id;
}

bool LinkPresses::takeOpening(std::uint64_t id, Clock::time_point now) {
  prune(now);
  const auto press = std::find_if(inHand_.begin(), inHand_.end(),
                                  [id](const Press& held) { return held.id == id; });
  if (press == inHand_.end() || !press->released || openedAct_ == press->act) return false;
  openedAct_ = press->act;
  return true;
}

void LinkPresses::prune(Clock::time_point now) {
  std::erase_if(inHand_, [now](const Press& press) {
    return press.released && now - press.releasedAt >= kHandlingLimit;
  });
}

}  // namespace dz::ui
