#include "ui/admin/link_openings.h"

#include <algorithm>

namespace dz::ui {
namespace {

// Refused navigations kept waiting for their reports at most, however much a page sends.
constexpr std::size_t kMostWaiting = 32;

}  // namespace

void LinkOpenings::linkNavigationRefused(const QUrl& url) {
  const std::deque<QString>& inHand = presses_.inHand();
  if (inHand.empty()) return;
  // Those that came only while presses no longer in hand were wait for nothing.
  std::erase_if(refusedLinks_, [&](const RefusedLink& refused) {
    return std::none_of(refused.presses.begin(), refused.presses.end(),
                        [&](const QString& press) { return presses_.inHand(press); });
  });
  refusedLinks_.push_back({url, std::vector<QString>(inHand.begin(), inHand.end())});
  if (refusedLinks_.size() > kMostWaiting) {
    refusedLinks_.erase(refusedLinks_.begin(), refusedLinks_.end() - kMostWaiting);
  }
}

bool LinkOpenings::clicked(const LinkClick& click) {
  // The act the click belongs to.
  const bool continuesAct = click.count > 1 && click.count > act_.count &&
                            click.pressedAt >= act_.releasedAt &&
                            click.pressedAt - act_.releasedAt <= actGapMs_;
  if (!continuesAct) act_ = Act{};
  act_.count = click.count;
  act_.releasedAt = click.releasedAt;

  // The press is over with its click, whatever it activated.
  const bool pressInHand = !click.press.isEmpty() && presses_.inHand(click.press);
  if (pressInHand) presses_.handled(click.press);

  // Only the first link the act activated.
  if (click.link.isEmpty() || act_.activatedLink) return false;
  act_.activatedLink = true;

  // With the press that brought it, and its own navigation, refused while that press was in
  // hand. Addresses compare as URLs: the report carries the engine's text, the navigation the
  // engine's URL, and characters the engine leaves unescaped ("|", "{", "^") match either way.
  if (!pressInHand) return false;
  const auto navigation =
      std::find_if(refusedLinks_.begin(), refusedLinks_.end(), [&](const RefusedLink& refused) {
        return refused.url == click.link &&
               std::find(refused.presses.begin(), refused.presses.end(), click.press) !=
                   refused.presses.end();
      });
  if (navigation == refusedLinks_.end()) return false;
  refusedLinks_.erase(navigation);
  return true;
}

}  // namespace dz::ui
