#include "ui/admin/link_presses.h"

#include <algorithm>
#include <cmath>

namespace dz::ui {
namespace {

// Tokens remembered as used: far more than presses are ever kept.
constexpr std::size_t kMostUsedTokens = 256;

}  // namespace

std::uint64_t LinkPresses::pressed(Kind kind, QPointF point, std::uint64_t timestamp) {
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
  kept_.push_back(Press{++presses_, act, kind, point, kind == Kind::key, std::nullopt});
  while (kept_.size() > kMostKept) kept_.pop_front();
  return presses_;
}

void LinkPresses::released(Kind kind, bool taken) {
  const auto held = std::find_if(kept_.begin(), kept_.end(), [kind](const Press& press) {
    return !press.released && press.kind == kind;
  });
  if (held == kept_.end()) return;
  if (!taken) {
    kept_.erase(held);
    return;
  }
  held->released = true;
}

std::optional<std::uint64_t> LinkPresses::begun(const QString& token, Kind kind,
                                                std::optional<QPointF> place) {
  if (std::find(usedTokens_.begin(), usedTokens_.end(), token) != usedTokens_.end()) {
    return std::nullopt;
  }
  usedTokens_.push_back(token);
  while (usedTokens_.size() > kMostUsedTokens) usedTokens_.pop_front();

  const auto waiting = [kind](const Press& press) { return !press.token && press.kind == kind; };
  auto bound = kept_.end();
  // Where the page can tell where the press landed, a press it never received (one on the
  // view's scroll bar, one while no document was shown) is passed over.
  if (place) {
    bound = std::find_if(kept_.begin(), kept_.end(), [&](const Press& press) {
      return waiting(press) && std::abs(press.point.x() - place->x()) <= kPlaceSlack &&
             std::abs(press.point.y() - place->y()) <= kPlaceSlack;
    });
  }
  if (bound == kept_.end()) bound = std::find_if(kept_.begin(), kept_.end(), waiting);
  if (bound == kept_.end()) return std::nullopt;
  bound->token = token;
  const std::uint64_t id = bound->id;
  const std::uint64_t act = bound->act;
  // The page has gone past every older press: what it had to say for them it has said.
  std::erase_if(kept_, [id, act](const Press& press) { return press.id < id && press.act != act; });
  return id;
}

void LinkPresses::handled(const QString& token) {
  std::erase_if(kept_, [&token](const Press& press) { return press.token == token; });
}

std::optional<std::uint64_t> LinkPresses::inHand(const QString& token) const {
  const auto press = std::find_if(kept_.begin(), kept_.end(), [&token](const Press& held) {
    return held.released && held.token == token;
  });
  if (press == kept_.end()) return std::nullopt;
  return press->id;
}

std::vector<std::uint64_t> LinkPresses::inHand() const {
  std::vector<std::uint64_t> ids;
  for (const Press& press : kept_) {
    if (press.released) ids.push_back(press.id);
  }
  return ids;
}

bool LinkPresses::takeOpening(std::uint64_t id) {
  const auto press =
      std::find_if(kept_.begin(), kept_.end(), [id](const Press& held) { return held.id == id; });
  if (press == kept_.end() || !press->released || openedAct_ == press->act) return false;
  openedAct_ = press->act;
  return true;
}

}  // namespace dz::ui
